#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// Whole pixels [left, right) x [top, bottom), rows counted from the top.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return left >= right || top >= bottom; }
    long long area() const { return isEmpty() ? 0 : (long long)width() * height(); }
    bool intersects(const PixelBox& other) const
    {
        return !isEmpty() && !other.isEmpty() && left < other.right && other.left < right && top < other.bottom
            && other.top < bottom;
    }
    // Inline: painting intersects every item's bounds with every box it meets.
    PixelBox intersected(const PixelBox& other) const
    {
        PixelBox box { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom) };
        return box.isEmpty() ? PixelBox {} : box;
    }
    // The smallest box holding both; an empty box adds nothing. Inline: a texture made grows its
    // content box by each of its runs.
    PixelBox united(const PixelBox& other) const
    {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return other;
        return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right), std::max(bottom, other.bottom) };
    }

    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels of a picture that changed since it was last shown, as a few boxes. Changes are
// gathered on a grid of small tiles, so that changes close together share a box; runs of
// changed tiles make the boxes, and where they would be too many, the tiles are taken in blocks
// twice as large until they are few enough: drawing a little more than changed is always right,
// drawing less never is.
class Damage {
public:
    static constexpr int tileSide = 4;
    static constexpr std::size_t maxBoxes = 1024;

    // Starts over for a picture of this size, with nothing damaged.
    void reset(int width, int height);
    // Marks the box (clipped to the picture) as changed.
    void add(const PixelBox& box);
    void addAll() { add({ 0, 0, m_width, m_height }); }
    // Whether two boxes within the picture meet just the tiles of the box holding both: added as
    // that one box, they mark the same tiles at half the cost.
    bool joins(const PixelBox& a, const PixelBox& b) const;
    bool isEmpty() const { return m_touchedLeft >= m_touchedRight; }

    // The changed pixels as at most maxBoxes boxes that do not overlap, clipped to the picture.
    std::span<const PixelBox> boxes();

private:
    bool coversAll() const;
    int touchedTop() const;
    int touchedBottom() const;
    // Into m_boxes: the runs of set blocks (`side` pixels square) along each row of blocks,
    // `words` words a row, within range (in blocks, outside which none is set), a run exactly
    // under one of the row above extending that box down. With `edges`, a row whose bit is
    // clear there is known to be set as the row above it.
    void boxRuns(const std::vector<std::uint64_t>& blocks, int words, int side, const PixelBox& range,
        const std::vector<std::uint64_t>* edges);
    // While the boxes are too many: the same over blocks of tiles twice as large, and larger.
    void boxBlocks();

    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    int m_rows = 0;
    // Words of a row of tiles.
    int m_words = 0;
    // Whether m_boxes already holds the boxes of what was added.
    bool m_boxed = false;
    // Tiles and blocks are bits, each row of them in whole words: clearing, marking and finding
    // runs go a word at a time.
    std::vector<std::uint64_t> m_tiles;
    // Per row of tiles, a bit set where a box added starts or ended the row before: any other row
    // is set as the one above it, which finding the boxes then takes without a look.
    std::vector<std::uint64_t> m_edges;
    // The tiles anything was added to lie in columns [m_touchedLeft, m_touchedRight) of rows
    // [touchedTop(), touchedBottom()): only they need clearing and looking at. The rows are the
    // first and last edges, which every box added marks.
    int m_touchedLeft = 0;
    int m_touchedRight = 0;
    // The blocks of the last size tried, and those of the next being made.
    std::vector<std::uint64_t> m_blocks;
    std::vector<std::uint64_t> m_halves;
    std::vector<PixelBox> m_boxes;
    // Per column of blocks: 1 + the index of the box a run starting there made last, 0 for none.
    std::vector<std::uint32_t> m_openAt;
    // The boxes the runs of the last row looked at made or extended, by index.
    std::vector<std::uint32_t> m_rowBoxes;
};

}
