#include "platform/audio/PacedPlayer.h"

#include "platform/audio/AudioMixer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace dioravel {

namespace {

using Clock = PlaybackPace::Clock;

double steadySeconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

}

PacedPlayer::PacedPlayer(std::unique_ptr<PcmOutput> output, int sampleRate)
    : m_output(std::move(output))
    , m_sampleRate(sampleRate)
    , m_pace(sampleRate, 0)
    , m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

PacedPlayer::~PacedPlayer()
{
    stopThread();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

Result<void> PacedPlayer::start(AudioMixer& mixer)
{
    if (!m_opened) {
        if (Result<void> opened = m_output->open(); !opened)
            return opened;
        m_opened = true;
        // The output's buffer is as far ahead of real time as the player may write.
        m_pace = PlaybackPace(m_sampleRate, m_output->bufferFrames());
        m_buffer.assign(std::size_t(2 * m_output->bufferFrames()), 0.0f);
    }
    stopThread();
    m_mixer = &mixer;
    startThread();
    return {};
}

void PacedPlayer::pause()
{
    stopThread();
    if (m_opened)
        m_output->drop();
}

Result<void> PacedPlayer::resume()
{
    if (!m_opened || !m_mixer)
        return Error { "not started" };
    stopThread();
    if (Result<void> prepared = m_output->prepare(); !prepared)
        return prepared;
    startThread();
    return {};
}

double PacedPlayer::latency() const
{
    return std::max(0.0, m_heardBy.load(std::memory_order_relaxed) - steadySeconds(Clock::now()));
}

void PacedPlayer::startThread()
{
    std::uint64_t pending;
    while (read(m_wakeFd, &pending, sizeof pending) > 0) { } // a wake left by the last stop
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { play(); });
}

void PacedPlayer::stopThread()
{
    m_stop = true;
    std::uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

void PacedPlayer::sleepFor(Clock::duration duration) const
{
    pollfd wake { m_wakeFd, POLLIN, 0 };
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    poll(&wake, 1, int(std::clamp<decltype(ms)>(ms, 1, 1000)));
}

void PacedPlayer::play()
{
#if defined(__SSE__)
    // Flush denormals to zero on this thread: fading filter states must not slow the mix down.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    const long period = m_output->periodFrames();
    const long buffer = m_output->bufferFrames();
    const int waitMs = int(2000 * period / m_sampleRate) + 1;
    m_pace.restart(Clock::now());
    while (!m_stop.load(std::memory_order_relaxed)) {
        m_output->wait(m_wakeFd, waitMs);
        if (m_stop.load(std::memory_order_relaxed))
            break;
        long room = m_output->room();
        if (room < 0) {
            if (!m_output->recover(room)) {
                m_running = false; // the output went away; a later resume() tries again
                return;
            }
            m_pace.restart(Clock::now());
            continue;
        }
        Clock::time_point now = Clock::now();
        if (room < buffer)
            m_pace.follow(now, buffer - room); // the output plays what it holds by its own clock
        long frames = long(std::min<std::int64_t>(room, m_pace.allowed(now)));
        if (frames < period) {
            sleepFor(m_pace.untilAllowed(now, period));
            continue;
        }
        if (!writeFrames(frames)) {
            m_running = false;
            return;
        }
    }
}

bool PacedPlayer::writeFrames(long frames)
{
    // One write for all that fits: a sound server wakes and answers per write, so writing a
    // mixer block at a time costs it and the client library tens of wakeups a second.
    frames = std::min<long>(frames, long(m_buffer.size() / 2));
    m_mixer->mix(m_buffer.data(), int(frames));
    const float* at = m_buffer.data();
    for (long left = frames; left > 0;) {
        if (m_stop.load(std::memory_order_relaxed))
            return true;
        long written = m_output->write(at, left);
        if (written < 0) {
            if (!m_output->recover(written))
                return false;
            m_pace.restart(Clock::now());
            continue;
        }
        at += 2 * written;
        left -= written;
        m_pace.wrote(written);
    }
    Clock::time_point now = Clock::now();
    m_heardBy.store(steadySeconds(now) + m_pace.ahead(now), std::memory_order_relaxed);
    return true;
}

}
