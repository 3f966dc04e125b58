#pragma once

#include "platform/audio/PcmOutput.h"

typedef struct _snd_pcm snd_pcm_t;

namespace dioravel {

// ALSA's "default" device (which reaches PipeWire or PulseAudio on a desktop) as 32-bit float
// stereo. Music needs no low latency: a long buffer written a long period at a time lets the
// sound server and the player sleep most of the time. The buffer holds three periods, the fewest
// a sound server's ALSA plugin grants: with two it would halve the period instead. ALSA's own
// diagnostics are kept off standard error; failures come back as errors instead.
class AlsaPcm final : public PcmOutput {
public:
    static constexpr unsigned bufferMicroseconds = 750000;
    static constexpr unsigned periodMicroseconds = 250000;

    explicit AlsaPcm(int sampleRate)
        : m_sampleRate(sampleRate)
    {
    }
    ~AlsaPcm() override;

    Result<void> open() override;
    long bufferFrames() const override { return m_bufferFrames; }
    long periodFrames() const override { return m_periodFrames; }
    void wait(int wakeFd, int timeoutMs) override;
    long room() override;
    long write(const float* interleaved, long frames) override;
    bool recover(long error) override;
    void drop() override;
    Result<void> prepare() override;

private:
    Result<void> configure();

    int m_sampleRate;
    snd_pcm_t* m_pcm = nullptr;
    long m_bufferFrames = 0;
    long m_periodFrames = 0;
};

}
