#pragma once

#include "platform/audio/AudioDevice.h"

#include <atomic>
#include <thread>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

namespace dioravel {

// The sound card through ALSA's "default" device (which reaches PipeWire or PulseAudio on a
// desktop): 32-bit float stereo at the given rate, written from one thread of its own that pulls
// the mixer in small blocks. ALSA's own diagnostics are kept off standard error; failures come
// back as errors instead.
class AlsaAudioDevice final : public AudioDevice {
public:
    explicit AlsaAudioDevice(int sampleRate = 44100) : m_sampleRate(sampleRate) { }
    ~AlsaAudioDevice() override;

    Result<void> start(AudioMixer& mixer) override;
    void pause() override;
    Result<void> resume() override;
    bool running() const override { return m_running.load(); }

private:
    void play();
    void stopThread();

    int m_sampleRate;
    snd_pcm_t* m_pcm = nullptr;
    AudioMixer* m_mixer = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_running { false };
    std::vector<float> m_buffer;
};

}
