#include "core/HalfWorld/PostEffect/PostFXKeptTerms.h"

#include "core/HalfWorld/PostEffect/PostFXVignette.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dioravel::PostFX {

using namespace ShaderMath;

namespace {

// Loops run over whole blocks of this many columns, in vectors with no scalar remainder.
constexpr int block = staleBlock;

// A row of one colour plane dy rows up from `row`, clamped to the art, from column 0.
[[gnu::always_inline]] inline const std::uint8_t* planeRow(const FrameState& frame, int k, int row, int dy)
{
    int r = std::clamp(row - dy, 0, frame.height - 1);
    return frame.planes[std::size_t(k)].data() + std::size_t(r) * std::size_t(frame.stride) + pad;
}

// Where a row's kept terms read, found once for all the row's runs: the colour planes and what
// they give to bloom, and the offsets in them from column 0 of the row itself and of each blur
// and bloom sample, the same for every channel (a bloom sample's row that gives none reads the
// row of zeros after the last).
struct RowTaps {
    bool blurred;
    const std::uint8_t* plane[3];
    const float* excess[3];
    std::ptrdiff_t own;
    std::ptrdiff_t spiral[spiralSamples];
    std::ptrdiff_t ring[ringSamples];

    [[gnu::always_inline]] RowTaps(const FrameState& frame, const Ring& rings, int row)
    {
        blurred = frame.blurred[std::size_t(row)];
        for (int k = 0; k < 3; ++k) {
            plane[k] = frame.planes[std::size_t(k)].data();
            excess[k] = frame.excess[std::size_t(k)].data();
        }
        auto at = [&frame, row](int dy) { return std::ptrdiff_t(std::clamp(row - dy, 0, frame.height - 1)) * frame.stride + pad; };
        own = at(0);
        const auto& dxs = frame.spiralDx[std::size_t(row)];
        const auto& dys = frame.spiralDy[std::size_t(row)];
        for (int i = 0; blurred && i < spiralSamples; ++i)
            spiral[i] = at(dys[std::size_t(i)]) + dxs[std::size_t(i)];
        for (int i = 0; i < ringSamples; ++i) {
            const int r = std::clamp(row - rings.dy[i], 0, frame.height - 1);
            ring[i] = std::ptrdiff_t(frame.rowBlooms[std::size_t(r)] ? r : frame.height) * frame.stride + pad + rings.dx[i];
        }
    }
};

// A block of columns: of a colour plane, of sums of its bytes (13 of them at most fit) and of
// values. Written in vectors, as the loop vectoriser would widen bytes to a vector of 32 and leave
// most runs to its scalar remainder, and would call a loop for each channel's bloom.
using Bytes = std::uint8_t __attribute__((vector_size(block)));
using Shorts = std::uint16_t __attribute__((vector_size(block * 2)));
using Ints = std::int32_t __attribute__((vector_size(block * 4)));
using Floats = float __attribute__((vector_size(block * 4)));

// Through references: a vector passed by value would take a different calling convention in each
// clone.
template<class Vector, class T>
[[gnu::always_inline]] inline void load(Vector& vector, const T* at)
{
    std::memcpy(&vector, at, sizeof vector);
}

template<class T, class Vector>
[[gnu::always_inline]] inline void store(T* at, const Vector& vector)
{
    std::memcpy(at, &vector, sizeof vector);
}

// Colour sums of 13 samples: the pixel itself 13 times inside the sharp band. The samples' offsets
// are the row's, made with the look.
[[gnu::always_inline]] inline void blurSums(const RowTaps& taps, RowScratch& scratch, int low, int n)
{
    for (int k = 0; k < 3; ++k) {
        int* sum = scratch.sum[std::size_t(k)].data();
        const std::uint8_t* plane = taps.plane[k];
        const std::uint8_t* own = plane + taps.own + low;
        for (int x = 0; x < n; x += block) {
            Bytes bytes;
            load(bytes, own + x);
            Shorts total = __builtin_convertvector(bytes, Shorts);
            if (taps.blurred) {
#pragma GCC unroll 12
                for (int i = 0; i < spiralSamples; ++i) {
                    load(bytes, plane + taps.spiral[i] + low + x);
                    total += __builtin_convertvector(bytes, Shorts);
                }
            } else {
                total *= 13;
            }
            const Ints wide = __builtin_convertvector(total, Ints);
            store(sum + x, wide);
        }
    }
}

// Bloom: the sixteen ring samples of each channel summed in ring order, the inner ring's as they
// are, since they weigh 1.
[[gnu::always_inline]] inline void bloom(const RowTaps& taps, RowScratch& scratch, int low, int n)
{
    static_assert(innerRingWeight == 1);
    for (int k = 0; k < 3; ++k) {
        float* glow = scratch.glow[std::size_t(k)].data();
        const float* excess = taps.excess[k];
        for (int x = low; x < low + n; x += block) {
            Floats sum {}, sample;
#pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                load(sample, excess + taps.ring[i] + x);
                sum += sample;
            }
#pragma GCC unroll 8
            for (int i = 8; i < ringSamples; ++i) {
                load(sample, excess + taps.ring[i] + x);
                sum += sample * outerRingWeight;
            }
            store(glow + x - low, sum);
        }
    }
}

