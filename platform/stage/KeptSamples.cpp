/*
 * Gathers the samples of one quad row by row, then condenses them for repeated blending. The calls
 * go clear, addRow once per row from the top row on, then pack. Rows append to shared run, byte
 * and row-start buffers. Packing first derives the band summaries from the runs alone, then may
 * swap the bytes for a palette and indices, leaving run offsets valid in either form.
 */
#include "platform/stage/KeptSamples.h"

#include "platform/stage/BlendRuns.h"

#include <algorithm>
#include <cstring>

namespace dioravel {

// Assigning a fresh object also restores the single leading 0 in m_rowStarts, which runs() and
// bottom() count on.
void KeptSamples::clear(int top)
{
    *this = KeptSamples();
    m_top = top;
}

std::size_t KeptSamples::heldBytes() const
{
    auto bytesOf = [](const auto& buffer) { return buffer.capacity() * sizeof(buffer[0]); };
    return bytesOf(m_runs) + bytesOf(m_rowStarts) + bytesOf(m_bytes) + bytesOf(m_palette) + bytesOf(m_byteIndices)
        + bytesOf(m_indices) + bytesOf(m_shadedPalette) + bytesOf(m_bandStarts) + bytesOf(m_bandRanges) + bytesOf(m_wholeStarts)
        + bytesOf(m_wholeRanges) + bytesOf(m_wholeAt) + bytesOf(m_columnZero);
}

// Alpha alone decides what is clear. With left 10 and alphas 0, 9, 9, 0, 7 the runs are columns 11
// to 13 at offset 0 and 14 to 15 at offset 2, ends excluded.
void KeptSamples::addRow(const std::uint8_t* samples, int left, int count)
{
    for (int i = 0; i < count;) {
        if (samples[i * 4 + 3] == 0) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && samples[end * 4 + 3] != 0)
            ++end;
        m_runs.push_back({ left + i, left + end, m_bytes.size() / 4 });
        m_bytes.insert(m_bytes.end(), samples + i * 4, samples + end * 4);
        i = end;
    }
    // Added even for a wholly clear row, so that later rows keep their numbers.
    m_rowStarts.push_back(std::uint32_t(m_runs.size()));
}

// Intersects the rows' runs one row at a time. A row of 0 to 20 followed by one of 0 to 12 and 15
// to 30 leaves 0 to 12 and 15 to 20; the latter, 5 columns wide, is then dropped as too narrow.
void KeptSamples::summarizeWholeRanges(int first, int end, std::vector<ColumnSpan>& ranges)
{
    ranges.clear();
    for (const Run& run : runs(first))
        ranges.push_back({ run.start, run.end });
    std::vector<ColumnSpan> kept;
    for (int row = first + 1; row < end && !ranges.empty(); ++row) {
        // Both lie left to right: each range cut to the runs it meets.
        kept.clear();
        std::span<const Run> rowRuns = runs(row);
        const Run* run = rowRuns.data();
        const Run* last = run + rowRuns.size();
        for (const ColumnSpan& range : ranges) {
            // Runs passed here end before any later range starts, so the cursor need not go back.
            // The inner loop walks a copy, since one run may meet several ranges.
            for (; run != last && run->end <= range.start; ++run) { }
            for (const Run* meets = run; meets != last && meets->start < range.end; ++meets)
                kept.push_back({ std::max(range.start, meets->start), std::min(range.end, meets->end) });
        }
        std::swap(ranges, kept);
    }
    std::erase_if(ranges, [](const ColumnSpan& range) { return range.end - range.start < minWholeColumns; });
    std::stable_sort(ranges.begin(), ranges.end(), [](const ColumnSpan& a, const ColumnSpan& b) { return a.end - a.start > b.end - b.start; });
    if (ranges.size() > wholeRangesPerBand)
        ranges.resize(wholeRangesPerBand);
    for (const ColumnSpan& range : ranges) {
        m_wholeAt.push_back(std::uint32_t(m_columnZero.size()));
        for (int row = first; row < end; ++row) {
            std::span<const Run> rowRuns = runs(row);
            // The search always finds a run: a surviving range lies inside a single run of each
            // row of the band.
            const Run& run = *std::find_if(rowRuns.begin(), rowRuns.end(), [&](const Run& each) { return range.start < each.end; });
            // A run starting at column 30 with offset 100 gives 70, so column 35 is sample 105.
            // The result is negative when the offset is less than the start, hence the signed
            // type.
            m_columnZero.push_back(std::ptrdiff_t(run.offset) - run.start);
        }
    }
    m_wholeRanges.insert(m_wholeRanges.end(), ranges.begin(), ranges.end());
    m_wholeStarts.push_back(std::uint32_t(m_wholeRanges.size()));
}

