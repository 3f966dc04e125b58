/*
 * Negotiates a blocking, interleaved float stereo stream with ALSA and passes the player's calls
 * on to it. open() must succeed before the calls that use the handle, and it leaves behind the
 * sizes ALSA granted. In play, wait() sleeps, room() tells what fits and write() hands it over; a
 * negative result from the last two goes to recover(). After drop(), prepare() must come before
 * the next write.
 */
#include "platform/audio/AlsaPcm.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <array>
#include <string>

namespace dioravel {

namespace {

void quiet(const char*, int, const char*, int, const char*, ...) { }

Error alsaError(int code) { return Error { std::string("ALSA \"default\": ") + snd_strerror(code) }; }

}

AlsaPcm::~AlsaPcm()
{
    if (m_pcm)
        snd_pcm_close(m_pcm);
}

Result<void> AlsaPcm::open()
{
    snd_lib_error_set_handler(quiet);
    int code = snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (code < 0) {
        m_pcm = nullptr;
        return alsaError(code);
    }
    if (Result<void> configured = configure(); !configured) {
        // Nulled after closing, since the destructor closes whatever handle is still set.
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
        return configured;
    }
    return {};
}

Result<void> AlsaPcm::configure()
{
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = unsigned(m_sampleRate);
    unsigned bufferTime = bufferMicroseconds, periodTime = periodMicroseconds;
    int code = snd_pcm_hw_params_any(m_pcm, hw);
    if (code >= 0)
        code = snd_pcm_hw_params_set_rate_resample(m_pcm, hw, 1);
    if (code >= 0)
        code = snd_pcm_hw_params_set_access(m_pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (code >= 0)
        code = snd_pcm_hw_params_set_format(m_pcm, hw, SND_PCM_FORMAT_FLOAT_LE);
    if (code >= 0)
        code = snd_pcm_hw_params_set_channels(m_pcm, hw, 2);
    // Direction 0 demands exactly this rate; the resampling allowed above lets ALSA convert for a
    // card that runs at another.
    if (code >= 0)
        code = snd_pcm_hw_params_set_rate(m_pcm, hw, rate, 0);
    if (code >= 0)
        code = snd_pcm_hw_params_set_buffer_time_near(m_pcm, hw, &bufferTime, nullptr);
    if (code >= 0)
        code = snd_pcm_hw_params_set_period_time_near(m_pcm, hw, &periodTime, nullptr);
    if (code >= 0)
        code = snd_pcm_hw_params(m_pcm, hw);
    if (code < 0)
        return alsaError(code);

    // The "near" calls may settle on other times, so the granted sizes are read back. At 44100 Hz
    // the requested times would be 33075 and 11025 frames.
    snd_pcm_uframes_t buffer = 0, period = 0;
    snd_pcm_get_params(m_pcm, &buffer, &period);
    m_bufferFrames = long(buffer);
    m_periodFrames = long(period);

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    // Polling reports ready once a whole period is free, and playback starts by itself once a
    // period is queued.
    code = snd_pcm_sw_params_current(m_pcm, sw);
    if (code >= 0)
        code = snd_pcm_sw_params_set_avail_min(m_pcm, sw, period);
    if (code >= 0)
        code = snd_pcm_sw_params_set_start_threshold(m_pcm, sw, period);
    if (code >= 0)
        code = snd_pcm_sw_params(m_pcm, sw);
    return code < 0 ? Result<void>(alsaError(code)) : Result<void>();
}

void AlsaPcm::wait(int wakeFd, int timeoutMs)
{
    // ALSA gets at most seven slots, which leaves one for wakeFd even when all of them are filled.
    std::array<pollfd, 8> fds {};
    int count = snd_pcm_poll_descriptors(m_pcm, fds.data(), unsigned(fds.size() - 1));
    if (count < 0)
        count = 0;
    fds[std::size_t(count)] = pollfd { wakeFd, POLLIN, 0 };
    poll(fds.data(), nfds_t(count + 1), timeoutMs);
}

long AlsaPcm::room()
{
    return long(snd_pcm_avail_update(m_pcm));
}

long AlsaPcm::write(const float* interleaved, long frames)
{
    return long(snd_pcm_writei(m_pcm, interleaved, snd_pcm_uframes_t(frames)));
}

bool AlsaPcm::recover(long error)
{
    // The 1 keeps ALSA from printing; an error it cannot handle comes back negative.
    return snd_pcm_recover(m_pcm, int(error), 1) >= 0;
}

void AlsaPcm::drop()
{
    snd_pcm_drop(m_pcm);
}

Result<void> AlsaPcm::prepare()
{
    int code = snd_pcm_prepare(m_pcm);
    return code < 0 ? Result<void>(alsaError(code)) : Result<void>();
}

}
