#pragma once

#include "core/Sound/Instrument.h"
#include "core/Sound/SoundControls.h"

#include <array>
#include <climits>
#include <numbers>

namespace dioravel {

// One sounding note of the music: an envelope, up to three oscillator phases, two filter states
// and a second envelope (brightness, modulation depth, click or sweep) per instrument recipe.
struct Voice {
    static constexpr int neverReleased = INT_MAX;

    bool active = false;
    int track = 0;
    Inst inst = Inst::pad;
    double ph = 0, ph2 = 0, ph3 = 0; // phases 0 ... 1; the clap keeps seconds since its hit in ph
    double inc = 0, inc2 = 0;        // phase increments per sample
    double pitchMul = 1, incFloor = 0;
    double env = 0;
    int stage = 0; // 0 attack, 1 hold or decay, 2 release
    double attackInc = 0, holdMul = 1, releaseMul = 0.999;
    int gate = neverReleased; // samples left until the release
    double aux = 1, auxMul = 1;
    double lp1 = 0, lp2 = 0, cut = 0.5;
    double amp = 0;
    double gl = 0, gr = 0;
};

// The music's fixed pool of 48 voices: notes claim free voices (else steal the quietest) and the
// pool renders every active voice into a stereo sum. Allocates nothing after it is built.
class VoicePool {
public:
    static constexpr int size = 48;
    static constexpr double silence = 0.0003; // a released or decayed voice ends below this level

    // `rng` is the synthesizer's one generator, shared with its sequencer.
    VoicePool(double sampleRate, SoundRNG& rng)
        : m_sr(sampleRate)
        , m_radiansPerSample(2 * std::numbers::pi / sampleRate)
        , m_rng(rng)
    {
    }

    // A note of `steps` sixteenths at `bpm` on `track`; dropped only when no voice can be found.
    void noteOn(double bpm, Inst inst, int note, double velocity, double steps, int track, double pan);

    // Adds `frames` of every active voice. A voice follows its track's gain `trackGains[track]`
    // times `master`; when that is 0 and the track's weight in `controls` is 0 too, it ends.
    void render(float* left, float* right, int frames, const double* trackGains, double master,
        const SoundControls& controls);

    const std::array<Voice, size>& voices() const { return m_voices; }
    int activeCount() const;

private:
    Voice& claim();
    template<Inst I>
    double sample(Voice& v);
    template<Inst I>
    void renderVoice(Voice& v, float* left, float* right, int frames, double leftGain, double rightGain);

    double m_sr;
    double m_radiansPerSample; // 2π / sample rate
    SoundRNG& m_rng;
    std::array<Voice, size> m_voices {};
};

}