// Lights that are brighter than their ring keep their colour through a dark grade.
[[gnu::always_inline]] inline void emissive(const FrameState& frame, const Ring& ring, RowScratch& scratch, int row, int low, int n, bool on)
{
    float* emissive = scratch.emissive.data();
    std::fill_n(emissive, n, 0.0f);
    const int* sr = scratch.sum[0].data();
    const int* sg = scratch.sum[1].data();
    const int* sb = scratch.sum[2].data();
    const std::uint8_t* br = planeRow(frame, 0, row, 0) + low;
    const std::uint8_t* bg = planeRow(frame, 1, row, 0) + low;
    const std::uint8_t* bb = planeRow(frame, 2, row, 0) + low;
    constexpr float unit = 1.0f / 255;
    for (int x = 0; on && x < n; ++x) {
        float chroma = float(std::max({ br[x], bg[x], bb[x] }) - std::min({ br[x], bg[x], bb[x] })) * unit;
        float l0 = lum(float(sr[x]) / blurSum, float(sg[x]) / blurSum, float(sb[x]) / blurSum);
        if (chroma <= 0.18f || l0 <= 0.7f)
            continue;
        float ringL = 0;
        for (int i = 0; i < 8; ++i) {
            int at = low + x + ring.dx[i];
            ringL += lum(planeRow(frame, 0, row, ring.dy[i])[at] * unit, planeRow(frame, 1, row, ring.dy[i])[at] * unit,
                planeRow(frame, 2, row, ring.dy[i])[at] * unit);
        }
        emissive[x] = smoothstep(0.7f, 0.9f, l0) * smoothstep(0.18f, 0.4f, chroma)
            * smoothstep(0.05f, 0.16f, lum(br[x] * unit, bg[x] * unit, bb[x] * unit) - ringL / 8);
    }
}