void KeptSamples::summarizeBands()
{
    m_bandStarts.assign(1, 0);
    m_bandRanges.clear();
    m_wholeStarts.assign(1, 0);
    m_wholeRanges.clear();
    m_wholeAt.clear();
    m_columnZero.clear();
    std::vector<ColumnSpan> ranges;
    // Bands count from m_top and the last may be short: 40 rows make bands of 16, 16 and 8.
    for (int first = m_top; first < bottom(); first += bandRows) {
        summarizeWholeRanges(first, std::min(bottom(), first + bandRows), ranges);
        ranges.clear();
        for (int row = first; row < std::min(bottom(), first + bandRows); ++row) {
            for (const Run& run : runs(row))
                ranges.push_back({ run.start, run.end });
        }
        ColumnSpans::merge(ranges);
        // The bounds also cover the gaps, so clearWithin may miss a clear box but does not call
        // kept samples clear.
        if (ranges.size() > rangesPerBand)
            ranges = { { ranges.front().start, ranges.back().end } };
        m_bandRanges.insert(m_bandRanges.end(), ranges.begin(), ranges.end());
        m_bandStarts.push_back(std::uint32_t(m_bandRanges.size()));
    }
}

void KeptSamples::pack()
{
    // Comes before the early returns, as samples left as pixels need the summaries too.
    summarizeBands();
    // The distinct samples found through a table twice the largest palette, open addressed:
    // a slot holds a sample's word (never 0, kept samples are not clear) and its index.
    constexpr std::size_t slots = 2 * maxPalette;
    constexpr int slotBits = 13;
    static_assert(std::size_t(1) << slotBits == slots);
    std::size_t count = m_bytes.size() / 4;
    if (!m_palette.empty() || count < minPacked)
        return;
    std::vector<std::uint32_t> words(slots, 0);
    std::vector<std::uint16_t> places(slots, 0);
    // Runs of indices are blended eight at a time, reading past the last run's end.
    m_indices.resize(count + BlendRuns::indexPadding);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t word;
        std::memcpy(&word, &m_bytes[i * 4], 4);
        // Fibonacci hashing: the top bits of the word times 2^32 / phi.
        std::size_t slot = (word * 0x9E3779B1u) >> (32 - slotBits);
        // Linear probing ends because at most 4096 of the 8192 slots are ever filled.
        while (words[slot] != 0 && words[slot] != word)
            slot = (slot + 1) % slots;
        if (words[slot] == 0) {
            // On the 4097th distinct value packing is given up; the emptied palette tells
            // withSamples to read m_bytes, still intact here.
            if (m_palette.size() == maxPalette) {
                m_palette.clear();
                m_indices.clear();
                return;
            }
            words[slot] = word;
            places[slot] = std::uint16_t(m_palette.size());
            m_palette.push_back(word);
        }
        m_indices[i] = places[slot];
    }
    if (m_palette.size() <= bytePalette) {
        m_byteIndices.resize(count + BlendRuns::indexPadding);
        for (std::size_t i = 0; i < count; ++i)
            m_byteIndices[i] = std::uint8_t(m_indices[i]);
        m_indices = {};
    }
    m_bytes = {};
}

// The returned pointer leads into a buffer shared by all callers: asking for another alpha below
// 255 overwrites it.
const std::uint32_t* KeptSamples::shadedPalette(unsigned alpha) const
{
    if (alpha >= 255)
        return m_palette.data();
    if (m_shadedPalette.size() != m_palette.size() || m_shadedAlpha != alpha) {
        m_shadedPalette.resize(m_palette.size());
        BlendRuns::shadeWords(m_palette.data(), m_palette.size(), alpha, m_shadedPalette.data());
        m_shadedAlpha = alpha;
    }
    return m_shadedPalette.data();
}

}
