#include "core/Studio/CurrentMood.h"

#include "platform/files/JsonFile.h"
#include "platform/runloop/MainQueue.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace dioravel {

CurrentMood::CurrentMood(MainQueue& queue, std::filesystem::path file)
    : m_queue(queue)
    , m_file(std::move(file))
{
}

CurrentMood::~CurrentMood() { m_timer.cancel(); }

void CurrentMood::start()
{
    if (m_timer.active())
        return;
    read();
    m_timer = m_queue.every(interval, [this] { read(); });
}

void CurrentMood::read()
{
    struct stat info { };
    Stamp stamp;
    if (::stat(m_file.c_str(), &info) == 0)
        stamp = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (m_everRead && stamp == m_stamp)
        return;
    m_everRead = true;
    if (!stamp) {
        m_stamp = stamp;
        clearMood();
        return;
    }

    auto parsed = JsonFile::readObject(m_file, maxBytes);
    if (!parsed) {
        // Bytes that could not be had stay so until the file changes; text that does not parse
        // may be a writer caught mid-write, so its time is not taken and the next tick reads again.
        if (parsed.error().unreadable)
            m_stamp = stamp;
        clearMood();
        return;
    }
    m_stamp = stamp;
    const nlohmann::json& object = *parsed;
    auto named = object.find("mood");
    std::optional<ChatMood> mood = named != object.end() && named->is_string() ? ChatMoods::fromName(named->get<std::string>()) : std::nullopt;
    if (!mood) {
        clearMood();
        return;
    }
    auto number = [&](const char* key) -> std::optional<double> {
        auto found = object.find(key);
        return found != object.end() && found->is_number() ? std::optional(found->get<double>()) : std::nullopt;
    };
    auto text = [&](const char* key) {
        auto found = object.find(key);
        return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    m_mood = mood;
    m_score = number("score").value_or(0);
    m_reason = text("reason");
    m_text = text("text");
    m_updated = number("updated");
    if (!m_updated)
        m_updated = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
    if (m_onChange)
        m_onChange();
}

void CurrentMood::clearMood()
{
    bool had = m_mood.has_value();
    m_mood.reset();
    // A file that stays broken is read every tick; only a real change is told.
    if (had && m_onChange)
        m_onChange();
}

}
