#include "core/HalfWorld/PostEffect/PostFXFrameState.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "platform/stage/Damage.h"

#include <cmath>
#include <cstring>

namespace dioravel::PostFX {

using namespace ShaderMath;

void FrameState::resize(int w, int h)
{
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    keptStride = (w + staleBlock - 1) & -staleBlock;
    stride = keptStride + 2 * pad;
    // The ring's samples by row: for each row offset, the columns from the leftmost to the
    // rightmost sample on it, of the whole ring and of the inner one.
    for (auto* spans : { &bloomSpans, &innerSpans }) {
        spans->clear();
        const int samples = spans == &bloomSpans ? ShaderMath::ringSamples : 8;
        for (int i = 0; i < samples; ++i) {
            int dx, dy;
            float weight;
            ringOffset(i, dx, dy, weight);
            auto same = std::find_if(spans->begin(), spans->end(), [dy](const TapSpan& span) { return span.dy == dy; });
            if (same == spans->end())
                spans->push_back({ dy, dx, dx });
            else
                *same = { dy, std::min(same->lowDx, dx), std::max(same->highDx, dx) };
        }
    }
    auto pixels = std::size_t(w) * std::size_t(h);
    auto kept = std::size_t(keptStride) * std::size_t(h);
    previous.resize((pixels + staleBlock) * 4);
    previousInputs.reset();
    termsMadeFor.reset();
    stale.reset(w, h);
    unkept.reset(w, h);
    regions.reset(w, h);
    sourceChanges.reset(w, h);
    shown.reset((w + Damage::tileSide - 1) / Damage::tileSide, h);
    for (int k = 0; k < 3; ++k) {
        planes[std::size_t(k)].assign(std::size_t(stride) * std::size_t(h), 0);
        excess[std::size_t(k)].assign(std::size_t(stride) * std::size_t(h + 1), 0.0f);
        graded[std::size_t(k)].resize(kept);
        added[std::size_t(k)].resize(kept);
    }
    scale.resize(kept);
    rowBlooms.resize(std::size_t(h));
    shaftSin.resize(std::size_t(keptStride));
    shaftCos.resize(std::size_t(keptStride));
    vignetteClear.resize(std::size_t(h));
    for (int row = 0; row < h; ++row)
        vignetteClear[std::size_t(row)] = PostFX::vignetteClear(w, float(w) / float(h), (float(h - 1 - row) + 0.5f) / float(h));
    shaftRowSin.resize(std::size_t(h));
    shaftRowCos.resize(std::size_t(h));
}

namespace {

// What n channel bytes give to bloom. Wider vectors where the processor has them; file-local, as
// clang 14 wants clones.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void spillRow(const std::uint8_t* __restrict plane, int n, float bloomThreshold,
    float* __restrict spill)
{
    for (int x = 0; x < n; ++x)
        spill[x] = std::max(float(plane[x]) / 255.0f - bloomThreshold, 0.0f);
}

}

void FrameState::copyColumns(int row, const std::uint8_t* art, int low, int high, float bloomThreshold, bool bloomChanged)
{
    std::size_t at = std::size_t(row) * std::size_t(stride);
    std::uint8_t* r = planes[0].data() + at + pad;
    std::uint8_t* g = planes[1].data() + at + pad;
    std::uint8_t* b = planes[2].data() + at + pad;
    for (int x = low; x < high; ++x) {
        r[x] = art[x * 4];
        g[x] = art[x * 4 + 1];
        b[x] = art[x * 4 + 2];
    }
    int from = low, to = high;
    for (int k = 0; k < 3; ++k) {
        std::uint8_t* plane = planes[std::size_t(k)].data() + at + pad;
        if (low == 0) {
            std::fill(plane - pad, plane, plane[0]);
            from = -pad;
        }
        if (high == width) {
            std::fill(plane + width, plane + width + pad, plane[width - 1]);
            to = width + pad;
        }
    }
    for (int k = 0; bloomChanged && k < 3; ++k)
        spillRow(planes[std::size_t(k)].data() + at + pad + from, to - from, bloomThreshold,
            excess[std::size_t(k)].data() + at + pad + from);
}

