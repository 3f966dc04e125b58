#pragma once

#include "platform/stage/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// Rectangles that block walking, by the rows of tiles they reach (those above the first row in it,
// those below the last in that): whether a box meets one is asked of the rows the box reaches
// only, as the avatar's feet are every frame it walks.
class BlockerRows {
public:
    BlockerRows() = default;
    BlockerRows(std::span<const Rect> blockers, int tile, int rows);

    // How many blockers it was made from.
    std::size_t madeFrom() const { return m_madeFrom; }
    // Whether the box shares area with a blocker, as WorldRect::intersects tells.
    bool meets(const Rect& box) const;

private:
    std::uint32_t rowOf(double y) const;

    double m_tile = 1;
    int m_rows = 1;
    std::size_t m_madeFrom = 0;
    // Row r's blockers are m_blockers[m_rowStarts[r]] up to m_blockers[m_rowStarts[r + 1]].
    std::vector<std::uint32_t> m_rowStarts = { 0, 0 };
    std::vector<Rect> m_blockers;
};

}
