#pragma once

#include "platform/stage/ColumnSpans.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// Samples taken once for the pixels a quad covers, kept to be blended again: rows of runs of
// samples that are not clear, packed one after another. Rows and columns count from an origin
// the owner chooses. Once all rows are in, samples that take few distinct values are held as
// indices into a palette of them, one or two bytes a sample instead of four: a quad drawn over
// much of the view (a vignette, a shadow, a shaft of light) then brings a quarter or half as
// many bytes into the cache wherever it is drawn again.
class KeptSamples {
public:
    struct Run {
        int start = 0;
        int end = 0;
        // The index of the run's first sample among all kept.
        std::size_t offset = 0;
    };

    // The samples as premultiplied RGBA8 pixels, four bytes each.
    struct Pixels {
        const std::uint8_t* bytes = nullptr;
    };
    // The samples as indices into a palette of pixels (each read as a word of its four bytes).
    template<typename Index>
    struct Indexed {
        const Index* indices = nullptr;
        const std::uint32_t* palette = nullptr;
    };
    // Palettes as large as bytes index; and the largest held at all (a larger one would crowd
    // the cache it is meant to spare).
    static constexpr std::size_t bytePalette = 256;
    static constexpr std::size_t maxPalette = 4096;
    // Fewer samples stay as pixels: they take little of the cache either way, and are often
    // sampled anew.
    static constexpr std::size_t minPacked = 4096;

    // Starts over with no rows; the first row added will be row `top`. What the last samples
    // held goes back: a kept quad taken over by a smaller one would keep the larger one's room,
    // and a cache of kept quads would come to hold the largest each of its places ever had.
    void clear(int top);
    // The bytes its buffers hold, in use or not.
    std::size_t heldBytes() const;
    // The next row: `count` premultiplied samples of columns left ... left + count - 1, of which
    // only the runs that are not clear are kept.
    void addRow(const std::uint8_t* samples, int left, int count);
    // After the last row: the samples as indices where there are at least minPacked of them and
    // they take at most maxPalette values; and where each band of rows keeps samples.
    void pack();

    // Whether no sample of rows top ... bottom - 1 is kept between columns left and right - 1,
    // told from a summary of bands of rows without looking at the rows: a quad drawn over much
    // of the view keeps none under much of it (a vignette's clear middle), and its rows and runs
    // lie cold after the rest between frames. Inline: it is asked for every box a kept quad is
    // drawn into, and most are small.
    bool clearWithin(int top, int bottom, int left, int right) const;
    // The band of rows holding `row`: its rows first ... end - 1, and where every one of them keeps
    // all of columns left ... right - 1, each one's index of its sample at column 0 (from row
    // first on; else none). A box inside columns a band keeps whole (a vignette's rim, the middle
    // of a shadow) is blended a row at a time, without a walk over each row's runs.
    struct Band {
        int first = 0;
        int end = 0;
        const std::ptrdiff_t* columnZero = nullptr;
    };
    Band bandWithin(int row, int left, int right) const;

    int top() const { return m_top; }
    int bottom() const { return m_top + int(m_rowStarts.size()) - 1; }
    // The runs of row top() ... bottom() - 1, left to right.
    std::span<const Run> runs(int row) const
    {
        auto index = std::size_t(row - m_top);
        return { m_runs.data() + m_rowStarts[index], m_runs.data() + m_rowStarts[index + 1] };
    }
    // The runs of all rows at once, for a walk over many rows that writes pixels meanwhile: held
    // apart from the samples, it need not read them again after every write.
    struct RowRuns {
        const Run* all = nullptr;
        const std::uint32_t* starts = nullptr;
        int top = 0;

        std::span<const Run> of(int row) const
        {
            auto index = std::size_t(row - top);
            return { all + starts[index], all + starts[index + 1] };
        }
    };
    RowRuns rowRuns() const { return { m_runs.data(), m_rowStarts.data(), m_top }; }
    // The palette of indexed samples with each sample times alpha / 255 (rounded), shaded for the
    // last alpha asked and kept: a quad drawn at one alpha frame after frame is shaded once, not at
    // every pixel.
    const std::uint32_t* shadedPalette(unsigned alpha) const;
    // Calls `use` with the samples as they are held: Pixels, Indexed<std::uint8_t> or
    // Indexed<std::uint16_t>; a run's samples start at its offset in each.
    template<typename Use>
    decltype(auto) withSamples(Use&& use) const
    {
        if (m_palette.empty())
            return use(Pixels { m_bytes.data() });
        if (m_palette.size() <= bytePalette)
            return use(Indexed<std::uint8_t> { m_byteIndices.data(), m_palette.data() });
        return use(Indexed<std::uint16_t> { m_indices.data(), m_palette.data() });
    }

