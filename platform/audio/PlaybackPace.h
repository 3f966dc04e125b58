#pragma once

#include <chrono>
#include <cstdint>

namespace dioravel {

// Keeps a player from writing sound faster than it is played: what is written may run ahead of a
// real-time line by at most `slackFrames`. The line moves at the sample rate from where playing
// (re)started; whenever the output tells how much of what was written still waits to be heard,
// the line follows the output's own clock instead, so that a card a little faster or slower than
// this machine's clock never starves nor backs up, while an output that takes everything at once
// is held to real time.
class PlaybackPace {
public:
    using Clock = std::chrono::steady_clock;

    PlaybackPace(double sampleRate, std::int64_t slackFrames);

    // Nothing written waits to be heard any more (a start, a resume, an underrun).
    void restart(Clock::time_point now);
    // The output still holds `queued` of the frames written so far.
    void follow(Clock::time_point now, std::int64_t queued);
    void wrote(std::int64_t frames) { m_written += frames; }

    std::int64_t written() const { return m_written; }
    // Frames that may be written now.
    std::int64_t allowed(Clock::time_point now) const;
    // How long until `frames` may be written; zero when they may now.
    Clock::duration untilAllowed(Clock::time_point now, std::int64_t frames) const;
    // Seconds from `now` until the last frame written is heard.
    double ahead(Clock::time_point now) const;

private:
    double line(Clock::time_point now) const;

    double m_rate;
    std::int64_t m_slack;
    std::int64_t m_written = 0;
    double m_lineAtStart = 0;
    Clock::time_point m_start {};
};

}
