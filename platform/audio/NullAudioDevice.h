#pragma once

#include "platform/audio/AudioDevice.h"

#include <vector>

namespace dioravel {

// A device without sound: nothing is pulled until a test calls pull(), which mixes a block while
// the device runs and keeps it. Its latency is what the test sets.
class NullAudioDevice final : public AudioDevice {
public:
    Result<void> start(AudioMixer& mixer) override;
    void pause() override { m_running = false; }
    Result<void> resume() override;
    bool running() const override { return m_running; }
    double latency() const override { return m_latency; }
    void setLatency(double seconds) { m_latency = seconds; }

    // `frames` interleaved stereo frames of the mix; empty while not running.
    const std::vector<float>& pull(int frames);
    const std::vector<std::vector<float>>& blocks() const { return m_blocks; }

private:
    AudioMixer* m_mixer = nullptr;
    bool m_running = false;
    double m_latency = 0;
    std::vector<std::vector<float>> m_blocks;
    std::vector<float> m_empty;
};

}
