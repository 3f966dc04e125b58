// The voice pool's passes: which voices sound (and which render as a lone sine, their other parts
// faded past hearing), each drum's share of the noise, and the rows of every voice summed in voice
// order.
#include "core/Sound/VoicePool.h"

#include "core/Sound/InstrumentRecipe.h"
#include "core/Sound/VoiceEnvelope.h"
#include "platform/base/CpuFeatures.h"

#include <algorithm>
#include <cstring>

namespace dioravel {

int VoicePool::activeCount() const
{
    return int(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.active; }));
}

int VoicePool::widestLanes()
{
    static const int widest = CpuFeatures::hasAvx2() ? 4 : 2;
    return widest;
}

void VoicePool::setLanes(int lanes)
{
    m_lanes = lanes >= 4 ? widestLanes() : lanes >= 2 ? 2
                                                      : 1;
}

void VoicePool::render(float* left, float* right, int frames, const double* trackGains, double master,
    const SoundControls& controls)
{
    for (int done = 0; done < frames;) {
        const int pass = framesBeforeLoneSine(std::min(maxFrames, frames - done));
        renderPass(left + done, right + done, pass, trackGains, master, controls);
        done += pass;
    }
}

namespace {

// How many of the next `frames` frames the voice sounds: its envelope alone tells.
int soundingFrames(const Voice& voice, int frames, bool steady)
{
    if (steady)
        return frames;
    VoiceLanes<1> v {};
    v.env[0] = voice.env;
    v.stage[0] = voice.stage;
    v.gate[0] = voice.gate;
    v.attackInc[0] = voice.attackInc;
    v.holdMul[0] = voice.holdMul;
    v.releaseMul[0] = voice.releaseMul;
    int heard = 0;
    while (heard < frames && envelopeStep(v)[0])
        ++heard;
    return heard;
}

}

void VoicePool::drawNoise(const int* which, int count, int frames)
{
    // Each drum's draws are taken from the stream in voice order before any of them renders, a
    // short pass's worth at a time; each voice keeps its own in a row of the pass's frames.
    std::array<int, size> sounding;
    for (int d = 0; d < count; ++d) {
        const std::size_t j = std::size_t(which[d]);
        sounding[std::size_t(d)] = soundingFrames(m_voices[j], frames, m_steady[j]);
        m_noiseAt[j] = int(j) * maxFrames;
    }
    for (int from = 0; from < frames; from += shortPass) {
        const int span = std::min(shortPass, frames - from);
        for (int d = 0; d < count; ++d) {
            const std::size_t j = std::size_t(which[d]);
            const int draws = std::clamp(sounding[std::size_t(d)] - from, 0, span);
            if (m_sineLevel[j] > 0)
                m_rng.skip(draws);
            else
                m_rng.noises(m_noise.data() + m_noiseAt[j] + from, draws);
        }
    }
}

int VoicePool::framesBeforeLoneSine(int frames) const
{
    int pass = frames;
    for (const Voice& voice : m_voices) {
        const InstrumentRecipe& recipe = recipeOf(voice.inst);
        if (!voice.active || recipe.fadedReach == 0 || sineLevel(voice) > 0)
            continue;
        // Most such voices' faded part is still far above what turns them within the pass (each
        // step's rounding, at most 2^-53 of it, well inside the margin).
        if (magnitude(voice.aux) * recipe.fadedReach * stepPower(voice.auxMul, pass) * (1 - 1e-9) >= 0x1p-24)
            continue;
        // The pitch and the second envelope frame by frame, by the very steps of the voice's lanes.
        Voice later = voice;
        for (int frame = 1; frame < pass; ++frame) {
            if (recipe.pitchFall > 0) {
                const double falling = later.inc * later.pitchMul;
                later.inc = later.incFloor < falling ? falling : later.incFloor;
            }
            later.aux *= later.auxMul;
            if (frame % shortPass == 0 && sineLevel(later) > 0)
                pass = frame;
        }
    }
    return pass;
}

