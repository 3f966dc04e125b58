/*
 * Compares the count of frames written with a line of frames heard, which is extrapolated at the
 * sample rate from the last restart() or follow(). Room, waiting time and latency all come from
 * the gap between the two.
 */
#include "platform/audio/PlaybackPace.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

PlaybackPace::PlaybackPace(double sampleRate, std::int64_t slackFrames)
    : m_rate(sampleRate)
    , m_slack(slackFrames)
{
}

void PlaybackPace::restart(Clock::time_point now)
{
    follow(now, 0);
}

void PlaybackPace::follow(Clock::time_point now, std::int64_t queued)
{
    m_start = now;
    // With 33075 frames written and 11025 still queued, the line starts again at 22050, the frames
    // already heard.
    m_lineAtStart = double(m_written - queued);
}

double PlaybackPace::line(Clock::time_point now) const
{
    return m_lineAtStart + std::chrono::duration<double>(now - m_start).count() * m_rate;
}

std::int64_t PlaybackPace::allowed(Clock::time_point now) const
{
    double room = line(now) + double(m_slack) - double(m_written);
    return std::max<std::int64_t>(0, std::int64_t(std::floor(room)));
}

PlaybackPace::Clock::duration PlaybackPace::untilAllowed(Clock::time_point now, std::int64_t frames) const
{
    double missing = double(m_written + frames - m_slack) - line(now);
    if (missing <= 0)
        return Clock::duration::zero();
    // Rounded up, so that waiting this long is not a fraction of a tick short.
    return std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(missing / m_rate));
}

double PlaybackPace::ahead(Clock::time_point now) const
{
    return std::max(0.0, (double(m_written) - line(now)) / m_rate);
}

}
