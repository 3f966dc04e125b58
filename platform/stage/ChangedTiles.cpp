#include "platform/stage/ChangedTiles.h"

#include <algorithm>

namespace dioravel {

namespace {

// Unmarked tiles this many or fewer between marked ones along a row are taken into their box: a
// box's fixed cost outweighs painting them (measured over the village's drifting shadows).
constexpr int gapTiles = 6;
// What a box costs to paint besides its pixels, in tiles of pixels: a box grows down over a run
// of the next row while that adds at most this many tiles.
constexpr int boxTiles = 4;

}

ChangedTiles::ChangedTiles(const PixelBox& reach)
    : m_left(tileOf(reach.left))
    , m_top(tileOf(reach.top))
    , m_columns(reach.isEmpty() ? 0 : tileOf(reach.right - 1) + 1 - m_left)
    , m_rows(reach.isEmpty() ? 0 : tileOf(reach.bottom - 1) + 1 - m_top)
    , m_marked(std::size_t(m_columns) * std::size_t(m_rows))
{
}

void ChangedTiles::mark(const PixelBox& box)
{
    if (box.isEmpty())
        return;
    int left = std::max(tileOf(box.left) - m_left, 0);
    int right = std::min(tileOf(box.right - 1) + 1 - m_left, m_columns);
    int top = std::max(tileOf(box.top) - m_top, 0);
    int bottom = std::min(tileOf(box.bottom - 1) + 1 - m_top, m_rows);
    for (int row = top; row < bottom && left < right; ++row)
        std::fill_n(m_marked.begin() + std::ptrdiff_t(row) * m_columns + left, right - left, 1);
}

void ChangedTiles::boxes(std::vector<PixelBox>& into) const
{
    // Tile columns [left, right) from tile row top on, still growing.
    struct Open {
        int left;
        int right;
        int top;
        bool grown;
    };
    into.clear();
    std::vector<Open> open;
    std::vector<Open> next;
    auto close = [&](const Open& box, int bottom) {
        into.push_back({ (m_left + box.left) * side, (m_top + box.top) * side, (m_left + box.right) * side, (m_top + bottom) * side });
    };
    for (int row = 0; row < m_rows; ++row) {
        const unsigned char* marked = &m_marked[std::size_t(row) * std::size_t(m_columns)];
        next.clear();
        for (Open& box : open)
            box.grown = false;
        for (int column = 0; column < m_columns;) {
            if (!marked[column]) {
                ++column;
                continue;
            }
            int end = column + 1;
            for (int k = end; k < m_columns && k - end <= gapTiles; ++k) {
                if (marked[k])
                    end = k + 1;
            }
            auto grows = [&](const Open& box) {
                if (box.grown || box.right + gapTiles < column || end + gapTiles < box.left)
                    return false;
                int height = row - box.top;
                int wider = std::max(box.right, end) - std::min(box.left, column);
                return (height + 1) * wider - height * (box.right - box.left) - (end - column) <= boxTiles;
            };
            auto grown = std::find_if(open.begin(), open.end(), grows);
            if (grown == open.end()) {
                next.push_back({ column, end, row, true });
            } else {
                grown->left = std::min(grown->left, column);
                grown->right = std::max(grown->right, end);
                grown->grown = true;
                next.push_back(*grown);
            }
            column = end;
        }
        for (const Open& box : open) {
            if (!box.grown)
                close(box, row);
        }
        std::swap(open, next);
    }
    for (const Open& box : open)
        close(box, m_rows);
}

}
