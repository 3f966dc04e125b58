#pragma once

#include "platform/audio/AudioDevice.h"

#include <vector>

namespace dioravel {

// A device without sound: nothing is pulled until a test calls pull(), which mixes a block while
// the device runs and keeps it.
class NullAudioDevice final : public AudioDevice {
public:
    Result<void> start(AudioMixer& mixer) override;
    void pause() override { m_running = false; }
    Result<void> resume() override;
    bool running() const override { return m_running; }

    // `frames` interleaved stereo frames of the mix; empty while not running.
    const std::vector<float>& pull(int frames);
    const std::vector<std::vector<float>>& blocks() const { return m_blocks; }

private:
    AudioMixer* m_mixer = nullptr;
    bool m_running = false;
    std::vector<std::vector<float>> m_blocks;
    std::vector<float> m_empty;
};

}
