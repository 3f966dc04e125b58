#pragma once

#include "platform/audio/Reverb.h"
#include "platform/audio/StereoSource.h"

#include <atomic>
#include <vector>

namespace dioravel {

// What the output device plays: the music through the reverb plus the weather sound, times the
// master volume, kept below full scale, interleaved left-right. mix() runs on the audio thread and allocates, locks and
// logs nothing; the volume may be set from any thread.
class AudioMixer {
public:
    static constexpr int maxBlock = 1024; // larger requests are mixed in pieces

    AudioMixer(StereoSource& music, StereoSource& weather, double sampleRate);

    void setVolume(double volume) { m_volume.store(float(volume), std::memory_order_relaxed); }
    double volume() const { return m_volume.load(std::memory_order_relaxed); }

    void mix(float* interleaved, int frames);

private:
    StereoSource& m_music;
    StereoSource& m_weather;
    Reverb m_reverb;
    std::atomic<float> m_volume { 1 };
    std::vector<float> m_musicLeft, m_musicRight, m_weatherLeft, m_weatherRight;
};

}
