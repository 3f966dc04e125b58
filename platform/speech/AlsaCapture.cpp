/*
 * Records from ALSA by blocking reads on a thread that start creates and stop joins. open
 * configures the device and hands its handle to the object, which closes it when destroyed. m_stop
 * is read between blocks, so stop also waits for a callback in progress.
 */
#include "platform/speech/AlsaCapture.h"

#include <alsa/asoundlib.h>

#include <string>
#include <vector>

namespace dioravel {

namespace {

constexpr unsigned captureRate = 48000;
constexpr unsigned latencyMicroseconds = 100000;

void quiet(const char*, int, const char*, int, const char*, ...) { }

Error alsaError(int code) { return Error { std::string("ALSA \"default\": ") + snd_strerror(code) }; }

}

Result<std::unique_ptr<AlsaCapture>> AlsaCapture::open()
{
    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    if (int code = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, 0); code < 0)
        return alsaError(code);
    // The 1 after the rate lets ALSA resample when the device does not run at 48 kHz. The latency
    // of 100000 microseconds is 4800 frames.
    if (int code = snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, captureRate, 1, latencyMicroseconds);
        code < 0) {
        snd_pcm_close(pcm);
        return alsaError(code);
    }
    return std::make_unique<AlsaCapture>(pcm, AudioFormat { double(captureRate), 1 });
}

AlsaCapture::~AlsaCapture()
{
    stop();
    snd_pcm_close(m_pcm);
}

Result<void> AlsaCapture::start(Block onBlock)
{
    // A loop that ended on a failed recovery leaves the thread joinable, so start is refused until
    // stop has joined it.
    if (m_thread.joinable())
        return Error { "already capturing" };
    // Needed for a restart: the drop in stop leaves the device unprepared.
    if (int code = snd_pcm_prepare(m_pcm); code < 0)
        return alsaError(code);
    if (int code = snd_pcm_start(m_pcm); code < 0)
        return alsaError(code);
    m_stop = false;
    m_thread = std::thread([this, onBlock = std::move(onBlock)] {
        std::vector<float> block(blockFrames * std::size_t(m_format.channels));
        while (!m_stop.load()) {
            // A block is 43 ms long, so a stop waits at most that long.
            snd_pcm_sframes_t got = snd_pcm_readi(m_pcm, block.data(), blockFrames);
            if (got < 0) {
                // An overrun (the thread was late) or a suspend: start reading again.
                if (snd_pcm_recover(m_pcm, int(got), 1) < 0)
                    break;
                continue;
            }
            if (got > 0)
                onBlock(block.data(), std::size_t(got));
        }
    });
    return {};
}

void AlsaCapture::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    // Joined before the drop, so the device is not halted under a running read.
    m_thread.join();
    snd_pcm_drop(m_pcm);
}

}
