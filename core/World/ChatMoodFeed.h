#pragma once

#include "core/World/ChatMood.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace dioravel {

// Reads the mood file whenever its modification time changes: a JSON object whose "mood" names
// one of the moods and whose "score" (-1 ... 1) gives the intensity by its magnitude. Each owner
// keeps its own feed, so every scene and every sky sees each change once. Main thread only.
//
// The file comes from another program and is read as untrusted: only a regular file of at most
// maxBytes is read. One that cannot be read or does not parse as such an object reads as neutral,
// 0.6, with one line naming it, and is read again only when it changes; it is never moved or
// removed, since it is not ours.
class ChatMoodFeed {
public:
    static constexpr std::size_t maxBytes = 64 * 1024;

    // HAVRELLE_MOOD_FILE (relative to the working folder), else ~/.havrelle/imessage_mood.json;
    // fixed at the first call.
    static const std::filesystem::path& defaultPath();

    explicit ChatMoodFeed(std::filesystem::path file)
        : m_file(std::move(file))
    {
    }

    // A feed of its own on the file, as the sky asks it: the mood without its intensity.
    static std::function<std::optional<ChatMood>()> newsOf(std::filesystem::path file);

    // The mood when the file changed since the last poll (the first poll always answers), else
    // none. A missing or unusable file reads as neutral, 0.6.
    std::optional<MoodReading> poll();

    const std::filesystem::path& file() const { return m_file; }

private:
    // The modification time in nanoseconds; none while the file is missing.
    using Stamp = std::optional<std::int64_t>;

    std::optional<MoodReading> read(const Stamp& stamp);
    std::optional<MoodReading> unreadable(const Stamp& stamp, const std::string& why);
    std::optional<MoodReading> settle(const Stamp& stamp, MoodReading reading);

    std::filesystem::path m_file;
    Stamp m_lastStamp;
    bool m_everRead = false;
};

}
