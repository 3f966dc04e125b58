/*
 * Plays the mixer's output on ALSA's default device from a thread of its own. start() opens the
 * device and launches play(), which mixes a block and writes it out until m_stop is set or the
 * device fails. pause(), resume() and the destructor join that thread before they touch the
 * device.
 */
#include "platform/audio/AlsaAudioDevice.h"

#include "platform/audio/AudioMixer.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <string>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace dioravel {

namespace {

constexpr int blockFrames = 512;
constexpr unsigned latencyMicroseconds = 60000; // short enough that a pause waits little

// Replaces ALSA's default error handler, which prints to stderr; failures still come back as
// codes.
void quiet(const char*, int, const char*, int, const char*, ...) { }

Error alsaError(int code) { return Error { std::string("ALSA \"default\": ") + snd_strerror(code) }; }

}

AlsaAudioDevice::~AlsaAudioDevice()
{
    stopThread();
    if (m_pcm)
        snd_pcm_close(m_pcm);
}

Result<void> AlsaAudioDevice::start(AudioMixer& mixer)
{
    snd_lib_error_set_handler(quiet);
    int code = snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (code < 0) {
        // Null marks the device as not open, which the destructor, pause() and resume() check.
        m_pcm = nullptr;
        return alsaError(code);
    }
    code = snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
        unsigned(m_sampleRate), 1, latencyMicroseconds);
    if (code < 0) {
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
        return alsaError(code);
    }
    m_mixer = &mixer;
    m_buffer.assign(2 * blockFrames, 0.0f);
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { play(); });
    return {};
}

void AlsaAudioDevice::play()
{
#if defined(__SSE__)
    // Flush denormals to zero on this thread: fading filter states must not slow the mix down.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    while (!m_stop.load(std::memory_order_relaxed)) {
        m_mixer->mix(m_buffer.data(), blockFrames);
        const float* at = m_buffer.data();
        snd_pcm_uframes_t left = blockFrames;
        while (left > 0 && !m_stop.load(std::memory_order_relaxed)) {
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, at, left);
            if (written < 0)
                written = snd_pcm_recover(m_pcm, int(written), 1);
            // A successful recovery leaves `written` at 0, so the same samples are tried again.
            if (written < 0) {
                m_running = false; // the device went away; a later resume() tries again
                return;
            }
            // A frame is two floats: after 200 of 512 frames the pointer moves 400 floats and 312
            // frames are left.
            at += 2 * written;
            left -= snd_pcm_uframes_t(written);
        }
    }
}

void AlsaAudioDevice::stopThread()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

void AlsaAudioDevice::pause()
{
    // The thread must be gone before the drop, or it could write again after the queued sound is
    // discarded.
    stopThread();
    if (m_pcm)
        snd_pcm_drop(m_pcm);
}

Result<void> AlsaAudioDevice::resume()
{
    if (!m_pcm || !m_mixer)
        return Error { "not started" };
    // A thread that ended on a device error is still joinable, and assigning over it would
    // terminate the program.
    stopThread();
    int code = snd_pcm_prepare(m_pcm);
    if (code < 0)
        return alsaError(code);
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { play(); });
    return {};
}

}
