#pragma once

#include "core/Sound/Instrument.h"
#include "core/Sound/SoundControls.h"
#include "core/Sound/SoundLanes.h"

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
    double inc = 0, inc2 = 0; // phase increments per sample
    double pitchMul = 1, incFloor = 0;
    double env = 0;
    int stage = 0; // 0 attack, 1 hold or decay, 2 release
    double attackInc = 0, holdMul = 1, releaseMul = 0.999;
    int gate = neverReleased; // samples left until the release
    double aux = 1, auxMul = 1;
    double lp1 = 0, lp2 = 0, cut = 0.5;
    double amp = 0;
    double gl = 0, gr = 0;
    double bend = 0, bendStep = 1; // the saw bass's e^(3.6 s) of its summed saws s, and its step a frame
};

// The numbers of N voices of one instrument side by side while they render; stage and gate are
// whole numbers held as doubles, exact far beyond any note's length. A drum reads its frame i's
// noise at noise[lane][i].
template<int N>
struct VoiceLanes {
    Lanes<N> ph, ph2, ph3, inc, inc2, pitchMul, incFloor, env, stage, attackInc, holdMul, releaseMul, gate, aux,
        auxMul, lp1, lp2, cut, leftGain, rightGain;
    Lanes<N> ampLeft, ampRight; // the voice's level times each side's pan gain, of which the gains are made
    // A recipe's sine at a fixed pitch as a phasor turned a step each frame, set from its phase at
    // the start of each pass: cos and sin of the phase, of the step.
    Lanes<N> cosPh, sinPh, cosStep, sinStep;
    Lanes<N> stepTurned; // the step whose cosine and sine those are
    // A kick's or tom's lanes whose pitch has fallen to its floor at the start of the pass (their
    // pitch then stays, so the phasor serves them), and whether any lane's still falls.
    // The saw bass's tanh(1.8 s) of its summed saws s is (b - 1) / (b + 1) with b = e^(3.6 s), and b
    // steps along with the saws: one product a frame, and e^-7.2 more for each saw that wraps.
    Lanes<N> bend, bendStep;
    // The steps that follow the sample rate, in every lane, so that a frame reads rather than
    // works them out: a frame's step of the recipe's slow clock (the strings' vibrato and the
    // tremolo in turns, ph3; the clap's time since its hit in seconds, ph), and a frame's radians
    // per hertz.
    Lanes<N> slowInc, radiansPerSample;
    LaneMask<N> onFloor;
    bool falling;
    std::array<const double*, N> noise;
};

// The music's fixed pool of 48 voices: notes claim free voices (else steal the quietest) and the
// pool renders every active voice into a stereo sum. Allocates nothing after it is built.
class VoicePool {
public:
    static constexpr int size = 48;
    static constexpr double silence = 0.0003; // a released or decayed voice ends below this level
    static constexpr int maxLanes = 4; // voices of one instrument rendered side by side
    static constexpr int maxFrames = 256; // frames of one pass; longer renders take several
    // A pass gives the samples of passes of this many frames in turn: its phasors are set from
    // their phases again (and a falling pitch tested against its floor) and its drums take their
    // noise draws, voice after voice, every this many frames.
    static constexpr int shortPass = 64;
    // A voice's row of a pass holds its frames four at a time, the left side's four and then the
    // right side's (sideRun on), so that both sides of four frames store and sum as one vector.
    static constexpr int sideRun = 4;
    static constexpr int placeOf(int frame) { return 2 * sideRun * (frame / sideRun) + frame % sideRun; }
    static constexpr int rowLength(int frames) { return 2 * sideRun * ((frames + sideRun - 1) / sideRun); }

    // `rng` is the synthesizer's one generator, shared with its sequencer.
    VoicePool(double sampleRate, SoundRNG& rng)
        : m_sr(sampleRate)
        , m_radiansPerSample(2 * std::numbers::pi / sampleRate)
        , m_rng(rng)
    {
    }

    // A note of `steps` sixteenths at `bpm` on `track`; dropped only when no voice can be found.
    void noteOn(double bpm, Inst inst, int note, double velocity, double steps, int track, double pan);

    // Adds `frames` of every active voice, each frame's sum in voice order. A voice follows its
    // track's gain `trackGains[track]` times `master`; when that is 0 and the track's weight in
    // `controls` is 0 too, it ends. Renders of more than `maxFrames` are done in passes of that
    // many; every `shortPass` frames of a pass the drums draw the shared noise voice after voice,
    // one draw for every frame they sound.
    void render(float* left, float* right, int frames, const double* trackGains, double master,
        const SoundControls& controls);

    const std::array<Voice, size>& voices() const { return m_voices; }