void FrameState::markStale(int row, int low, int high, bool blooms)
{
    // Whole blocks of the widest vectors, so that the loops over them run in whole vectors.
    auto mark = [this](int r, int from, int to) { stale.mark(r, from & -staleBlock, (to + staleBlock - 1) & -staleBlock); };
    // Away from the edges, where samples are clamped, a sample is read by the pixels it is
    // sampled for: on each row, those between its leftmost and rightmost sample.
    const bool nearEdge = row < reach || row >= height - reach || low < reach || high > width - reach;
    // A pixel's own terms read it; the sharp band's blur is the pixel alone.
    mark(row, low, high);
    // Rows with none blurred within reach are read by no blur but their own.
    const int lastReader = blurredNear[std::size_t(row)] ? std::min(height - 1, row + reach) : -1;
    for (int r = std::max(0, row - reach); r <= lastReader; ++r) {
        if (!blurred[std::size_t(r)])
            continue;
        if (nearEdge) {
            mark(r, low - reach, high + reach);
            continue;
        }
        const SampleSpan& span = blurSpans[std::size_t(r)][std::size_t(r - row + reach)];
        if (span.lowDx <= span.highDx)
            mark(r, low - span.highDx, high - span.lowDx);
    }
    // Pixels whose bloom did not change add nothing new to their neighbours' bloom, and only
    // lamps that keep their colour read the inner ring for their light mask.
    if (!blooms && !lightsKeepColour)
        return;
    if (nearEdge) {
        const int by = blooms ? reach : innerReach;
        for (int r = row - by; r <= row + by; ++r)
            mark(r, low - by, high + by);
        return;
    }
    for (const TapSpan& span : blooms ? bloomSpans : innerSpans)
        mark(row + span.dy, low - span.highDx, high - span.lowDx);
}

namespace {

// Clang 14 names the dispatcher of target clones apart from the function, so that a call from another
// file finds nothing: the clones are file-local and a plain member calls them.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void timeTermsCloned(const FrameState& state, const ShaderInputs& in,
    int row, int low, int high, float* __restrict lifted, float* __restrict fogAmount, float* __restrict shine)
{
    const int py = state.height - 1 - row;
    const float v = (float(py) + 0.5f) / float(state.height);
    const float wy = float(py) + in.cam[1];
    const float dapple = in.fx[2], fog = in.extra[1];
    // The dapple's brightness factor, (1 + e) ^ gamma by its binomial series: |e| is at
    // most the dapple strength, so the terms past the fifth are far below a level.
    state.dappleWide.row(wy, low, high, 0.65f, lifted, false);
    state.dappleFine.row(wy, low, high, 0.35f, lifted, true);
    const auto& lift = state.liftSeries;
    const float twiceDapple = 2 * dapple;
    for (int x = low; x < high; ++x) {
        float e = (lifted[x] - 0.5f) * twiceDapple;
        lifted[x] = 1 + e * (lift[0] + e * (lift[1] + e * (lift[2] + e * (lift[3] + e * lift[4]))));
    }

    if (fogAmount) {
        state.fogWide.row(wy, low, high, 0.6f, fogAmount, false);
        state.fogFine.row(wy, low, high, 0.4f, fogAmount, true);
        float rowFog = 0.55f + 0.45f * (1 - v);
        for (int x = low; x < high; ++x)
            fogAmount[x] = std::clamp(fog * smoothstep(0.3f, 0.75f, fogAmount[x]) * rowFog, 0.0f, 0.85f);
    }
    if (shine) {
        const float rowSin = state.shaftRowSin[std::size_t(row)];
        const float rowCos = state.shaftRowCos[std::size_t(row)];
        const float shaftRow = in.shafts[3] * (0.4f + 0.6f * v);
        const float* __restrict columnSin = state.shaftSin.data();
        const float* __restrict columnCos = state.shaftCos.data();
        for (int x = low; x < high; ++x) {
            float sh = (columnSin[x] * rowCos + columnCos[x] * rowSin) * 0.5f + 0.5f;
            shine[x] = sh * sh * sh * sh * sh * shaftRow;
        }
        // The band noise changes cell about every hundred columns: runs of one cell.
        const float camX = in.cam[0];
        const float rowPart = wy * 0.016f;
        auto along = [&](int x) { return (float(x) + camX) * 0.01f + rowPart; };
        for (int x = low; x < high;) {
            float whole = std::floor(along(x));
            // The next cell starts near where the band coordinate reaches whole + 1.
            int end = std::clamp(int(std::ceil(((whole + 1) - rowPart) / 0.01f - camX)), x + 1, high);
            while (end > x + 1 && std::floor(along(end - 1)) != whole)
                --end;
            while (end < high && std::floor(along(end)) == whole)
                ++end;
            std::size_t i = std::size_t(int(whole) - state.shaftFirst);
            const float lowLattice = state.shaftLattice[i], highLattice = state.shaftLattice[i + 1];
            for (int k = x; k < end; ++k)
                shine[k] *= 0.55f + 0.45f * mix(lowLattice, highLattice, smoothFraction(along(k) - whole));
            x = end;
        }
    }
}

}

void FrameState::timeTerms(const ShaderInputs& in, int row, int low, int high, float* __restrict lifted, float* __restrict fogAmount,
    float* __restrict shine) const
{
    timeTermsCloned(*this, in, row, low, high, lifted, fogAmount, shine);
}

KeptRow FrameState::keptRow(int row, int x)
{
    std::size_t at = std::size_t(row) * std::size_t(keptStride) + std::size_t(x);
    return { { graded[0].data() + at, graded[1].data() + at, graded[2].data() + at }, scale.data() + at,
        { added[0].data() + at, added[1].data() + at, added[2].data() + at } };
}

}
