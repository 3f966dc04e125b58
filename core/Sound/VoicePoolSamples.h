#pragma once

// Each instrument's sound a frame at a time over its lanes: the recipes the voice pool's loops
// run, built into those loops (always inline) so that they take the loops' own instruction set.
#include "core/Sound/SoundMath.h"
#include "core/Sound/VoicePool.h"

#include <array>
#include <cmath>
#include <cstring>

namespace dioravel {

namespace laneSteps {

constexpr double turnsPerRadian = 1 / twoPi; // a product, not a division, in the sample loops

// The sample's helpers are always-inline functions, not lambdas: clang's flatten does not reach
// into a lambda, and lanes a lambda built without AVX2 hands back arrive in other registers than
// the AVX2 caller reads, so four lanes heard another noise than one.

// `ifWrapped` where a phase has reached 1 (`less`, the phase less 1, is not negative: it is never -0),
// else `otherwise`. Four lanes (AVX2) read the sign of `less` as that of a whole number: the
// compiler then shares one test between a phase and what follows its wrap, and blends by it.
template<int N>
[[gnu::always_inline]] inline Lanes<N> onWrap(Lanes<N> less, Lanes<N> ifWrapped, Lanes<N> otherwise)
{
    if constexpr (N == 4)
        return LaneMask<N>(less) < 0 ? otherwise : ifWrapped;
    else
        return select(less >= 0.0, ifWrapped, otherwise);
}

template<int N>
[[gnu::always_inline]] inline void wrap(Lanes<N>& phase)
{
    const Lanes<N> less = phase - 1.0;
    phase = onWrap<N>(less, less, phase);
}

template<int N>
[[gnu::always_inline]] inline void advance(VoiceLanes<N>& v)
{
    v.ph += v.inc;
    wrap<N>(v.ph);
}

template<int N>
[[gnu::always_inline]] inline void advanceBoth(VoiceLanes<N>& v)
{
    advance<N>(v);
    v.ph2 += v.inc2;
    wrap<N>(v.ph2);
}

// The saw bass's saws advanced one frame and their sum bent through tanh(1.8 s), by the bend that
// steps along with them rather than a tanh of its own each frame.
template<int N>
[[gnu::always_inline]] inline Lanes<N> bentSaws(VoiceLanes<N>& v)
{
    constexpr double wrapBend = 0x1.876d0d0b8aa83p-11; // e^-7.2: a saw's wrap takes 2 from s
    v.ph += v.inc;
    v.ph2 += v.inc2;
    const Lanes<N> less = v.ph - 1.0, less2 = v.ph2 - 1.0;
    v.ph = onWrap<N>(less, less, v.ph);
    v.ph2 = onWrap<N>(less2, less2, v.ph2);
    v.bend *= v.bendStep;
    v.bend = onWrap<N>(less, v.bend * wrapBend, v.bend);
    v.bend = onWrap<N>(less2, v.bend * wrapBend, v.bend);
    return (v.bend - 1) / (v.bend + 1);
}

template<int N>
[[gnu::always_inline]] inline Lanes<N> triangle(const VoiceLanes<N>& v)
{
    return 1 - 4 * magnitude(v.ph - 0.5);
}

// Turns the phasor one frame on: it then stands where the phase it follows has just advanced to.
template<int N>
[[gnu::always_inline]] inline void turn(VoiceLanes<N>& v)
{
    const Lanes<N> c = v.cosPh * v.cosStep - v.sinPh * v.sinStep;
    v.sinPh = v.sinPh * v.cosStep + v.cosPh * v.sinStep;
    v.cosPh = c;
}

// A steady lane's envelope one frame on: times its factor (holding, decaying or releasing) plus its
// rise (attacking), the one of the two that does nothing being 1 or 0. Without `rising` every rise
// is 0, and adding it would leave the product as it is (an envelope is never -0).
template<int N, bool rising = true>
[[gnu::always_inline]] inline Lanes<N> steadyStep(Lanes<N> env, const VoiceLanes<N>& v)
{
    if constexpr (rising)
        return env * v.holdMul + v.attackInc;
    else
        return env * v.holdMul;
}

// The recipes whose voices read the pass's noise draws (drawsNoise in their recipes).
template<Inst I>
constexpr bool takesNoise = I == Inst::kick || I == Inst::tom || I == Inst::snare || I == Inst::clap || I == Inst::hat
    || I == Inst::openHat || I == Inst::shaker;

// Each lane's own noise draw for frame i of the pass (0 for a recipe without noise).
template<Inst I, int N>
[[gnu::always_inline]] inline Lanes<N> noise(const VoiceLanes<N>& v, int i)
{
    Lanes<N> n {};
    if constexpr (takesNoise<I>) {
        for (int k = 0; k < N; ++k)
            n[k] = v.noise[std::size_t(k)][i];
    }
    return n;
}

// Each lane's draws for frames i ... i + 3, frame by frame, read before any of those frames is
// worked out: the compiler cannot tell the draws from the lanes' own numbers, and a read between
// two frames would make it store every lane's numbers first. Four lanes read each lane's four
// draws whole and turn them.
template<Inst I, int N>
[[gnu::always_inline]] inline std::array<Lanes<N>, 4> fourNoises(const VoiceLanes<N>& v, int i)
{
    std::array<Lanes<N>, 4> n {};
    if constexpr (takesNoise<I> && N == 4) {
        std::array<Lanes<4>, 4> draws; // lane k's four draws
#pragma GCC unroll 4
        for (std::size_t k = 0; k < 4; ++k)
            std::memcpy(&draws[k], v.noise[k] + i, sizeof draws[k]);
        const Lanes<4> even01 = __builtin_shufflevector(draws[0], draws[1], 0, 4, 2, 6);
        const Lanes<4> odd01 = __builtin_shufflevector(draws[0], draws[1], 1, 5, 3, 7);
        const Lanes<4> even23 = __builtin_shufflevector(draws[2], draws[3], 0, 4, 2, 6);
        const Lanes<4> odd23 = __builtin_shufflevector(draws[2], draws[3], 1, 5, 3, 7);
        n = { __builtin_shufflevector(even01, even23, 0, 1, 4, 5), __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5),
            __builtin_shufflevector(even01, even23, 2, 3, 6, 7), __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7) };
    } else if constexpr (takesNoise<I>) {
#pragma GCC unroll 4
        for (int f = 0; f < 4; ++f)
            n[std::size_t(f)] = noise<I, N>(v, i + f);
    }
    return n;
}

}

