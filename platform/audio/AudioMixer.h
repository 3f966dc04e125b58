#pragma once

#include "platform/audio/Reverb.h"
#include "platform/audio/StereoSource.h"

#include <atomic>
#include <vector>

namespace dioravel {

// What the output device plays: the music through the reverb plus the weather sound, times a
// level and the master volume, kept below full scale, interleaved left-right. mix() runs on the
// audio thread and allocates, locks and logs nothing; the volume and the level may be set from
// any thread.
class AudioMixer {
public:
    static constexpr int maxBlock = 1024; // larger requests are mixed in pieces

    AudioMixer(StereoSource& music, StereoSource& weather, double sampleRate);

    static constexpr double levelGlideSeconds = 5; // as long as a change of the music's style

    void setVolume(double volume) { m_volume.store(float(volume), std::memory_order_relaxed); }
    double volume() const { return m_volume.load(std::memory_order_relaxed); }
    // A gain on the whole mix that the mix reaches gradually, over levelGlideSeconds from the
    // level before; the first level set holds from the start.
    void setLevel(double level) { m_levelTarget.store(float(level), std::memory_order_relaxed); }

    void mix(float* interleaved, int frames);

private:
    StereoSource& m_music;
    StereoSource& m_weather;
    Reverb m_reverb;
    std::atomic<float> m_volume { 1 };
    std::atomic<float> m_levelTarget { 1 };
    float m_level = -1; // none yet: the first mix starts at the target
    float m_levelStep;
    std::vector<float> m_musicLeft, m_musicRight, m_weatherLeft, m_weatherRight;
};

}
