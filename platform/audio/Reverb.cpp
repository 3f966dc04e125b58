#include "platform/audio/Reverb.h"

#include "platform/base/CpuFeatures.h"
#include "platform/base/EightByEight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Eight-float vectors pass only between functions inlined into one another, so the note on how
// they would pass to an outside function built without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace dioravel {

namespace {

// Delay lengths at 44.1 kHz, mutually prime so that the echoes do not line up; the right side's
// are longer by a few samples, which widens the hall.
constexpr std::array<int, 8> combDelays { 1433, 1601, 1753, 1867, 2053, 2251, 2399, 2617 };
constexpr std::array<int, 4> allPassDelays { 605, 479, 373, 251 };
constexpr int stereoSpread = 23;
constexpr double preDelaySeconds = 0.02;

constexpr float feedback = 0.86f; // a long, large-room decay
constexpr float damping = 0.3f; // highs die sooner than lows
constexpr float allPassGain = 0.5f;
constexpr float inputGain = 0.02f; // eight combs ringing at 1 / (1 - feedback) sum to about 1

constexpr float flushBelow = 1e-15f;

float flushed(float x) { return std::abs(x) < flushBelow ? 0.0f : x; }

// Four samples at once in the plain SIMD registers every x86-64 and ARM64 has: -O2 vectorises no
// loop whose buffers might overlap, and these loops are most of the reverb's time. Each lane does
// exactly the arithmetic of one sample.
using Floats = float __attribute__((vector_size(16)));
using Bits = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t lanes = 4;

// Eight combs at once where the processor has AVX2.
using EightFloats = float __attribute__((vector_size(32)));

template<class V = Floats>
[[gnu::always_inline]] inline V load(const float* from)
{
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

template<class V>
[[gnu::always_inline]] inline void store(float* to, V v)
{
    std::memcpy(to, &v, sizeof v);
}

template<class V>
[[gnu::always_inline]] inline V flushed(V x)
{
    using B = decltype(x < x);
    B bits = reinterpret_cast<B>(x);
    V magnitude = reinterpret_cast<V>(bits & 0x7fffffff);
    return reinterpret_cast<V>(bits & ~(magnitude < flushBelow));
}

// Rows into columns: four vectors of four samples of four combs become four vectors of one
// sample of the four combs, and back again.
[[gnu::always_inline]] inline void transpose(std::array<Floats, lanes>& v)
{
    Floats low01 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    Floats high01 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    Floats low23 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    Floats high23 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    v[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    v[2] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    v[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

[[gnu::always_inline]] inline void transpose(std::array<EightFloats, 8>& v)
{
    transposeEightByEight(v);
}

// One sample of N combs' damping, one comb a lane: `v` holds what each comb's line gave and
// takes what it takes back.
template<class V>
[[gnu::always_inline]] inline void dampStep(V& held, V& v, float in)
{
    held = flushed(v * (1 - damping) + held * damping);
    v = in + held * feedback;
}

// N combs' damping over `frames` samples (their rows in `samples`, their filters' states in
// `held`): each one-pole filter must go sample by sample, so N samples of N combs are turned into
// N samples of each comb and back.
template<class V, std::size_t N>
[[gnu::always_inline]] inline void dampCombs(float* held, float* const* samples, const float* input, std::size_t frames)
{
    V h;
#pragma GCC unroll 8
    for (std::size_t c = 0; c < N; ++c)
        h[c] = held[c];
    std::size_t i = 0;
#pragma GCC unroll 8
    for (; i + N <= frames; i += N) {
        std::array<V, N> v;
#pragma GCC unroll 8
        for (std::size_t c = 0; c < N; ++c)
            v[c] = load<V>(samples[c] + i);
        transpose(v);
#pragma GCC unroll 8
        for (std::size_t f = 0; f < N; ++f)
            dampStep(h, v[f], input[i + f]);
        transpose(v);
#pragma GCC unroll 8
        for (std::size_t c = 0; c < N; ++c)
            store(samples[c] + i, v[c]);
    }
#pragma GCC unroll 8
    for (; i < frames; ++i) {
        V v;
#pragma GCC unroll 8
        for (std::size_t c = 0; c < N; ++c)
            v[c] = samples[c][i];
        dampStep(h, v, input[i]);
#pragma GCC unroll 8
        for (std::size_t c = 0; c < N; ++c)
            samples[c][i] = v[c];
    }
#pragma GCC unroll 8
    for (std::size_t c = 0; c < N; ++c)
        held[c] = h[c];
}

[[gnu::target("avx2"), gnu::flatten]] void dampEight(float* held, float* const* samples, const float* input,
    std::size_t frames)
{
    dampCombs<EightFloats, 8>(held, samples, input, frames);
}

// One sample (or four) through an all-pass: `line` holds the delayed sample and takes the new one,
// `sum` holds the input and takes the output.
template<typename Samples>
void allPass(Samples& line, Samples& sum)
{
    Samples delayed = line;
    line = flushed(sum + delayed * allPassGain);
    sum = delayed - sum * allPassGain;
}

// The all-pass over samples `from` ... `count` of its line and of the sum, V's width at a time
// while a whole V fits; gives where it stopped.
template<class V>
[[gnu::always_inline]] inline std::size_t allPassRun(float* line, float* sum, std::size_t from, std::size_t count)
{
    constexpr std::size_t width = sizeof(V) / sizeof(float);
    std::size_t i = from;
    for (; i + width <= count; i += width) {
        V delayed = load<V>(line + i), in = load<V>(sum + i);
        allPass(delayed, in);
        store(line + i, delayed);
        store(sum + i, in);
    }
    return i;
}

// Each sample of `out` from `from` on the sum of the rows' samples there, added in the rows'
// order, V's width at a time while a whole V fits; gives where it stopped.
template<class V, std::size_t N>
[[gnu::always_inline]] inline std::size_t sumRows(float* out, const std::array<float*, N>& rows, std::size_t from,
    std::size_t count)
{
    constexpr std::size_t width = sizeof(V) / sizeof(float);
    std::size_t i = from;
    for (; i + width <= count; i += width) {
        V sum {};
#pragma GCC unroll 8
        for (std::size_t r = 0; r < N; ++r)
            sum += load<V>(rows[r] + i);
        store(out + i, sum);
    }
    return i;
}

[[gnu::target("avx2"), gnu::flatten]] std::size_t allPassEight(float* line, float* sum, std::size_t count)
{
    return allPassRun<EightFloats>(line, sum, 0, count);
}

[[gnu::target("avx2"), gnu::flatten]] std::size_t sumRowsEight(float* out, const std::array<float*, 8>& rows,
    std::size_t count)
{
    return sumRows<EightFloats>(out, rows, 0, count);
}

// Both sides feed both halls a little, so a hard-panned note still fills the room.
template<typename Samples>
void feed(Samples inL, Samples inR, Samples& feedL, Samples& feedR)
{
    Samples mono = (inL + inR) * 0.5f;
    feedL = (0.7f * inL + 0.3f * mono) * inputGain;
    feedR = (0.7f * inR + 0.3f * mono) * inputGain;
}

// `each(i)` over every whole group of four of `count` samples, then `one(i)` over the rest.
template<typename Each, typename One>
void inFours(std::size_t count, Each each, One one)
{
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        each(i);
    for (; i < count; ++i)
        one(i);
}

std::size_t scaled(int delay, double sampleRate)
{
    return std::size_t(std::max(1.0, std::round(delay * sampleRate / 44100.0)));
}

// Calls `run(line + from, offset, count)` for the `frames` samples of a ring from `at` on, in the
// one or two pieces that lie end to end in memory; `offset` is the first sample's place in the block.
template<typename Run>
void overRing(std::vector<float>& line, std::size_t at, std::size_t frames, Run run)
{
    std::size_t first = std::min(frames, line.size() - at);
    run(line.data() + at, std::size_t(0), first);
    if (first < frames)
        run(line.data(), first, frames - first);
}

std::size_t advanced(std::size_t at, std::size_t frames, std::size_t size)
{
    at += frames;
    return at >= size ? at - size : at;
}

}

Reverb::Reverb(double sampleRate, double wet)
    : m_wet(wet)
    , m_preDelayLeft(scaled(int(preDelaySeconds * 44100), sampleRate), 0)
    , m_preDelayRight(m_preDelayLeft.size(), 0)
{
    m_block = m_preDelayLeft.size();
    for (std::size_t i = 0; i < combDelays.size(); ++i) {
        m_left.combs[i].line.assign(scaled(combDelays[i], sampleRate), 0);
        m_right.combs[i].line.assign(scaled(combDelays[i] + stereoSpread, sampleRate), 0);
        m_block = std::min({ m_block, m_left.combs[i].line.size(), m_right.combs[i].line.size() });
    }
    for (std::size_t i = 0; i < allPassDelays.size(); ++i) {
        m_left.allPasses[i].line.assign(scaled(allPassDelays[i], sampleRate), 0);
        m_right.allPasses[i].line.assign(scaled(allPassDelays[i] + stereoSpread, sampleRate), 0);
    }
    for (std::vector<float>* scratch : { &m_inLeft, &m_inRight, &m_feedLeft, &m_feedRight, &m_outLeft, &m_outRight })
        scratch->assign(m_block, 0);
    m_combOut.assign(combsPerSide * m_block, 0);
}

void Reverb::damp(Side& side, float* const* samples, const float* input, std::size_t frames)
{
    std::array<float, combsPerSide> held;
    for (std::size_t c = 0; c < combsPerSide; ++c)
        held[c] = side.combs[c].store;
    if (CpuFeatures::hasAvx2()) {
        dampEight(held.data(), samples, input, frames);
    } else {
        for (std::size_t first = 0; first < combsPerSide; first += lanes)
            dampCombs<Floats, lanes>(held.data() + first, samples + first, input, frames);
    }
    for (std::size_t c = 0; c < combsPerSide; ++c)
        side.combs[c].store = held[c];
}

void Reverb::tail(Side& side, const float* input, float* out, std::size_t frames)
{
    // Each comb's samples of the block, damped in place: in its line where they lie end to end
    // there, else copied out and back.
    std::array<float*, combsPerSide> combOut;
    std::array<bool, combsPerSide> inLine;
    for (std::size_t c = 0; c < combsPerSide; ++c) {
        Comb& comb = side.combs[c];
        inLine[c] = comb.at + frames <= comb.line.size();
        if (inLine[c]) {
            combOut[c] = comb.line.data() + comb.at;
            continue;
        }
        combOut[c] = m_combOut.data() + c * m_block;
        overRing(comb.line, comb.at, frames, [&](const float* line, std::size_t offset, std::size_t count) {
            std::copy(line, line + count, combOut[c] + offset);
        });
    }
    // The combs' sum, each sample's in comb order from +0.
    const bool wide = CpuFeatures::hasAvx2();
    std::size_t summed = sumRows<Floats>(out, combOut, wide ? sumRowsEight(out, combOut, frames) : 0, frames);
    for (; summed < frames; ++summed) {
        out[summed] = 0;
        for (const float* row : combOut)
            out[summed] += row[summed];
    }
    damp(side, combOut.data(), input, frames);
    for (std::size_t c = 0; c < combsPerSide; ++c) {
        Comb& comb = side.combs[c];
        if (!inLine[c]) {
            overRing(comb.line, comb.at, frames, [&](float* line, std::size_t offset, std::size_t count) {
                std::copy(combOut[c] + offset, combOut[c] + offset + count, line);
            });
        }
        comb.at = advanced(comb.at, frames, comb.line.size());
    }
    // An all-pass shorter than the block goes through it in pieces no longer than its line.
    for (AllPass& pass : side.allPasses) {
        for (std::size_t done = 0; done < frames;) {
            const std::size_t piece = std::min(frames - done, pass.line.size());
            overRing(pass.line, pass.at, piece, [&](float* line, std::size_t offset, std::size_t count) {
                float* sum = out + done + offset;
                std::size_t i = allPassRun<Floats>(line, sum, wide ? allPassEight(line, sum, count) : 0, count);
                for (; i < count; ++i)
                    allPass(line[i], sum[i]);
            });
            pass.at = advanced(pass.at, piece, pass.line.size());
            done += piece;
        }
    }
}

void Reverb::processBlock(float* left, float* right, std::size_t frames)
{
    float* inL = m_inLeft.data();
    float* inR = m_inRight.data();
    overRing(m_preDelayLeft, m_preAt, frames, [&](float* line, std::size_t offset, std::size_t count) {
        std::copy(line, line + count, inL + offset);
        std::copy(left + offset, left + offset + count, line);
    });
    overRing(m_preDelayRight, m_preAt, frames, [&](float* line, std::size_t offset, std::size_t count) {
        std::copy(line, line + count, inR + offset);
        std::copy(right + offset, right + offset + count, line);
    });
    m_preAt = advanced(m_preAt, frames, m_preDelayLeft.size());
    float* feedL = m_feedLeft.data();
    float* feedR = m_feedRight.data();
    inFours(
        frames,
        [&](std::size_t i) {
            Floats l, r;
            feed(load(inL + i), load(inR + i), l, r);
            store(feedL + i, l);
            store(feedR + i, r);
        },
        [&](std::size_t i) { feed(inL[i], inR[i], feedL[i], feedR[i]); });
    const float* outL = m_outLeft.data();
    const float* outR = m_outRight.data();
    tail(m_left, feedL, m_outLeft.data(), frames);
    tail(m_right, feedR, m_outRight.data(), frames);
    const float wet = float(m_wet);
    const float dry = float(1 - m_wet);
    inFours(
        frames,
        [&](std::size_t i) {
            store(left + i, dry * load(left + i) + wet * load(outL + i));
            store(right + i, dry * load(right + i) + wet * load(outR + i));
        },
        [&](std::size_t i) {
            left[i] = dry * left[i] + wet * outL[i];
            right[i] = dry * right[i] + wet * outR[i];
        });
}

void Reverb::process(float* left, float* right, int frames)
{
    for (std::size_t done = 0, total = std::size_t(std::max(frames, 0)); done < total;) {
        std::size_t block = std::min(m_block, total - done);
        processBlock(left + done, right + done, block);
        done += block;
    }
}

}
