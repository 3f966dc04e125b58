#include "core/HalfWorld/PostEffect/PostFXKeptTerms.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace dioravel::PostFX {

using namespace ShaderMath;

namespace {

// Wider vectors where the processor has them; the same operations in the same order either way.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void sumRing(const float* const* tap, const float* weight, float* __restrict glow, int width)
{
    const float* __restrict t0 = tap[0];
    const float* __restrict t1 = tap[1];
    const float* __restrict t2 = tap[2];
    const float* __restrict t3 = tap[3];
    const float* __restrict t4 = tap[4];
    const float* __restrict t5 = tap[5];
    const float* __restrict t6 = tap[6];
    const float* __restrict t7 = tap[7];
    const float* __restrict t8 = tap[8];
    const float* __restrict t9 = tap[9];
    const float* __restrict t10 = tap[10];
    const float* __restrict t11 = tap[11];
    const float* __restrict t12 = tap[12];
    const float* __restrict t13 = tap[13];
    const float* __restrict t14 = tap[14];
    const float* __restrict t15 = tap[15];
    const float inner = weight[0], outer = weight[8];
    for (int x = 0; x < width; ++x) {
        float sum = 0;
        sum += t0[x] * inner;
        sum += t1[x] * inner;
        sum += t2[x] * inner;
        sum += t3[x] * inner;
        sum += t4[x] * inner;
        sum += t5[x] * inner;
        sum += t6[x] * inner;
        sum += t7[x] * inner;
        sum += t8[x] * outer;
        sum += t9[x] * outer;
        sum += t10[x] * outer;
        sum += t11[x] * outer;
        sum += t12[x] * outer;
        sum += t13[x] * outer;
        sum += t14[x] * outer;
        sum += t15[x] * outer;
        glow[x] = sum;
    }
}

// A row of one colour plane dy rows up from `row`, clamped to the art, from column 0.
[[gnu::always_inline]] inline const std::uint8_t* planeRow(const FrameState& frame, int k, int row, int dy)
{
    int r = std::clamp(row - dy, 0, frame.height - 1);
    return frame.planes[std::size_t(k)].data() + std::size_t(r) * std::size_t(frame.stride) + pad;
}

// Colour sums of 13 samples: the pixel itself 13 times inside the sharp band. The samples' offsets
// are the row's, made with the look.
[[gnu::always_inline]] inline void blurSums(const FrameState& frame, RowScratch& scratch, int row, int low, int n)
{
    const auto& dxs = frame.spiralDx[std::size_t(row)];
    const auto& dys = frame.spiralDy[std::size_t(row)];
    for (int k = 0; k < 3; ++k) {
        int* sum = scratch.sum[std::size_t(k)].data();
        const std::uint8_t* own = planeRow(frame, k, row, 0) + low;
        if (frame.blurred[std::size_t(row)]) {
            for (int x = 0; x < n; ++x)
                sum[x] = own[x];
            for (int i = 0; i < spiralSamples; ++i) {
                const std::uint8_t* from = planeRow(frame, k, row, dys[std::size_t(i)]) + low + dxs[std::size_t(i)];
                for (int x = 0; x < n; ++x)
                    sum[x] += from[x];
            }
        } else {
            for (int x = 0; x < n; ++x)
                sum[x] = own[x] * 13;
        }
    }
}

// Bloom: the sixteen ring samples of each channel summed in one pass, in ring order; a ring row
// with nothing above the threshold reads a row of zeros.
[[gnu::always_inline]] inline void bloom(const FrameState& frame, const Ring& ring, RowScratch& scratch, int row, int low, int n)
{
    const int height = frame.height;
    // Where each sample's row starts in a plane, or -1 for a row with nothing above the threshold:
    // the same for every channel.
    std::ptrdiff_t at[ringSamples];
    for (int i = 0; i < ringSamples; ++i) {
        int r = std::clamp(row - ring.dy[i], 0, height - 1);
        at[i] = frame.rowBlooms[std::size_t(r)] ? std::ptrdiff_t(r) * frame.stride : -1;
    }
    for (int k = 0; k < 3; ++k) {
        const float* tap[ringSamples];
        const float* plane = frame.excess[std::size_t(k)].data();
        for (int i = 0; i < ringSamples; ++i)
            tap[i] = (at[i] >= 0 ? plane + at[i] : frame.noExcess.data()) + pad + low + ring.dx[i];
        sumRing(tap, ring.weight, scratch.glow[std::size_t(k)].data(), n);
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
// vectorised.
[[gnu::always_inline]] inline void fold(FrameState& frame, const ShaderInputs& in, RowScratch& scratch, int row, float v, int low, int n)
{
    const int width = frame.width;
    const float glowScale = in.fx[0] / 12.8f;
    KeptRow kept = frame.keptRow(row, low);
    const float hazeAt = in.haze[3] * smoothstep(0.55f, 1, v);
    const float vignette = in.grade[3];
    const float falloff = in.extra[2], side = in.extra[3];
    const float* __restrict vignetteRow = frame.vignette.data() + std::size_t(row) * std::size_t(width) + low;
    float* __restrict darken = scratch.darken.data();
    float* __restrict own = scratch.emissive.data();
    float* __restrict scale = kept.scale;
    float* __restrict clearDark = kept.clearDark;
    for (int x = 0; x < n; ++x) {
        darken[x] = 1 - vignette * vignetteRow[x];
        clearDark[x] = (1 - hazeAt) * darken[x];
        own[x] = own[x] * 0.85f;
        float u = (float(low + x) + 0.5f) / float(width);
        scale[x] = sunFalloff(u, v, falloff, side) * (1 - own[x]) * clearDark[x];
    }
    for (int k = 0; k < 3; ++k) {
        const std::uint8_t* __restrict base = planeRow(frame, k, row, 0) + low;
        const float* __restrict glow = scratch.glow[std::size_t(k)].data();
        const int* __restrict sum = scratch.sum[std::size_t(k)].data();
        float* __restrict added = kept.added[k];
        float* __restrict graded = kept.graded[k];
        const float hazeColour = in.haze[std::size_t(k)] * hazeAt;
        for (int x = 0; x < n; ++x)
            added[x] = (float(base[x]) / 255.0f * 1.05f * own[x] + glow[x] * glowScale) * clearDark[x] + hazeColour * darken[x];
        for (int x = 0; x < n; ++x)
            graded[x] = frame.grade[std::size_t(sum[x])];
    }
}

// Wider vectors where the processor has them, for the sums, the grade's look-up and the folding;
// the same operations in the same order either way. File-local, as clang 14 wants clones.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void keepTermsCloned(FrameState& frame, const ShaderInputs& in,
    const Ring& ring, RowScratch& scratch, int row, int low, int n)
{
    const float v = (float(frame.height - 1 - row) + 0.5f) / float(frame.height);
    blurSums(frame, scratch, row, low, n);
    bloom(frame, ring, scratch, row, low, n);
    emissive(frame, ring, scratch, row, low, n, in.grade[0] <= 0.9f);
    fold(frame, in, scratch, row, v, low, n);
}

}

Ring::Ring()
{
    for (int i = 0; i < ringSamples; ++i)
        ringOffset(i, dx[i], dy[i], weight[i]);
}

void keepTerms(FrameState& frame, const ShaderInputs& in, const Ring& ring, RowScratch& scratch, int row, int low, int n)
{
    keepTermsCloned(frame, in, ring, scratch, row, low, n);
}

}
