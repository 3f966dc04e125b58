#pragma once

#include "core/World/ChatMood.h"
#include "platform/runloop/SourceHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace dioravel {

class MainQueue;

// What the mood file says now, as the studio's Mood page shows it: read when started and then
// every second, but only when the file's modification time changed since the last good read.
// A file that does not parse (perhaps caught mid-write) is read again at the next tick, so a torn
// read never sticks. Main thread only.
class CurrentMood {
public:
    static constexpr double interval = 1.0;
    static constexpr std::size_t maxBytes = 64 * 1024;

    CurrentMood(MainQueue& queue, std::filesystem::path file);
    ~CurrentMood();
    CurrentMood(const CurrentMood&) = delete;
    CurrentMood& operator=(const CurrentMood&) = delete;

    // Reads at once and then every interval; a second call changes nothing.
    void start();
    void read();

    // None when the file is missing, does not read or names no mood; the other fields then keep
    // what the last good reading gave them.
    std::optional<ChatMood> mood() const { return m_mood; }
    double score() const { return m_score; }
    const std::string& reason() const { return m_reason; }
    const std::string& text() const { return m_text; }
    // Seconds since 1970: the file's "updated", else its modification time.
    std::optional<double> updated() const { return m_updated; }
    const std::filesystem::path& file() const { return m_file; }

    // Told after every read that set a field.
    void onChange(std::function<void()> observer) { m_onChange = std::move(observer); }

private:
    // The modification time in nanoseconds since 1970; none while the file is missing.
    using Stamp = std::optional<std::int64_t>;

    void clearMood();

    MainQueue& m_queue;
    std::filesystem::path m_file;
    std::optional<ChatMood> m_mood;
    double m_score = 0;
    std::string m_reason;
    std::string m_text;
    std::optional<double> m_updated;
    Stamp m_stamp;
    bool m_everRead = false;
    SourceHandle m_timer;
    std::function<void()> m_onChange;
};

}
