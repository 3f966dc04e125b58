#include "platform/audio/Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

Floats load(const float* from)
{
    Floats v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void store(float* to, Floats v) { std::memcpy(to, &v, sizeof v); }

Floats flushed(Floats x)
{
    Bits bits = reinterpret_cast<Bits>(x);
    Floats magnitude = reinterpret_cast<Floats>(bits & 0x7fffffff);
    return reinterpret_cast<Floats>(bits & ~(magnitude < flushBelow));
}

// Rows into columns: four vectors of four samples of four combs become four vectors of one
// sample of the four combs, and back again.
void transpose(std::array<Floats, lanes>& v)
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

// One sample (or four) through an all-pass: `line` holds the delayed sample and takes the new one,
// `sum` holds the input and takes the output.
template<typename Samples>
void allPass(Samples& line, Samples& sum)
{
    Samples delayed = line;
    line = flushed(sum + delayed * allPassGain);
    sum = delayed - sum * allPassGain;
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
        m_block = std::min({ m_block, m_left.allPasses[i].line.size(), m_right.allPasses[i].line.size() });
    }
    for (std::vector<float>* scratch : { &m_inLeft, &m_inRight, &m_feedLeft, &m_feedRight, &m_outLeft, &m_outRight })
        scratch->assign(m_block, 0);
    m_combOut.assign(combsPerSide * m_block, 0);
}

// Four combs' damping side by side, one comb a lane: each one-pole filter must go sample by
// sample, so the four samples of a group are turned into four samples of each comb and back.
void Reverb::damp(Comb* combs, float* const* samples, const float* input, std::size_t frames)
{
    Floats held { combs[0].store, combs[1].store, combs[2].store, combs[3].store };
    auto step = [&](Floats& v, float in) {
        held = flushed(v * (1 - damping) + held * damping);
        v = in + held * feedback;
    };
    inFours(
        frames,
        [&](std::size_t i) {
            std::array<Floats, lanes> v { load(samples[0] + i), load(samples[1] + i), load(samples[2] + i), load(samples[3] + i) };
            transpose(v);
            step(v[0], input[i]);
            step(v[1], input[i + 1]);
            step(v[2], input[i + 2]);
            step(v[3], input[i + 3]);
            transpose(v);
            store(samples[0] + i, v[0]);
            store(samples[1] + i, v[1]);
            store(samples[2] + i, v[2]);
            store(samples[3] + i, v[3]);
        },
        [&](std::size_t i) {
            Floats v { samples[0][i], samples[1][i], samples[2][i], samples[3][i] };
            step(v, input[i]);
            for (std::size_t c = 0; c < lanes; ++c)
                samples[c][i] = v[c];
        });
    for (std::size_t c = 0; c < lanes; ++c)
        combs[c].store = held[c];
}

void Reverb::tail(Side& side, const float* input, float* out, std::size_t frames)
{
    std::fill(out, out + frames, 0.0f);
    std::array<float*, combsPerSide> combOut;
    for (std::size_t c = 0; c < combsPerSide; ++c) {
        Comb& comb = side.combs[c];
        combOut[c] = m_combOut.data() + c * m_block;
        overRing(comb.line, comb.at, frames, [&](const float* line, std::size_t offset, std::size_t count) {
            std::copy(line, line + count, combOut[c] + offset);
        });
        float* from = combOut[c];
        inFours(
            frames, [&](std::size_t i) { store(out + i, load(out + i) + load(from + i)); },
            [&](std::size_t i) { out[i] += from[i]; });
    }
    for (std::size_t first = 0; first < combsPerSide; first += lanes)
        damp(side.combs.data() + first, combOut.data() + first, input, frames);
    for (std::size_t c = 0; c < combsPerSide; ++c) {
        Comb& comb = side.combs[c];
        overRing(comb.line, comb.at, frames, [&](float* line, std::size_t offset, std::size_t count) {
            std::copy(combOut[c] + offset, combOut[c] + offset + count, line);
        });
        comb.at = advanced(comb.at, frames, comb.line.size());
    }
    for (AllPass& pass : side.allPasses) {
        overRing(pass.line, pass.at, frames, [&](float* line, std::size_t offset, std::size_t count) {
            float* sum = out + offset;
            inFours(
                count,
                [&](std::size_t i) {
                    Floats delayed = load(line + i), in = load(sum + i);
                    allPass(delayed, in);
                    store(line + i, delayed);
                    store(sum + i, in);
                },
                [&](std::size_t i) { allPass(line[i], sum[i]); });
        });
        pass.at = advanced(pass.at, frames, pass.line.size());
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
