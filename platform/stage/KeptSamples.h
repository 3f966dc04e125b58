#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// Samples taken once for the pixels a quad covers, kept to be blended again: rows of runs of
// samples that are not clear, packed one after another. Rows and columns count from an origin
// the owner chooses.
class KeptSamples {
public:
    struct Run {
        int start = 0;
        int end = 0;
        // Where the run's first sample starts in the packed bytes.
        std::size_t offset = 0;
    };

    // Starts over with no rows; the first row added will be row `top`.
    void clear(int top);
    // The next row: `count` premultiplied samples of columns left ... left + count - 1, of which
    // only the runs that are not clear are kept.
    void addRow(const std::uint8_t* samples, int left, int count);

    int top() const { return m_top; }
    int bottom() const { return m_top + int(m_rowStarts.size()) - 1; }
    // The runs of row top() ... bottom() - 1, left to right.
    std::span<const Run> runs(int row) const
    {
        auto index = std::size_t(row - m_top);
        return { m_runs.data() + m_rowStarts[index], m_runs.data() + m_rowStarts[index + 1] };
    }
    const std::uint8_t* samples(const Run& run) const { return m_bytes.data() + run.offset; }

private:
    int m_top = 0;
    std::vector<Run> m_runs;
    // Row r's runs are m_runs[m_rowStarts[r - top]] ... m_runs[m_rowStarts[r - top + 1] - 1].
    std::vector<std::uint32_t> m_rowStarts { 0 };
    std::vector<std::uint8_t> m_bytes;
};

}