template<Inst I, int N>
[[gnu::always_inline]] inline Lanes<N> VoicePool::sample(VoiceLanes<N>& v, Lanes<N> n)
{
    using namespace laneSteps;
    using V = Lanes<N>;
    V x {};
    if constexpr (I == Inst::pad || I == Inst::strings || I == Inst::tremolo) {
        V inc = v.inc;
        if constexpr (I == Inst::strings) {
            v.ph3 += v.slowInc;
            wrap<N>(v.ph3);
            turn<N>(v);
            inc = v.inc * (1 + 0.0025 * v.sinPh);
        }
        v.ph += inc;
        wrap<N>(v.ph);
        v.ph2 += v.inc2;
        wrap<N>(v.ph2);
        V s = (2 * v.ph - 1) + (2 * v.ph2 - 1);
        v.lp1 += (s - v.lp1) * v.cut;
        v.lp2 += (v.lp1 - v.lp2) * v.cut;
        V y = 0.5 * v.lp2;
        if constexpr (I == Inst::tremolo) {
            v.ph3 += v.slowInc;
            wrap<N>(v.ph3);
            turn<N>(v);
            y *= 0.55 + 0.45 * v.sinPh;
        }
        x = y * v.env;
    } else if constexpr (I == Inst::pluck) {
        advance<N>(v);
        x = ((2 * v.ph - 1) * v.aux * 0.8 + triangle<N>(v)) * 0.7 * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::bell) {
        advanceBoth<N>(v);
        turn<N>(v);
        x = sinTurns(v.ph + 2.4 * v.aux * v.sinPh * turnsPerRadian) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::epiano) {
        advance<N>(v);
        turn<N>(v);
        const V sin2 = 2 * v.sinPh * v.cosPh;
        x = (0.8 * sinTurns(v.ph + 1.6 * v.aux * v.sinPh * turnsPerRadian) + 0.2 * v.aux * sin2) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::piano) {
        advance<N>(v);
        turn<N>(v);
        // The partials 2, 3 and 5 from the fundamental's phasor by the angle-sum rules.
        const V s1 = v.sinPh, c1 = v.cosPh;
        const V s2 = 2 * s1 * c1, c2 = c1 * c1 - s1 * s1;
        const V s3 = s2 * c1 + c2 * s1, c3 = c2 * c1 - s2 * s1;
        const V s5 = s3 * c2 + c3 * s2;
        x = (s1 + 0.5 * v.aux * s2 + v.aux * v.aux * (0.25 * s3 + 0.1 * s5)) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::musicBox) {
        advance<N>(v);
        turn<N>(v);
        const V s1 = v.sinPh, c1 = v.cosPh;
        const V s2 = 2 * s1 * c1, c2 = c1 * c1 - s1 * s1;
        const V s4 = 2 * s2 * c2;
        x = (s1 + 0.3 * v.aux * s4) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::bassSoft) {
        advance<N>(v);
        turn<N>(v);
        x = (v.sinPh + 0.22 * triangle<N>(v)) * v.env;
    } else if constexpr (I == Inst::bassSaw || I == Inst::brass) {
        constexpr bool saw = I == Inst::bassSaw;
        V s;
        if constexpr (saw) {
            s = bentSaws<N>(v);
            turn<N>(v);
        } else {
            advanceBoth<N>(v);
            s = (2 * v.ph - 1) + (2 * v.ph2 - 1);
        }
        V f = saw ? 1500 * v.aux + 320 : 2600 * v.aux + 600;
        V k = f * v.radiansPerSample;
        k = k - 0.5 * k * k;
        v.lp1 += (s - v.lp1) * k;
        v.lp2 += (v.lp1 - v.lp2) * k;
        V y = saw ? 0.5 * v.sinPh + v.lp2 : 0.6 * v.lp2;
        x = y * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::kick || I == Inst::tom) {
        advance<N>(v);
        turn<N>(v);
        V body = v.sinPh;
        if (v.falling)
            body = select(v.onFloor, body, sinTurns(v.ph));
        constexpr bool kick = I == Inst::kick;
        x = (n * v.aux * (kick ? 0.4 : 0.3) + body * (kick ? 1.3 : 1.0)) * v.env;
        V falling = v.inc * v.pitchMul;
        v.inc = select(v.incFloor < falling, falling, v.incFloor); // std::max(floor, falling)
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::snare) {
        advance<N>(v);
        turn<N>(v);
        v.lp1 += (n - v.lp1) * v.cut;
        x = (0.8 * v.aux * v.sinPh + 0.7 * (n - v.lp1)) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::clap) {
        v.ph += v.slowInc;
        v.lp1 += (n - v.lp1) * 0.35;
        v.lp2 += (v.lp1 - v.lp2) * 0.1;
        // Three 4 ms bursts 10 ms apart, then the tail at full level (all the lanes, mostly).
        const LaneMask<N> tail = v.ph >= 0.03;
        V burst = V {} + 1.0;
        if (anyLane<N>(~tail)) {
            for (int k = 0; k < N; ++k)
                burst[k] = tail[k] || std::fmod(v.ph[k], 0.01) < 0.004 ? 1.0 : 0.3;
        }
        x = (v.lp1 - v.lp2) * 2.2 * burst * v.env;
    } else if constexpr (I == Inst::hat || I == Inst::openHat || I == Inst::shaker) {
        v.lp1 += (n - v.lp1) * v.cut;
        v.lp2 += (n - v.lp1 - v.lp2) * v.cut;
        x = (n - v.lp1 - v.lp2) * 0.9 * v.env;
    } else {
        advance<N>(v);
        turn<N>(v);
        x = 0.8 * v.sinPh * v.env;
    }
    return x;
}