    // Voices of one instrument rendered side by side: 4 where the processor has AVX2, else 2.
    // Fewer (1: one at a time) give the same samples; more than the processor has are not taken.
    static int widestLanes();
    void setLanes(int lanes);
    int activeCount() const;

private:
    Voice& claim();
    void renderPass(float* left, float* right, int frames, const double* trackGains, double master,
        const SoundControls& controls);
    // Draws the noise of the drums `which` (in voice order) for a pass of `frames`, each voice's
    // draws as many as its frames that sound, so that the drums can then render side by side. A
    // drum that renders as a lone sine skips its draws instead.
    void drawNoise(const int* which, int count, int frames);
    // The frames, of the next `frames`, of a pass that no voice turns into a lone sine in: a turn
    // comes at the start of a short pass, where the pass then ends.
    int framesBeforeLoneSine(int frames) const;
    // The level of the lone sine a voice renders as, else 0: the tick always; a bell or electric
    // piano whose modulation, and a kick or tom at its floor pitch whose noise, has faded below
    // what the voice's float sample can show (2^-24 of it), so that leaving it out is inaudible.
    static double sineLevel(const Voice& voice);
    // The level of each recipe's sine once the rest has faded.
    static double plainSineLevel(Inst inst);
    // Renders `count` voices (indices `which`) of instrument `inst` side by side into their rows;
    // the tick's recipe renders every voice that is a lone sine, at its own level.
    template<int N>
    void renderTogether(Inst inst, const int* which, int count, int frames);
    void renderFour(Inst inst, const int* which, int count, int frames);
    // Two groups of four lanes, both steady (the first full, the second of `secondCount` voices,
    // which[4] on), through one loop: the chains of dependent steps of the two (phases, filters)
    // run at once rather than one after the other. Each voice's samples are as in a group alone.
    void renderSteadyTwo(Inst inst, const int* which, int secondCount, int frames);
    bool steadyGroup(const int* which, int count) const;
    // A group's lanes from its voices (spare lanes repeat the first), its pass, and its voices
    // from the lanes after the pass, with the rows they filled (taken in turn from the pass's room).
    template<int N>
    void loadLanes(Inst inst, const int* which, int count, bool steady, VoiceLanes<N>& v) const;
    template<int N>
    void renderGroupOf(Inst inst, const int* which, int count, int frames);
    // The lanes' start of a pass: their gains, their noise, whether their pitch still falls, their
    // phasors.
    template<int N>
    void startPass(Inst inst, const std::size_t* slots, VoiceLanes<N>& v) const;
    template<int N>
    void keepLanes(const VoiceLanes<N>& v, const int* which, int count, const int* heard, int frames);
    // A steady group of four lanes: the lanes kept from the last pass when it was the same group
    // then, else loaded from its voices, kept if there is room (else in `scratch`).
    VoiceLanes<4>& steadyLanes(Inst inst, const int* which, int count, VoiceLanes<4>& scratch);
    // Drops the lanes kept for any of these voices, which are about to change otherwise.
    void forget(const int* which, int count);
    // `steady`: every voice of the group holds, decays or releases through the pass, well above
    // silence and (holding) short of its release, or rises through it short of the top and of its
    // release, so that its envelope is one product and one sum a frame (by holdMul, which a
    // released voice's lane takes from its release and a rising one sets to 1, and attackInc,
    // which only a rising lane keeps).
    template<int N>
    void renderGroup(Inst inst, bool steady, VoiceLanes<N>& v, int frames, int* heard, float* rows);
    // The second group's rows follow the first's.
    void renderSteadyPairOf(Inst inst, VoiceLanes<4>& first, VoiceLanes<4>& second, int frames, float* rows);
    template<Inst I, int N, bool steady>
    void renderLanes(VoiceLanes<N>& v, int frames, int* heard, float* rows);
    // Without `rising` no lane of the groups attacks, and their envelopes skip the rise.
    template<Inst I, bool rising>
    void renderSteadyPair(VoiceLanes<4>& first, VoiceLanes<4>& second, int frames, float* rows);
    // Four frames of a steady group, from frame i of the pass.
    template<Inst I, int N, bool rising = true>
    std::array<Lanes<N>, 4> fourFrames(VoiceLanes<N>& v, int i);
    template<Inst I, int N>
    Lanes<N> sample(VoiceLanes<N>& v, Lanes<N> noise); // a frame on, with that frame's noise draws
    // Two frames of a steady frequency-modulated voice (bell, electric piano) at once, their
    // chains of sines side by side; the same samples as two calls of sample.
    template<Inst I, int N, bool rising = true>
    std::array<Lanes<N>, 2> samplePair(VoiceLanes<N>& v);

    double m_sr;
    double m_radiansPerSample; // 2π / sample rate
    SoundRNG& m_rng;
    std::array<Voice, size> m_voices {};
    // Each voice's share of the pass, a row of both sides of the pass's frames (voice j's frame i
    // at m_at[j] + placeOf(i)), and how many of its frames sounded; summed in voice order.
    static constexpr int shareRoom = (size + instCount * maxLanes) * 2 * maxFrames; // rows of maxFrames
    std::array<float, shareRoom> m_rows {};
    int m_used = 0;
    std::array<double, size * maxFrames> m_noise {};
    std::array<int, size> m_noiseAt {}; // where each drum's draws of the pass begin in m_noise
    std::array<int, size> m_at {}, m_heard {};
    std::array<double, size> m_gain {};
    std::array<double, size> m_sineLevel {}; // each voice's sineLevel through the pass
    std::array<bool, size> m_steady {}; // each voice's steadyThrough the pass
    // Each voice's envelope factor and its power of maxFrames, raised again only when it changes.
    std::array<double, size> m_factor {}, m_factorPower {};
    int m_lanes = widestLanes();
    // Steady groups' lanes kept from one pass to the next (their voices take every pass's end as
    // well), so that a group that is the same steady group again skips loading them.
    struct KeptLanes {
        VoiceLanes<maxLanes> lanes;
        Inst inst = Inst::pad;
        int count = 0; // 0: the place is free
        std::array<int, maxLanes> which {};
    };
    std::array<KeptLanes, size / maxLanes + 4> m_kept {};
    std::array<int, size> m_keptIn {}; // the place + 1 of the lanes kept for each voice, else 0
};

}