// The haze and vignette folded in, as Finish takes them; loops of one job each, so that they are
// vectorised. Without `sums`, the row is sharp and its grade is read by the pixel's own bytes; without
// `lightsOn`, no light keeps its own colour, which adds nothing.
[[gnu::always_inline]] inline void fold(FrameState& frame, const ShaderInputs& in, const RowTaps& taps, RowScratch& scratch, int row, float v,
    int low, int n, bool keep, bool sums, bool lightsOn)
{
    const int width = frame.width;
    const float glowScale = in.fx[0] / 12.8f;
    KeptRow kept = keep ? frame.keptRow(row, low) : scratch.keptRow(low);
    const float hazeAt = in.haze[3] * smoothstep(0.55f, 1, v);
    const float vignette = in.grade[3];
    const float falloff = in.extra[2], side = in.extra[3];
    vignetteRow(width, float(width) / float(frame.height), v, low, n, scratch.vignette.data() + low, frame.vignetteClear[std::size_t(row)]);
    const float* __restrict vignetteAmounts = scratch.vignette.data() + low;
    const float* __restrict grade = frame.grade.data();
    float* __restrict darken = scratch.darken.data();
    float* __restrict own = scratch.emissive.data();
    float* __restrict scale = kept.scale;
    float* __restrict clearDark = scratch.clearDark.data();
    for (int x = 0; x < n; ++x) {
        darken[x] = 1 - vignette * vignetteAmounts[x];
        clearDark[x] = (1 - hazeAt) * darken[x];
        own[x] = own[x] * 0.85f;
        float u = (float(low + x) + 0.5f) / float(width);
        scale[x] = sunFalloff(u, v, falloff, side) * (1 - own[x]) * clearDark[x];
    }
    for (int k = 0; k < 3; ++k) {
        const std::uint8_t* __restrict base = taps.plane[k] + taps.own + low;
        const float* __restrict glow = scratch.glow[std::size_t(k)].data();
        const int* __restrict sum = scratch.sum[std::size_t(k)].data();
        float* __restrict added = kept.added[k];
        float* __restrict graded = kept.graded[k];
        const float hazeColour = in.haze[std::size_t(k)] * hazeAt;
        for (int x = 0; x < n; x += block) {
            Floats glowAt, clear, dark;
            load(glowAt, glow + x);
            load(clear, clearDark + x);
            load(dark, darken + x);
            Floats sum = glowAt * glowScale;
            // A light's own colour is level x 1.05 x its share, and the share is 0 but for lights.
            if (lightsOn) {
                Bytes bytes;
                load(bytes, base + x);
                const Floats level = __builtin_convertvector(__builtin_convertvector(__builtin_convertvector(bytes, Shorts), Ints), Floats);
                Floats ownShare;
                load(ownShare, own + x);
                sum = level / 255.0f * 1.05f * ownShare + sum;
            }
            sum = sum * clear + hazeColour * dark;
            store(added + x, sum);
        }
        // A look-up a column: no vector set gathers faster.
        if (sums)
            for (int from = 0; from < n; from += block)
#pragma GCC unroll 8
                for (int x = from; x < from + block; ++x)
                    graded[x] = grade[sum[x]];
        else
            for (int from = 0; from < n; from += block)
#pragma GCC unroll 8
                for (int x = from; x < from + block; ++x)
                    graded[x] = frame.sharpGrade[base[x]];
    }
}

// Wider vectors where the processor has them, for the sums, the grade's look-up and the folding;
// the same operations in the same order either way. File-local, as clang 14 wants clones.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void keepTermsCloned(FrameState& frame, const ShaderInputs& in,
    const Ring& ring, RowScratch& scratch, int row, bool keep)
{
    const float v = (float(frame.height - 1 - row) + 0.5f) / float(frame.height);
    const RowTaps taps(frame, ring, row);
    const bool lightsOn = in.grade[0] <= 0.9f;
    for (const ColumnRun& run : scratch.runs) {
        // Whole blocks: the kept rows run on to a whole block past the width.
        const int low = run.low & -block;
        const int n = ((run.high + block - 1) & -block) - low;
        // The sums give the grade of blurred rows and the light mask; a sharp row's grade is its
        // own bytes', 13 times.
        const bool sums = taps.blurred || lightsOn;
        if (sums)
            blurSums(taps, scratch, low, n);
        bloom(taps, scratch, low, n);
        emissive(frame, ring, scratch, row, low, n, lightsOn);
        fold(frame, in, taps, scratch, row, v, low, n, keep, sums, lightsOn);
    }
}

}

Ring::Ring()
{
    for (int i = 0; i < ringSamples; ++i) {
        float weight;
        ringOffset(i, dx[i], dy[i], weight);
    }
}

void keepTerms(FrameState& frame, const ShaderInputs& in, const Ring& ring, RowScratch& scratch, int row, bool keep)
{
    keepTermsCloned(frame, in, ring, scratch, row, keep);
}

}
