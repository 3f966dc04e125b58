#include "platform/stage/Damage.h"

#include <algorithm>
#include <cstring>

namespace dioravel {

PixelBox PixelBox::intersected(const PixelBox& other) const
{
    PixelBox box { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
        std::min(bottom, other.bottom) };
    return box.isEmpty() ? PixelBox {} : box;
}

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
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_columns = (m_width + tileSide - 1) / tileSide;
    m_rows = (m_height + tileSide - 1) / tileSide;
    m_tiles.assign(std::size_t(m_columns) * std::size_t(m_rows), 0);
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
    for (int row = clipped.top / tileSide; row <= (clipped.bottom - 1) / tileSide; ++row)
        std::fill_n(&m_tiles[std::size_t(row) * std::size_t(m_columns) + std::size_t(firstColumn)], lastColumn - firstColumn + 1, 1);
}

bool Damage::coversAll() const
{
    return m_all || (m_any && std::all_of(m_tiles.begin(), m_tiles.end(), [](unsigned char tile) { return tile != 0; }));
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
    // Runs of changed blocks along each row of blocks; a run exactly under one of the row above
    // extends that box down. Blocks start as single tiles and double their side until the boxes
    // are few enough.
    m_blocks = m_tiles;
    int columns = m_columns;
    int rows = m_rows;
    for (int side = tileSide;; side *= 2) {
        m_boxes.clear();
        // The box that a run starting at each column opened last; it grows only while its rows
        // go on unbroken with runs of the same width.
        m_openAt.assign(std::size_t(columns), 0);
        for (int row = 0; row < rows; ++row) {
            const unsigned char* blocks = &m_blocks[std::size_t(row) * std::size_t(columns)];
            // Blocks hold 0 or 1: runs are found by searching for the one and then the other.
            auto next = [&](int from, unsigned char value) {
                const void* found = std::memchr(blocks + from, value, std::size_t(columns - from));
                return found ? int(static_cast<const unsigned char*>(found) - blocks) : columns;
            };
            for (int column = next(0, 1); column < columns; column = next(column, 1)) {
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
        if (m_boxes.size() <= maxBoxes)
            break;
        // Blocks twice as wide and high: each changed when any of its four is.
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
    }
    for (PixelBox& box : m_boxes)
        box = box.intersected({ 0, 0, m_width, m_height });
    return m_boxes;
}

}
