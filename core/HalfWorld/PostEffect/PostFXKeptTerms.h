#pragma once

#include "core/HalfWorld/PostEffect/PostFXFrameState.h"
#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"

#include <array>
#include <cstdint>
#include <vector>

namespace dioravel::PostFX {

// Columns [low, high) of a row.
struct ColumnRun {
    int low, high;
};

// One thread's rows of working values, kept from frame to frame.
struct RowScratch {
    std::array<std::vector<float>, 3> glow;
    std::array<std::vector<int>, 3> sum;
    std::vector<float> emissive;
    // The vignette's amounts of a row, from column 0.
    std::vector<float> vignette;
    std::vector<float> darken;
    std::vector<float> clearDark;
    // The time terms of a row, from column 0.
    std::vector<float> lifted, fogAmount, shine;
    // A row finished in whole blocks, from column 0, of which the target takes the columns asked for.
    std::vector<std::uint32_t> finished;
    // Stands for the fog and shafts of a row that has none.
    std::vector<float> zeros;
    // The runs of the row whose kept terms are made again.
    std::vector<ColumnRun> runs;
    // A row of kept terms made for one frame alone, from column 0.
    std::array<std::vector<float>, 3> graded;
    std::vector<float> scale;
    std::array<std::vector<float>, 3> added;

    KeptRow keptRow(int x)
    {
        auto at = std::size_t(x);
        return { { graded[0].data() + at, graded[1].data() + at, graded[2].data() + at }, scale.data() + at,
            { added[0].data() + at, added[1].data() + at, added[2].data() + at } };
    }

    // For rows whose kept terms are `keptStride` columns apart.
    void resize(int keptStride)
    {
        auto size = std::size_t(keptStride);
        if (zeros.size() == size)
            return;
        zeros.assign(size, 0.0f);
        lifted.resize(size);
        fogAmount.resize(size);
        shine.resize(size);
        for (int k = 0; k < 3; ++k) {
            glow[std::size_t(k)].resize(size);
            sum[std::size_t(k)].resize(size);
            graded[std::size_t(k)].resize(size);
            added[std::size_t(k)].resize(size);
        }
        scale.resize(size);
        emissive.resize(size);
        vignette.resize(size);
        finished.resize(size);
        darken.resize(size);
        clearDark.resize(size);
    }
};

// The bloom ring's offsets.
struct Ring {
    int dx[ShaderMath::ringSamples];
    int dy[ShaderMath::ringSamples];

    Ring();
};

// Makes again the kept terms of the scratch's runs of a row: blur, bloom, the light that keeps its
// own colour, haze and vignette, folded as Finish takes them; into the frame's kept terms, or
// without `keep` into the scratch's row. The runs are widened to whole blocks of `staleBlock`
// columns.
void keepTerms(FrameState& frame, const ShaderInputs& in, const Ring& ring, RowScratch& scratch, int row, bool keep);

}
