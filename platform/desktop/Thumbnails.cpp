#include "platform/desktop/Thumbnails.h"

#include "platform/desktop/IconArt.h"
#include "platform/runloop/WorkerPool.h"

namespace dioravel {

struct Thumbnails::State {
    std::function<void(const std::string&)> ready;
    // An empty image stands for a file that gave no picture.
    std::map<Key, std::optional<Image>> pictures;
};

Thumbnails::Thumbnails(WorkerPool& pool, std::function<void(const std::string& name)> ready)
    : m_pool(pool)
    , m_state(std::make_shared<State>())
{
    m_state->ready = std::move(ready);
}

Thumbnails::~Thumbnails() = default;

const Image* Thumbnails::get(const std::filesystem::path& file, std::optional<std::filesystem::file_time_type> modified,
    int side)
{
    Key key { file.string(), modified ? modified->time_since_epoch().count() : 0, side };
    auto [found, added] = m_state->pictures.try_emplace(key);
    if (!added)
        return found->second && !found->second->empty() ? &*found->second : nullptr;
    // The result finds the cache only while it lives.
    std::weak_ptr<State> state = m_state;
    m_pool.submit(
        [file, side] {
            std::error_code error;
            auto bytes = std::filesystem::file_size(file, error);
            if (error || bytes > maxFileBytes)
                return Image {};
            auto decoded = ImageIO::read(file);
            return decoded ? IconArt::fit(*decoded, side) : Image {};
        },
        [state, key, name = file.filename().string()](Image picture) {
            auto alive = state.lock();
            if (!alive)
                return;
            alive->pictures[key] = std::move(picture);
            if (alive->ready)
                alive->ready(name);
        });
    return nullptr;
}

}
