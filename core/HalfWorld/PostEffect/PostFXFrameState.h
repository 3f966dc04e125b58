#pragma once

#include "core/HalfWorld/PostEffect/PostFXFinish.h"
#include "core/HalfWorld/PostEffect/PostFXNoiseLayer.h"
#include "core/HalfWorld/PostEffect/PostFXRowMarks.h"
#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "core/HalfWorld/PostEffect/PostFXVignette.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dioravel::PostFX {

// How far the farthest blur or bloom sample is, in columns or rows: the margin on each side of
// the copied planes, and how far a changed pixel changes its neighbours' kept terms.
inline constexpr int reach = 5;
inline constexpr int pad = reach;
// How far the inner bloom ring is, which the light mask of a pixel reads.
inline constexpr int innerReach = 2;
inline constexpr int blurSum = 13 * 255;
// Stale pixels are made again in aligned blocks of this many columns.
inline constexpr int staleBlock = 8;
static_assert(staleBlock % NoiseLayer::block == 0, "the time terms are worked out in whole blocks of the noise");

// What the shader keeps from frame to frame.
struct FrameState {
    int width = 0;
    int height = 0;
    // Columns of a row of the kept terms: the width in whole blocks, so that stale pixels are made
    // again a block at a time; those past the width are never shown.
    int keptStride = 0;
    // Columns of a row of the colour planes: the kept ones with the margins.
    int stride = 0;
    // The art last shaded and the inputs it was shaded with; none until the first frame. A block
    // of pixels more after the last row, so that the last row is read in whole blocks too.
    std::vector<std::uint8_t> previous;
    std::optional<ShaderInputs> previousInputs;
    // The pixels whose kept terms read a pixel that changed since the last frame.
    RowMarks stale;
    // The pixels whose kept terms were made again for a frame that finished only them and were not
    // kept: the kept terms hold older ones there until a frame finishes more.
    RowMarks unkept;
    // The tiles of the target (Damage::tileSide pixels wide, one row high) whose pixels changed.
    RowMarks shown;
    std::array<std::vector<std::uint8_t>, 3> planes; // rows from the top, columns padded
    // What each pixel gives to bloom, and a last row of zeros that stands for a row that gives none.
    std::array<std::vector<float>, 3> excess;
    std::vector<std::uint8_t> rowBlooms;
    std::array<std::vector<float>, 3> graded; // kept terms, rows from the top
    std::vector<float> scale;
    std::array<std::vector<float>, 3> added;
    std::vector<float> grade; // by the sum of 13 channel bytes
    std::array<float, 256> sharpGrade {}; // by a channel byte sampled 13 times
    // The lowest channel byte that gives bloom, and whether lights keep their own colour (the
    // light mask is on).
    int bloomFrom = 256;
    bool lightsKeepColour = false;
    // The bloom ring's samples on each row it reads, and the inner ring's.
    struct TapSpan {
        int dy, lowDx, highDx;
    };
    std::vector<TapSpan> bloomSpans, innerSpans;
    // Per row of a look, whether it is blurred and the offsets of its blur samples.
    std::vector<bool> blurred;
    // Per row, whether a row within reach is blurred: whether any blur but its own reads it.
    std::vector<bool> blurredNear;
    std::vector<std::array<int, ShaderMath::spiralSamples>> spiralDx, spiralDy;
    // Per row of a look and row offset within reach, the columns from the leftmost to the
    // rightmost of its blur samples on that row; none when low is past high.
    struct SampleSpan {
        int lowDx = 1, highDx = 0;
    };
    std::vector<std::array<SampleSpan, 2 * reach + 1>> blurSpans;
    // Per row, the columns the vignette leaves untouched.
    std::vector<VignetteClear> vignetteClear;
    std::array<float, 5> liftSeries {}; // binomial coefficients of gamma, from the first
    NoiseLayer dappleWide, dappleFine, fogWide, fogFine;
    // The times the time terms (the dapple's factor, the fog and shaft amounts) are prepared for and
    // the camera: each kept until its time or the camera moves on.
    std::optional<std::pair<std::array<float, 3>, Vec2>> termsMadeFor;
    // The buffer the last frame was written into.
    const std::uint8_t* lastTarget = nullptr;
    // The columns of this frame's regions, and of the source that may have changed since the last.
    RowMarks regions;
    RowMarks sourceChanges;
    // Shafts: the sine and cosine of a column's and of a row's share of the band angle, and the
    // noise along them.
    std::vector<float> shaftSin, shaftCos;
    std::vector<float> shaftRowSin, shaftRowCos;
    std::vector<float> shaftLattice;
    int shaftFirst = 0;
    float shaftWeightY = 0;

    void resize(int w, int h);

    // Columns [low, high) of a row of the art into the colour planes, with the margins when
    // they are at an edge, and, with `bloomChanged`, what each gives to its neighbours' bloom
    // (which no other change of a pixel changes).
    void copyColumns(int row, const std::uint8_t* art, int low, int high, float bloomThreshold, bool bloomChanged);

    // Marks as stale the pixels whose kept terms read columns [low, high) of a row, which
    // changed: the pixels themselves, those of blurred rows whose blur samples them, and those
    // around whose bloom (when what the pixels give to it changed) or light mask reads them.
    void markStale(int row, int low, int high, bool blooms);

    // What changes with time in columns [low, high) of a row, whole blocks of `staleBlock`, as
    // prepared for their times: the dapple's brightness factor, and the fog and shaft amounts when
    // asked for (a row of zeros stands for them when they are off). Worked out for the pixels
    // finished, as a kept table of them was read from cold memory by every frame.
    void timeTerms(const ShaderInputs& in, int row, int low, int high, float* __restrict lifted, float* __restrict fogAmount,
        float* __restrict shine) const;

    KeptRow keptRow(int row, int x);
};

}
