#pragma once

#include "platform/audio/AudioDevice.h"
#include "platform/audio/PcmOutput.h"
#include "platform/audio/PlaybackPace.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace dioravel {

// Plays a mixer into an output from a thread of its own, a period at a time: it sleeps until the
// output has room for a period (a sound card's or sound server's own clock) and never writes
// further ahead of real time than the output's buffer, so that an output that takes everything at
// once (ALSA's null device) costs what a real one does instead of a whole core.
class PacedPlayer : public AudioDevice {
public:
    PacedPlayer(std::unique_ptr<PcmOutput> output, int sampleRate);
    ~PacedPlayer() override;

    Result<void> start(AudioMixer& mixer) override;
    void pause() override;
    Result<void> resume() override;
    bool running() const override { return m_running.load(); }
    double latency() const override;

private:
    void play();
    bool writeFrames(long frames);
    void sleepFor(PlaybackPace::Clock::duration duration) const;
    void startThread();
    void stopThread();

    std::unique_ptr<PcmOutput> m_output;
    int m_sampleRate;
    bool m_opened = false;
    AudioMixer* m_mixer = nullptr;
    PlaybackPace m_pace;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_running { false };
    // When the last frame written will be heard, in seconds of the steady clock.
    std::atomic<double> m_heardBy { 0 };
    std::vector<float> m_buffer; // room for the output's whole buffer, mixed and written at once
};

}
