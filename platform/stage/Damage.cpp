#include "platform/stage/Damage.h"

#include <algorithm>
#include <cstring>

namespace dioravel {

PixelBox PixelBox::united(const PixelBox& other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    return { std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
        std::max(bottom, other.bottom) };
}

void Damage::reset(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_width && height == m_height) {
        // Only the tiles added to since the last reset are set.
        for (int row = m_touchedTop; row < m_touchedBottom; ++row)
            std::fill_n(&m_tiles[std::size_t(row) * std::size_t(m_columns) + std::size_t(m_touchedLeft)], m_touchedRight - m_touchedLeft, 0);
    } else {
        m_width = width;
        m_height = height;
        m_columns = (m_width + tileSide - 1) / tileSide;
        m_rows = (m_height + tileSide - 1) / tileSide;
        m_tiles.assign(std::size_t(m_columns) * std::size_t(m_rows), 0);
    }
    m_touchedLeft = m_columns;
    m_touchedTop = m_rows;
    m_touchedRight = 0;
    m_touchedBottom = 0;
    m_any = false;
    m_all = false;
    m_boxed = false;
    m_boxes.clear();
}

void Damage::add(const PixelBox& box)
{
    PixelBox clipped = box.intersected({ 0, 0, m_width, m_height });
    if (clipped.isEmpty())
        return;
    m_any = true;
    m_boxed = false;
    if (clipped == PixelBox { 0, 0, m_width, m_height })
        m_all = true;
    int firstColumn = clipped.left / tileSide;
    int lastColumn = (clipped.right - 1) / tileSide;
    int firstRow = clipped.top / tileSide;
    int lastRow = (clipped.bottom - 1) / tileSide;
    for (int row = firstRow; row <= lastRow; ++row)
        std::fill_n(&m_tiles[std::size_t(row) * std::size_t(m_columns) + std::size_t(firstColumn)], lastColumn - firstColumn + 1, 1);
    m_touchedLeft = std::min(m_touchedLeft, firstColumn);
    m_touchedTop = std::min(m_touchedTop, firstRow);
    m_touchedRight = std::max(m_touchedRight, lastColumn + 1);
    m_touchedBottom = std::max(m_touchedBottom, lastRow + 1);
}

bool Damage::coversAll() const
{
    if (m_all)
        return true;
    bool touchedAll = m_touchedLeft == 0 && m_touchedTop == 0 && m_touchedRight == m_columns && m_touchedBottom == m_rows;
    return m_any && touchedAll && std::all_of(m_tiles.begin(), m_tiles.end(), [](unsigned char tile) { return tile != 0; });
}

void Damage::boxRuns(const std::vector<unsigned char>& blocks, int columns, int side, const PixelBox& range)
{
    m_boxes.clear();
    // The box that a run starting at each column opened last; it grows only while its rows go on
    // unbroken with runs of the same width.
    m_openAt.assign(std::size_t(columns), 0);
    for (int row = range.top; row < range.bottom; ++row) {
        const unsigned char* line = &blocks[std::size_t(row) * std::size_t(columns)];
        // Blocks hold 0 or 1: runs are found by searching for the one and then the other.
        auto next = [&](int from, unsigned char value) {
            const void* found = std::memchr(line + from, value, std::size_t(range.right - from));
            return found ? int(static_cast<const unsigned char*>(found) - line) : range.right;
        };
        for (int column = next(range.left, 1); column < range.right; column = next(column, 1)) {
            int end = next(column + 1, 0);
            PixelBox run { column * side, row * side, end * side, (row + 1) * side };
            std::uint32_t& open = m_openAt[std::size_t(column)];
            if (open != 0 && m_boxes[open - 1].bottom == run.top && m_boxes[open - 1].right == run.right) {
                m_boxes[open - 1].bottom = run.bottom;
            } else {
                m_boxes.push_back(run);
                open = std::uint32_t(m_boxes.size());
            }
            column = end;
        }
    }
}

std::span<const PixelBox> Damage::boxes()
{
    if (m_boxed)
        return m_boxes;
    m_boxed = true;
    m_boxes.clear();
    if (!m_any)
        return m_boxes;
    if (coversAll()) {
        m_boxes.push_back({ 0, 0, m_width, m_height });
        return m_boxes;
    }
    // Runs of changed tiles along each row of tiles; a run exactly under one of the row above
    // extends that box down. Most pictures change in few enough places for boxes of single tiles.
    boxRuns(m_tiles, m_columns, tileSide, { m_touchedLeft, m_touchedTop, m_touchedRight, m_touchedBottom });
    boxBlocks();
    for (PixelBox& box : m_boxes)
        box = box.intersected({ 0, 0, m_width, m_height });
    return m_boxes;
}

void Damage::boxBlocks()
{
    // Blocks twice as wide and high as the last ones, each changed when any of its four is,
    // until the boxes are few enough.
    if (m_boxes.size() <= maxBoxes)
        return;
    m_blocks = m_tiles;
    int columns = m_columns;
    int rows = m_rows;
    for (int side = 2 * tileSide; m_boxes.size() > maxBoxes; side *= 2) {
        int halfColumns = (columns + 1) / 2;
        int halfRows = (rows + 1) / 2;
        for (int row = 0; row < halfRows; ++row) {
            for (int column = 0; column < halfColumns; ++column) {
                unsigned char any = 0;
                for (int y = 2 * row; y < std::min(rows, 2 * row + 2); ++y) {
                    for (int x = 2 * column; x < std::min(columns, 2 * column + 2); ++x)
                        any |= m_blocks[std::size_t(y) * std::size_t(columns) + std::size_t(x)];
                }
                m_blocks[std::size_t(row) * std::size_t(halfColumns) + std::size_t(column)] = any;
            }
        }
        columns = halfColumns;
        rows = halfRows;
        boxRuns(m_blocks, columns, side, { 0, 0, columns, rows });
    }
}

}