namespace {

// Each side's sum[i] += each row's [i] of that side in turn for `blocks` runs of four frames from
// frame i, both sides of a run as one vector: the sums are loaded and stored once for all the
// rows, a row's place is found once for all the runs, and each frame still adds its rows in their
// order.
template<int blocks>
[[gnu::always_inline]] inline void addRowsAt(float* left, float* right, const float* rows, const int* at, int count,
    int i)
{
    using Half = FloatLanes<4>;
    constexpr int run = VoicePool::sideRun;
    static_assert(run == 4, "a side's run of a row is one vector of four");
    std::array<EightFloats, blocks> sum;
#pragma GCC unroll 4
    for (int b = 0; b < blocks; ++b) {
        Half l, r;
        std::memcpy(&l, left + i + b * run, sizeof l);
        std::memcpy(&r, right + i + b * run, sizeof r);
        sum[std::size_t(b)] = __builtin_shufflevector(l, r, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    const float* const frameRows = rows + VoicePool::placeOf(i);
#pragma GCC unroll 4
    for (int h = 0; h < count; ++h) {
        const float* const row = frameRows + at[h];
#pragma GCC unroll 4
        for (int b = 0; b < blocks; ++b) {
            EightFloats part;
            std::memcpy(&part, row + b * 2 * run, sizeof part);
            sum[std::size_t(b)] += part;
        }
    }
#pragma GCC unroll 4
    for (int b = 0; b < blocks; ++b) {
        const Half l = __builtin_shufflevector(sum[std::size_t(b)], sum[std::size_t(b)], 0, 1, 2, 3);
        const Half r = __builtin_shufflevector(sum[std::size_t(b)], sum[std::size_t(b)], 4, 5, 6, 7);
        std::memcpy(left + i + b * run, &l, sizeof l);
        std::memcpy(right + i + b * run, &r, sizeof r);
    }
}

[[gnu::always_inline]] inline void addRowsIn(float* left, float* right, const float* rows, const int* at, int count,
    int frames)
{
    constexpr int run = VoicePool::sideRun;
    int i = 0;
    for (; i + 4 * run <= frames; i += 4 * run)
        addRowsAt<4>(left, right, rows, at, count, i);
    for (; i + run <= frames; i += run)
        addRowsAt<1>(left, right, rows, at, count, i);
    for (; i < frames; ++i) {
        const int place = VoicePool::placeOf(i);
        for (int h = 0; h < count; ++h) {
            left[i] += rows[at[h] + place];
            right[i] += rows[at[h] + place + run];
        }
    }
}

[[gnu::target("avx2")]] void addRowsEight(float* left, float* right, const float* rows, const int* at, int count,
    int frames)
{
    addRowsIn(left, right, rows, at, count, frames);
}

void addRows(float* left, float* right, const float* rows, const int* at, int count, int frames)
{
    if (VoicePool::widestLanes() == 4) // AVX2
        addRowsEight(left, right, rows, at, count, frames);
    else
        addRowsIn(left, right, rows, at, count, frames);
}

}

// Which voices render as a lone sine: those whose other parts have faded past hearing.
double VoicePool::plainSineLevel(Inst inst)
{
    return recipeOf(inst).plainSineLevel;
}

inline double VoicePool::sineLevel(const Voice& voice)
{
    const InstrumentRecipe& recipe = recipeOf(voice.inst);
    if (voice.inst == Inst::tick)
        return recipe.plainSineLevel;
    // Most recipes have no part that fades: they leave before the voice's own numbers are read.
    if (recipe.fadedReach == 0)
        return 0;
    const bool falling = voice.inc != voice.incFloor && recipe.pitchFall > 0;
    if (falling || !(magnitude(voice.aux) * recipe.fadedReach < 0x1p-24))
        return 0;
    return recipe.plainSineLevel;
}

void VoicePool::renderPass(float* left, float* right, int frames, const double* trackGains, double master,
    const SoundControls& controls)
{
    static_assert(rowLength(maxFrames) == 2 * maxFrames, "the pass's room holds rows of its longest pass");
    std::array<int, size> heardVoices;
    int heardCount = 0;
    m_used = 0;
    std::array<std::array<int, size>, instCount> byInst;
    std::array<int, instCount> counts {}, unsteady {};
    std::array<int, size> drums;
    int drumCount = 0;
    for (int j = 0; j < size; ++j) {
        Voice& v = m_voices[std::size_t(j)];
        if (!v.active)
            continue;
        double g = trackGains[v.track] * master;
        if (g <= 0 && controls.value(SoundControls::firstStyle + v.track) <= 0) {
            v.active = false;
            continue;
        }
        m_gain[std::size_t(j)] = g;
        m_sineLevel[std::size_t(j)] = sineLevel(v);
        if (const double mul = stepOf(v); mul != m_factor[std::size_t(j)]) {
            m_factor[std::size_t(j)] = mul;
            m_factorPower[std::size_t(j)] = stepPower(mul, maxFrames);
        }
        m_steady[std::size_t(j)] = steadyThrough(v, frames, m_factorPower[std::size_t(j)]);
        heardVoices[std::size_t(heardCount++)] = j;
        if (recipeOf(v.inst).drawsNoise)
            drums[std::size_t(drumCount++)] = j;
        const std::size_t i = std::size_t(m_sineLevel[std::size_t(j)] > 0 ? Inst::tick : v.inst);
        byInst[i][std::size_t(counts[i]++)] = j;
        unsteady[i] += !m_steady[std::size_t(j)];
    }
    drawNoise(drums.data(), drumCount, frames);
    for (std::size_t i = 0; i < std::size_t(instCount); ++i) {
        // Steady voices first, so that as many groups as can take the steady loops (a voice's
        // samples do not depend on its group).
        if (unsteady[i] > 0 && counts[i] > 1)
            std::partition(byInst[i].begin(), byInst[i].begin() + counts[i],
                [this](int j) { return m_steady[std::size_t(j)]; });
        for (int first = 0; first < counts[i];) {
            const int count = std::min(m_lanes, counts[i] - first);
            const int* which = byInst[i].data() + first;
            const int secondCount = std::min(4, counts[i] - first - count);
            if (m_lanes == 4 && secondCount > 0 && (unsteady[i] == 0 || steadyGroup(which, 4 + secondCount))) {
                renderSteadyTwo(Inst(i), which, secondCount, frames);
                first += 4 + secondCount;
                continue;
            }
            if (count == 1 && m_lanes != 4)
                renderTogether<1>(Inst(i), which, 1, frames);
            else if (m_lanes == 4)
                renderTogether<4>(Inst(i), which, count, frames);
            else
                renderTogether<2>(Inst(i), which, count, frames);
            first += count;
        }
    }
    // Every frame sums its voices in voice order, whatever order they were made in. A voice that
    // fell silent has zeros for the rest of its row: adding +0 leaves a sum that began at +0 as it was.
    std::array<int, size> rowAt;
    for (int h = 0; h < heardCount; ++h) {
        const std::size_t j = std::size_t(heardVoices[std::size_t(h)]);
        rowAt[std::size_t(h)] = m_at[j];
        for (int i = m_heard[j]; i < frames; ++i)
            m_rows[std::size_t(m_at[j] + placeOf(i))] = m_rows[std::size_t(m_at[j] + placeOf(i) + sideRun)] = 0;
    }
    addRows(left, right, m_rows.data(), rowAt.data(), heardCount, frames);
}

bool VoicePool::steadyGroup(const int* which, int count) const
{
    for (int k = 0; k < count; ++k) {
        if (!m_steady[std::size_t(which[k])])
            return false;
    }
    return true;
}

}
