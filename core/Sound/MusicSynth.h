#pragma once

#include "core/Sound/MusicStyle.h"
#include "core/Sound/SoundControls.h"
#include "core/Sound/VoicePool.h"
#include "platform/audio/StereoSource.h"

#include <array>

namespace dioravel {

// The mood music: eight tracks, one per style, each a 16-step sequencer of pad chords, arpeggio,
// stabs, bass, a chance melody and drums. The style weights of the controls choose the track
// heard (a change crossfades over 5 s), the gate fades everything over 2 s, and the intensity
// makes melody notes likelier and drums louder. Pure: the same controls give the same samples.
// render() runs on the audio thread and allocates, locks and logs nothing.
class MusicSynth final : public StereoSource {
public:
    static constexpr std::uint32_t seed = 0x9E3779B9;
    static constexpr int chunk = 64; // largest sub-block, so steps and fades are timed finely
    static constexpr int trackCount = SoundControls::styleCount;

    struct TrackState {
        double gain = 0; // smoothed weight 0 ... 1
        bool running = false;
        double toStep = 0; // samples until the next step fires
        int step = 0; // 0 ... 15
        int bar = 0;
        int degree = 0; // melody scale degree
    };

    MusicSynth(double sampleRate, const SoundControls& controls);

    // Fills `frames` samples of each side, overwriting what is there.
    void render(float* left, float* right, int frames) override;

    const TrackState& track(int i) const { return m_tracks[std::size_t(i)]; }
    double shaped(int i) const { return m_shaped[std::size_t(i)]; }
    double master() const { return m_master; }
    const VoicePool& voices() const { return m_voices; }

private:
    void fireStep(int i);

    double m_sr;
    const SoundControls& m_c;
    SoundRNG m_rng { seed };
    VoicePool m_voices;
    std::array<TrackState, trackCount> m_tracks {};
    std::array<double, trackCount> m_shaped {};
    double m_master = 0;
};

}