    // Rows a band of the summary holds, and the most column ranges it keeps apart; a band of
    // more keeps their bounds.
    static constexpr int bandRows = 16;
    static constexpr std::size_t rangesPerBand = 4;
    // The most column ranges a band keeps whole that are told, the widest first, and the fewest
    // columns one must span to be told (few boxes fit in a narrower one).
    static constexpr std::size_t wholeRangesPerBand = 4;
    static constexpr int minWholeColumns = 8;

private:
    void summarizeBands();
    // Band rows first ... end - 1's whole ranges, `ranges` a scratch.
    void summarizeWholeRanges(int first, int end, std::vector<ColumnSpan>& ranges);

    int m_top = 0;
    std::vector<Run> m_runs;
    // Row r's runs are m_runs[m_rowStarts[r - top]] ... m_runs[m_rowStarts[r - top + 1] - 1].
    std::vector<std::uint32_t> m_rowStarts { 0 };
    // Before packing, and when too many values: the samples' bytes. Packed: the palette, and the
    // indices as bytes when it is small enough, else as two bytes.
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint32_t> m_palette;
    std::vector<std::uint8_t> m_byteIndices;
    std::vector<std::uint16_t> m_indices;
    // The palette shaded for m_shadedAlpha (none yet: past any alpha).
    mutable std::vector<std::uint32_t> m_shadedPalette;
    mutable unsigned m_shadedAlpha = 256;
    // Band b's kept samples lie within the columns of m_bandRanges[m_bandStarts[b]] ...
    // m_bandRanges[m_bandStarts[b + 1] - 1], merged where they overlap or touch, left to right.
    std::vector<std::uint32_t> m_bandStarts { 0 };
    std::vector<ColumnSpan> m_bandRanges;
    // The columns band b keeps in every row: m_wholeRanges[m_wholeStarts[b]] ...
    // m_wholeRanges[m_wholeStarts[b + 1] - 1], the k-th with its rows' indices of column 0 from
    // m_columnZero[m_wholeAt[k]] on.
    std::vector<std::uint32_t> m_wholeStarts { 0 };
    std::vector<ColumnSpan> m_wholeRanges;
    std::vector<std::uint32_t> m_wholeAt;
    std::vector<std::ptrdiff_t> m_columnZero;
};

inline bool KeptSamples::clearWithin(int top, int bottom, int left, int right) const
{
    top = std::max(top, m_top);
    bottom = std::min(bottom, this->bottom());
    if (top >= bottom || left >= right)
        return true;
    auto firstBand = std::size_t(top - m_top) / bandRows;
    auto lastBand = std::size_t(bottom - 1 - m_top) / bandRows;
    // Not yet summarized: nothing is known to be clear.
    if (lastBand + 1 >= m_bandStarts.size())
        return false;
    for (std::size_t band = firstBand; band <= lastBand; ++band) {
        for (std::uint32_t k = m_bandStarts[band]; k < m_bandStarts[band + 1]; ++k) {
            if (m_bandRanges[k].start < right && left < m_bandRanges[k].end)
                return false;
        }
    }
    return true;
}

inline KeptSamples::Band KeptSamples::bandWithin(int row, int left, int right) const
{
    auto band = std::size_t(row - m_top) / bandRows;
    Band within { m_top + int(band) * bandRows, std::min(bottom(), m_top + int(band + 1) * bandRows), nullptr };
    if (band + 1 >= m_wholeStarts.size())
        return within;
    for (std::uint32_t k = m_wholeStarts[band]; k < m_wholeStarts[band + 1]; ++k) {
        if (m_wholeRanges[k].start <= left && right <= m_wholeRanges[k].end) {
            within.columnZero = &m_columnZero[m_wholeAt[k]];
            break;
        }
    }
    return within;
}

}