template<Inst I, int N, bool rising>
[[gnu::always_inline]] inline std::array<Lanes<N>, 2> VoicePool::samplePair(VoiceLanes<N>& v)
{
    using namespace laneSteps;
    using V = Lanes<N>;
    const V envA = steadyStep<N, rising>(v.env, v), envB = steadyStep<N, rising>(envA, v);
    const V auxA = v.aux, auxB = auxA * v.auxMul;
    advanceBoth<N>(v);
    turn<N>(v);
    const V phA = v.ph, sinA = v.sinPh, cosA = v.cosPh;
    advanceBoth<N>(v);
    turn<N>(v);
    const V phB = v.ph, sinB = v.sinPh, cosB = v.cosPh;
    v.env = envB;
    v.aux = auxB * v.auxMul;
    if constexpr (I == Inst::bell) {
        const auto outer = sinTurnsEach<V, 2>(
            { phA + 2.4 * auxA * sinA * turnsPerRadian, phB + 2.4 * auxB * sinB * turnsPerRadian });
        return { outer[0] * envA, outer[1] * envB };
    } else {
        const auto outer = sinTurnsEach<V, 2>(
            { phA + 1.6 * auxA * sinA * turnsPerRadian, phB + 1.6 * auxB * sinB * turnsPerRadian });
        return { (0.8 * outer[0] + 0.2 * auxA * (2 * sinA * cosA)) * envA,
            (0.8 * outer[1] + 0.2 * auxB * (2 * sinB * cosB)) * envB };
    }
}

template<Inst I, int N, bool rising>
[[gnu::always_inline]] inline std::array<Lanes<N>, 4> VoicePool::fourFrames(VoiceLanes<N>& v, int i)
{
    using namespace laneSteps;
    if constexpr (I == Inst::bell || I == Inst::epiano) {
        const std::array<Lanes<N>, 2> a = samplePair<I, N, rising>(v), b = samplePair<I, N, rising>(v);
        return { a[0], a[1], b[0], b[1] };
    } else {
        const std::array<Lanes<N>, 4> n = fourNoises<I, N>(v, i);
        std::array<Lanes<N>, 4> x;
#pragma GCC unroll 4
        for (std::size_t f = 0; f < 4; ++f) {
            v.env = steadyStep<N, rising>(v.env, v);
            x[f] = sample<I, N>(v, n[f]);
        }
        return x;
    }
}

}
