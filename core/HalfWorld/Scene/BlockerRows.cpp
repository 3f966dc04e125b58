#include "core/HalfWorld/Scene/BlockerRows.h"

#include "core/HalfWorld/Scene/WorldRect.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// A rectangle without area, or without a place down the map, meets none.
bool meetsNothing(const Rect& rect) { return rect.isEmpty() || std::isnan(rect.minY()) || std::isnan(rect.maxY()); }

}

BlockerRows::BlockerRows(std::span<const Rect> blockers, int tile, int rows)
    : m_tile(tile)
    , m_rows(std::max(rows, 1))
    , m_madeFrom(blockers.size())
    , m_rowStarts(std::size_t(m_rows) + 1, 0)
{
    // Each blocker with each row it reaches, in the order of the list: counted, then placed.
    auto eachRow = [&](auto&& use) {
        for (const Rect& blocker : blockers) {
            if (meetsNothing(blocker))
                continue;
            for (std::uint32_t r = rowOf(blocker.minY()); r <= rowOf(blocker.maxY()); ++r)
                use(r, blocker);
        }
    };
    eachRow([&](std::uint32_t r, const Rect&) { ++m_rowStarts[r + 1]; });
    for (std::size_t r = 0; r < std::size_t(m_rows); ++r)
        m_rowStarts[r + 1] += m_rowStarts[r];
    m_blockers.resize(m_rowStarts.back());
    std::vector<std::uint32_t> filled(m_rowStarts.begin(), m_rowStarts.end() - 1);
    eachRow([&](std::uint32_t r, const Rect& blocker) { m_blockers[filled[r]++] = blocker; });
}

// The row of tiles a y falls in, the first or last for one above or below the map. Rising with y,
// so a box and a blocker that share area share a row.
std::uint32_t BlockerRows::rowOf(double y) const
{
    return std::uint32_t(std::clamp(std::floor(y / m_tile), 0.0, double(m_rows - 1)));
}

bool BlockerRows::meets(const Rect& box) const
{
    if (meetsNothing(box))
        return false;
    const std::uint32_t last = rowOf(box.maxY());
    for (std::uint32_t r = rowOf(box.minY()); r <= last; ++r) {
        for (std::uint32_t k = m_rowStarts[r]; k < m_rowStarts[r + 1]; ++k) {
            if (WorldRect::intersects(box, m_blockers[k]))
                return true;
        }
    }
    return false;
}

}
