// Voices of one instrument rendered side by side: the loop that runs a group of them through a
// pass, and the lanes loaded from and kept back into the voices.
#include "core/Sound/VoicePool.h"

#include "core/Sound/InstrumentRecipe.h"
#include "core/Sound/SoundMath.h"
#include "core/Sound/VoiceEnvelope.h"
#include "core/Sound/VoicePoolSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace dioravel {

namespace {
// Frame i of each lane, through the lane's gains, into the lane's row (rows `stride` apart).
template<int N>
[[gnu::always_inline]] inline void store(Lanes<N> x, const VoiceLanes<N>& v, int i, int stride, float* rows)
{
    const FloatLanes<N> l = __builtin_convertvector(x * v.leftGain, FloatLanes<N>);
    const FloatLanes<N> r = __builtin_convertvector(x * v.rightGain, FloatLanes<N>);
    float* at = rows + VoicePool::placeOf(i);
    for (int k = 0; k < N; ++k) {
        at[k * stride] = l[k];
        at[k * stride + VoicePool::sideRun] = r[k];
    }
}

// Four frames of four lanes through the lanes' gains into the lanes' rows (rows `stride` apart,
// `rows` at the frames' place), each row's four frames of both sides in one store.
[[gnu::always_inline]] inline void storeFour(const std::array<Lanes<4>, 4>& x, Lanes<4> leftGain, Lanes<4> rightGain,
    float* rows, int stride)
{
    using F = EightFloats;
    typedef double Both __attribute__((vector_size(64)));
    std::array<F, 4> f; // frame n: the lanes' left samples, then their right ones
#pragma GCC unroll 4
    for (std::size_t n = 0; n < 4; ++n) {
        const Both both = __builtin_shufflevector(x[n] * leftGain, x[n] * rightGain, 0, 1, 2, 3, 4, 5, 6, 7);
        f[n] = __builtin_convertvector(both, F);
    }
    // Each side's four by four turned within its half.
    const F t0 = __builtin_shufflevector(f[0], f[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const F t1 = __builtin_shufflevector(f[0], f[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const F t2 = __builtin_shufflevector(f[2], f[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const F t3 = __builtin_shufflevector(f[2], f[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const std::array<F, 4> row { __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13),
        __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15),
        __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13),
        __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15) };
#pragma GCC unroll 4
    for (std::size_t k = 0; k < 4; ++k)
        std::memcpy(rows + std::ptrdiff_t(k) * stride, &row[k], sizeof row[k]);
}

// A steady group's gates after a pass of `frames`: a holding or rising voice's counts down by them.
template<int N>
[[gnu::always_inline]] inline void countDownGates(VoiceLanes<N>& v, int frames)
{
    const Lanes<N> never = Lanes<N> {} + Voice::neverReleased;
    v.gate = select((v.gate != never) & (v.stage < 2), v.gate - double(frames), v.gate);
}

// N values as lanes, value(k) in lane k.
template<int N, class Value, std::size_t... K>
[[gnu::always_inline]] inline Lanes<N> lanesOf(Value value, std::index_sequence<K...>)
{
    return Lanes<N> { value(K)... };
}

template<int N, class Value>
[[gnu::always_inline]] inline Lanes<N> lanesOf(Value value)
{
    return lanesOf<N>(value, std::make_index_sequence<std::size_t(N)>());
}

// The voice of each of a group's lanes: spare lanes repeat the first voice, and what they make is
// never summed.
template<int N>
[[gnu::always_inline]] inline std::array<std::size_t, std::size_t(N)> slotsOf(const int* which, int count)
{
    std::array<std::size_t, std::size_t(N)> slots;
    for (int k = 0; k < N; ++k)
        slots[std::size_t(k)] = std::size_t(which[k < count ? k : 0]);
    return slots;
}

}

namespace {

// The phase (turns) a recipe's fixed-pitch sine follows, and its step a frame: the vibrato and
// tremolo of the pads, the bell's modulator, else the voice's own pitch (the drums whose pitch
// falls use it once it has reached its floor); none for the recipes without such a sine.
template<int N>
struct PhasorSource {
    Lanes<N> phase, step;
};

template<int N>
[[gnu::always_inline]] inline std::optional<PhasorSource<N>> phasorOf(Inst recipe, const VoiceLanes<N>& v)
{
    switch (recipe) {
    case Inst::strings:
    case Inst::tremolo:
        return PhasorSource<N> { v.ph3, v.slowInc };
    case Inst::bell:
        return PhasorSource<N> { v.ph2, v.inc2 };
    case Inst::pad:
    case Inst::pluck:
    case Inst::brass:
    case Inst::clap:
    case Inst::hat:
    case Inst::openHat:
    case Inst::shaker:
        return std::nullopt;
    default:
        return PhasorSource<N> { v.ph, v.inc };
    }
}

// The lanes' phasors set from their phases and steps (as the pass starts, and again every short
// pass); lanes whose steps are the ones already turned keep those. A drum's pitch that falls is
// tested against its floor then too: the phasor serves the lanes that have reached it.
template<int N>
[[gnu::always_inline]] inline void turnPhasors(Inst recipe, VoiceLanes<N>& v)
{
    if (recipeOf(recipe).pitchFall > 0) {
        v.onFloor = v.inc == v.incFloor;
        v.falling = anyLane<N>(~v.onFloor);
    }
    const Lanes<N> none {};
    const auto phasor = phasorOf<N>(recipe, v);
    if (!phasor) {
        v.cosPh = v.sinPh = v.cosStep = v.sinStep = none;
        return;
    }
    const Lanes<N> phase = phasor->phase, step = phasor->step;
    if (!anyLane<N>(step != v.stepTurned)) {
        const auto cs = sinTurnsEach<Lanes<N>, 2>({ phase + 0.25, phase });
        v.cosPh = cs[0];
        v.sinPh = cs[1];
        return;
    }
    const auto cs = sinTurnsEach<Lanes<N>, 4>({ phase + 0.25, phase, step + 0.25, step });
    v.cosPh = cs[0];
    v.sinPh = cs[1];
    v.cosStep = cs[2];
    v.sinStep = cs[3];
    v.stepTurned = step;
}

}

template<Inst I, int N, bool steady>
[[gnu::always_inline]] inline void VoicePool::renderLanes(VoiceLanes<N>& v, int frames, int* heard, float* rows)
{
    const int stride = rowLength(frames);
    using V = Lanes<N>;
    using M = LaneMask<N>;
    const V zero {};
    M sounding = zero == zero;
    M heardFrames {};
    bool silent = false;
    for (int from = 0; from < frames && !silent; from += shortPass) {
        if (from > 0)
            turnPhasors<N>(I, v);
        const int to = std::min(frames, from + shortPass);
        int i = from;
        if constexpr (steady && N == 4) {
            // Four frames at a time, their four lanes turned into four frames of each lane's row.
            for (; i + 4 <= to; i += 4) {
                const std::array<V, 4> x = fourFrames<I, N>(v, i);
                storeFour(x, v.leftGain, v.rightGain, rows + placeOf(i), stride);
            }
        } else if constexpr (steady && (I == Inst::bell || I == Inst::epiano)) {
            for (; i + 2 <= to; i += 2) {
                const std::array<V, 2> x = samplePair<I, N>(v);
                store<N>(x[0], v, i, stride, rows);
                store<N>(x[1], v, i + 1, stride, rows);
            }
        } else if constexpr (N == 4) {
            // Four frames at a time as well; a lane's frames past its end are made but not heard
            // (the pass clears its row there).
            for (; i + 4 <= to && !silent; i += 4) {
                const std::array<V, 4> n = laneSteps::fourNoises<I, N>(v, i);
                std::array<V, 4> x;
#pragma GCC unroll 4
                for (std::size_t f = 0; f < 4; ++f) {
                    sounding &= envelopeStep(v);
                    heardFrames -= sounding;
                    x[f] = sample<I, N>(v, n[f]);
                }
                storeFour(x, v.leftGain, v.rightGain, rows + placeOf(i), stride);
                silent = !anyLane<N>(sounding);
            }
        }
        for (; i < to && !silent; ++i) {
            if constexpr (steady) {
                v.env = laneSteps::steadyStep<N>(v.env, v);
            } else {
                sounding &= envelopeStep(v);
                silent = !anyLane<N>(sounding);
                if (silent)
                    break;
                heardFrames -= sounding;
            }
            store<N>(sample<I, N>(v, laneSteps::noise<I, N>(v, i)), v, i, stride, rows);
        }
    }
    if constexpr (steady) {
        countDownGates<N>(v, frames);
        for (int k = 0; k < N; ++k)
            heard[k] = frames;
    } else {
        for (int k = 0; k < N; ++k)
            heard[k] = int(heardFrames[k]);
    }
}

template<Inst I, bool rising>
[[gnu::always_inline]] inline void VoicePool::renderSteadyPair(VoiceLanes<4>& a, VoiceLanes<4>& b, int frames,
    float* rows)
{
    const int stride = rowLength(frames);
    float* const second = rows + 4 * stride; // where the second group's rows begin
    for (int from = 0; from < frames; from += shortPass) {
        if (from > 0) {
            turnPhasors<4>(I, a);
            turnPhasors<4>(I, b);
        }
        const int to = std::min(frames, from + shortPass);
        int i = from;
        for (; i + 4 <= to; i += 4) {
            const std::array<Lanes<4>, 4> x = fourFrames<I, 4, rising>(a, i), y = fourFrames<I, 4, rising>(b, i);
            storeFour(x, a.leftGain, a.rightGain, rows + placeOf(i), stride);
            storeFour(y, b.leftGain, b.rightGain, second + placeOf(i), stride);
        }
        for (; i < to; ++i) {
            a.env = laneSteps::steadyStep<4, rising>(a.env, a);
            store<4>(sample<I, 4>(a, laneSteps::noise<I, 4>(a, i)), a, i, stride, rows);
            b.env = laneSteps::steadyStep<4, rising>(b.env, b);
            store<4>(sample<I, 4>(b, laneSteps::noise<I, 4>(b, i)), b, i, stride, second);
        }
    }
    countDownGates<4>(a, frames);
    countDownGates<4>(b, frames);
}

// Every instrument once, for the switches below that pick an instrument's loop.
// clang-format off
#define DIORAVEL_EACH_INST(X) \
    X(pad) \
    X(strings) \
    X(tremolo) \
    X(pluck) \
    X(bell) \
    X(epiano) \
    X(piano) \
    X(musicBox) \
    X(bassSoft) \
    X(bassSaw) \
    X(brass) \
    X(kick) \
    X(snare) \
    X(clap) \
    X(hat) \
    X(openHat) \
    X(shaker) \
    X(tick) \
    X(tom)
// clang-format on

template<int N>
[[gnu::always_inline]] inline void VoicePool::renderGroup(Inst inst, bool steady, VoiceLanes<N>& v, int frames,
    int* heard, float* rows)
{
    switch (inst) {
#define DIORAVEL_VOICE(name)                                           \
    case Inst::name:                                                   \
        if (steady)                                                    \
            renderLanes<Inst::name, N, true>(v, frames, heard, rows);  \
        else                                                           \
            renderLanes<Inst::name, N, false>(v, frames, heard, rows); \
        break;
        DIORAVEL_EACH_INST(DIORAVEL_VOICE)
#undef DIORAVEL_VOICE
    }
}

[[gnu::always_inline]] inline void VoicePool::renderSteadyPairOf(Inst inst, VoiceLanes<4>& first,
    VoiceLanes<4>& second, int frames, float* rows)
{
    const Lanes<4> still {};
    const bool rising = anyLane<4>(first.attackInc != still) || anyLane<4>(second.attackInc != still);
    switch (inst) {
#define DIORAVEL_VOICE(name)                                                  \
    case Inst::name:                                                          \
        if (rising)                                                           \
            renderSteadyPair<Inst::name, true>(first, second, frames, rows);  \
        else                                                                  \
            renderSteadyPair<Inst::name, false>(first, second, frames, rows); \
        break;
        DIORAVEL_EACH_INST(DIORAVEL_VOICE)
#undef DIORAVEL_VOICE
    }
}
#undef DIORAVEL_EACH_INST

// The fields a pass carries on from its voices and hands back to them, and those it only reads: one
// list for both ways, so that no carried field is read and then lost.
#define DIORAVEL_CARRIED_FIELDS(X) X(ph) X(ph2) X(ph3) X(inc) X(env) X(stage) X(gate) X(aux) X(lp1) X(lp2) X(bend)
#define DIORAVEL_READ_FIELDS(X) X(inc2) X(pitchMul) X(incFloor) X(releaseMul) X(auxMul) X(cut) X(bendStep)

template<int N>
[[gnu::always_inline]] inline void VoicePool::loadLanes(Inst inst, const int* which, int count, bool steady,
    VoiceLanes<N>& v) const
{
    const std::array<std::size_t, std::size_t(N)> slots = slotsOf<N>(which, count);
    std::array<const Voice*, std::size_t(N)> voices;
    for (std::size_t k = 0; k < std::size_t(N); ++k)
        voices[k] = &m_voices[slots[k]];
        // Each field's lanes are built whole and stored at once: lanes stored one at a time and then
        // read whole would wait on their stores.
#define DIORAVEL_LANES(expression)       \
    lanesOf<N>([&](std::size_t k) {      \
        const Voice& voice = *voices[k]; \
        return double(expression);       \
    })
#define DIORAVEL_LOAD(field) v.field = DIORAVEL_LANES(voice.field);
    DIORAVEL_CARRIED_FIELDS(DIORAVEL_LOAD)
    DIORAVEL_READ_FIELDS(DIORAVEL_LOAD)
#undef DIORAVEL_LOAD
    // A steady group's lanes step their envelopes by holdMul and attackInc: a holding lane by its
    // hold's factor and no rise, a released lane by its release's, an attacking one by 1 and its rise.
    v.attackInc = DIORAVEL_LANES(steady && voice.stage != 0 ? 0 : voice.attackInc);
    v.holdMul = DIORAVEL_LANES(steady ? stepOf(voice) : voice.holdMul);
    v.ampLeft = DIORAVEL_LANES(voice.amp * voice.gl);
    v.ampRight = DIORAVEL_LANES(voice.amp * voice.gr);
#undef DIORAVEL_LANES
    v.stepTurned = Lanes<N> {} + std::numeric_limits<double>::quiet_NaN(); // equal to no step
    const Lanes<N> none {};
    v.slowInc = none + (inst == Inst::strings ? 5.2 / m_sr : inst == Inst::tremolo ? 7 / m_sr
                                                                                   : 1 / m_sr);
    v.radiansPerSample = none + m_radiansPerSample;
    startPass<N>(inst, slots.data(), v);
}

template<int N>
[[gnu::always_inline]] inline void VoicePool::startPass(Inst inst, const std::size_t* slots, VoiceLanes<N>& v) const
{
    const Lanes<N> track = lanesOf<N>([&](std::size_t k) { return m_gain[slots[k]]; });
    v.leftGain = v.ampLeft * track;
    v.rightGain = v.ampRight * track;
    if (inst == Inst::tick) {
        // A lone sine renders at the tick's level, 0.8: its own level is in its gains.
        const Lanes<N> level = lanesOf<N>([&](std::size_t k) { return m_sineLevel[slots[k]] / plainSineLevel(Inst::tick); });
        v.leftGain *= level;
        v.rightGain *= level;
    }
    const InstrumentRecipe& recipe = recipeOf(inst);
    if (recipe.drawsNoise) {
        for (int k = 0; k < N; ++k)
            v.noise[std::size_t(k)] = m_noise.data() + m_noiseAt[slots[k]];
    }
    turnPhasors<N>(inst, v);
}

template<int N>
[[gnu::always_inline]] inline void VoicePool::keepLanes(const VoiceLanes<N>& v, const int* which, int count,
    const int* heard, int frames)
{
    for (int k = 0; k < count; ++k) {
        const std::size_t j = std::size_t(which[k]);
        Voice& voice = m_voices[j];
#define DIORAVEL_KEEP(field) voice.field = decltype(voice.field)(v.field[k]);
        DIORAVEL_CARRIED_FIELDS(DIORAVEL_KEEP)
#undef DIORAVEL_KEEP
        voice.active = heard[k] == frames; // a voice that fell silent ends
        m_heard[j] = heard[k];
        m_at[j] = m_used + k * rowLength(frames);
    }
    m_used += N * rowLength(frames);
}

#undef DIORAVEL_READ_FIELDS
#undef DIORAVEL_CARRIED_FIELDS

void VoicePool::forget(const int* which, int count)
{
    for (int k = 0; k < count; ++k) {
        const int e = m_keptIn[std::size_t(which[k])] - 1;
        if (e < 0)
            continue;
        KeptLanes& kept = m_kept[std::size_t(e)];
        for (int n = 0; n < kept.count; ++n)
            m_keptIn[std::size_t(kept.which[std::size_t(n)])] = 0;
        kept.count = 0;
    }
}

[[gnu::always_inline]] inline VoiceLanes<4>& VoicePool::steadyLanes(Inst inst, const int* which, int count,
    VoiceLanes<4>& scratch)
{
    const int e = m_keptIn[std::size_t(which[0])] - 1;
    if (e >= 0) {
        KeptLanes& kept = m_kept[std::size_t(e)];
        if (kept.inst == inst && kept.count == count && std::equal(which, which + count, kept.which.begin())) {
            startPass<4>(inst, slotsOf<4>(which, count).data(), kept.lanes);
            return kept.lanes;
        }
    }
    forget(which, count);
    KeptLanes* room = nullptr;
    for (KeptLanes& kept : m_kept) {
        if (kept.count == 0) {
            room = &kept;
            break;
        }
    }
    VoiceLanes<4>& v = room ? room->lanes : scratch;
    loadLanes<4>(inst, which, count, true, v);
    if (room) {
        room->inst = inst;
        room->count = count;
        std::copy(which, which + count, room->which.begin());
        for (int k = 0; k < count; ++k)
            m_keptIn[std::size_t(which[k])] = int(room - m_kept.data()) + 1;
    }
    return v;
}

template<int N>
[[gnu::always_inline]] inline void VoicePool::renderGroupOf(Inst inst, const int* which, int count, int frames)
{
    const bool steady = steadyGroup(which, count);
    VoiceLanes<N> scratch;
    VoiceLanes<N>* v = &scratch;
    if constexpr (N == 4) {
        if (steady)
            v = &steadyLanes(inst, which, count, scratch);
    }
    if (v == &scratch) {
        forget(which, count);
        loadLanes<N>(inst, which, count, steady, scratch);
    }
    std::array<int, std::size_t(N)> heard {};
    renderGroup<N>(inst, steady, *v, frames, heard.data(), m_rows.data() + m_used);
    keepLanes<N>(*v, which, count, heard.data(), frames);
}

// Four lanes are built for AVX2 on their own and taken only where the processor has it. Everything
// they call is built into them (flatten), at every optimisation level, since a helper built
// without AVX2 would take its lanes in other registers.
[[gnu::target("avx2"), gnu::flatten]] void VoicePool::renderFour(Inst inst, const int* which, int count, int frames)
{
    renderGroupOf<4>(inst, which, count, frames);
}

[[gnu::target("avx2"), gnu::flatten]] void VoicePool::renderSteadyTwo(Inst inst, const int* which, int secondCount,
    int frames)
{
    VoiceLanes<4> firstScratch, secondScratch;
    VoiceLanes<4>& first = steadyLanes(inst, which, 4, firstScratch);
    VoiceLanes<4>& second = steadyLanes(inst, which + 4, secondCount, secondScratch);
    renderSteadyPairOf(inst, first, second, frames, m_rows.data() + m_used);
    const std::array<int, 4> heard { frames, frames, frames, frames };
    keepLanes<4>(first, which, 4, heard.data(), frames);
    keepLanes<4>(second, which + 4, secondCount, heard.data(), frames);
}

template<int N>
void VoicePool::renderTogether(Inst inst, const int* which, int count, int frames)
{
    if constexpr (N == 4)
        renderFour(inst, which, count, frames);
    else
        renderGroupOf<N>(inst, which, count, frames);
}

// The pool's passes render groups of one, two and four voices.
template void VoicePool::renderTogether<1>(Inst inst, const int* which, int count, int frames);
template void VoicePool::renderTogether<2>(Inst inst, const int* which, int count, int frames);
template void VoicePool::renderTogether<4>(Inst inst, const int* which, int count, int frames);

}
