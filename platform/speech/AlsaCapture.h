#pragma once

#include "platform/speech/AudioCapture.h"

#include <atomic>
#include <memory>
#include <thread>

typedef struct _snd_pcm snd_pcm_t;

namespace dioravel {

// The microphone through ALSA's "default" capture device (which reaches PipeWire or PulseAudio on
// a desktop): mono float at 48 kHz, the rate such servers run at, so that the only conversion is
// our own resampling to the recogniser's rate.
class AlsaCapture final : public AudioCapture {
public:
    // Fails when no capture device opens: on Linux that is the answer to "may we listen?".
    static Result<std::unique_ptr<AlsaCapture>> open();
    ~AlsaCapture() override;

    AudioFormat format() const override { return m_format; }
    Result<void> start(Block onBlock) override;
    void stop() override;

    explicit AlsaCapture(snd_pcm_t* pcm, AudioFormat format)
        : m_pcm(pcm)
        , m_format(format)
    {
    }

private:
    snd_pcm_t* m_pcm;
    AudioFormat m_format;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
};

}
