#include "platform/desktop/Thumbnails.h"

#include "platform/runloop/WorkerPool.h"

#include <deque>
#include <map>

namespace dioravel {

namespace {

struct ThumbnailKey {
    std::string path;
    std::filesystem::file_time_type::rep modified = 0;
    int side = 0;
    auto operator<=>(const ThumbnailKey&) const = default;
};

struct Thumbnail {
    // None while it is being made; an empty image for a file that gave no picture.
    std::optional<Image> picture;
    std::uint64_t lastUse = 0;
};

// What a kept picture costs: its pixels, and its entry with the file's path.
std::size_t costOf(const ThumbnailKey& key, const Thumbnail& thumbnail)
{
    constexpr std::size_t entryBytes = 128;
    return entryBytes + key.path.size() + (thumbnail.picture ? thumbnail.picture->pixels.size() : 0);
}

}

struct Thumbnails::State : std::enable_shared_from_this<State> {
    WorkerPool* pool = nullptr;
    std::function<void(const std::string&)> ready;
    std::size_t budget = 0;
    Decode decode;
    std::map<ThumbnailKey, Thumbnail> thumbnails;
    std::deque<ThumbnailKey> waiting;
    int decoding = 0;
    std::size_t keptBytes = 0;
    std::uint64_t uses = 0;

    void startWaiting()
    {
        while (decoding < maxDecoding && !waiting.empty()) {
            ThumbnailKey key = std::move(waiting.front());
            waiting.pop_front();
            ++decoding;
            std::filesystem::path file = key.path;
            // The result finds the cache only while it lives.
            pool->submit(
                [file, side = key.side, decode = decode] {
                    std::error_code error;
                    auto bytes = std::filesystem::file_size(file, error);
                    if (error || bytes > maxFileBytes)
                        return Image {};
                    Result<Image> decoded = decode(file, side);
                    return decoded ? std::move(*decoded) : Image {};
                },
                [state = weak_from_this(), key, name = file.filename().string()](Image picture) {
                    if (auto alive = state.lock())
                        alive->arrived(key, std::move(picture), name);
                });
        }
    }

    void arrived(const ThumbnailKey& key, Image picture, const std::string& name)
    {
        --decoding;
        auto found = thumbnails.find(key);
        if (found != thumbnails.end()) {
            found->second.picture = std::move(picture);
            found->second.lastUse = ++uses;
            keptBytes += costOf(key, found->second);
            dropOldest(key);
        }
        startWaiting();
        if (ready)
            ready(name);
    }

    // The least recently used pictures, until the rest fit the budget; never `newest`, so that a
    // picture larger than the budget is still shown.
    void dropOldest(const ThumbnailKey& newest)
    {
        while (keptBytes > budget) {
            auto oldest = thumbnails.end();
            for (auto it = thumbnails.begin(); it != thumbnails.end(); ++it) {
                bool kept = it->second.picture && it->first != newest;
                if (kept && (oldest == thumbnails.end() || it->second.lastUse < oldest->second.lastUse))
                    oldest = it;
            }
            if (oldest == thumbnails.end())
                return;
            keptBytes -= costOf(oldest->first, oldest->second);
            thumbnails.erase(oldest);
        }
    }
};

Thumbnails::Thumbnails(WorkerPool& pool, std::function<void(const std::string& name)> ready, std::size_t budget, Decode decode)
    : m_state(std::make_shared<State>())
{
    m_state->pool = &pool;
    m_state->ready = std::move(ready);
    m_state->budget = budget;
    m_state->decode = std::move(decode);
}

Thumbnails::~Thumbnails() = default;

const Image* Thumbnails::get(const std::filesystem::path& file, std::optional<std::filesystem::file_time_type> modified,
    int side)
{
    ThumbnailKey key { file.string(), modified ? modified->time_since_epoch().count() : 0, side };
    auto [found, added] = m_state->thumbnails.try_emplace(key);
    Thumbnail& thumbnail = found->second;
    thumbnail.lastUse = ++m_state->uses;
    if (added) {
        m_state->waiting.push_back(std::move(key));
        m_state->startWaiting();
        return nullptr;
    }
    return thumbnail.picture && !thumbnail.picture->empty() ? &*thumbnail.picture : nullptr;
}

std::size_t Thumbnails::keptBytes() const { return m_state->keptBytes; }

}
