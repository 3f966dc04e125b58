#include "platform/stage/Damage.h"

#include <algorithm>
#include <limits>

namespace dioravel {

namespace {

// Past this many boxes from the tiles, the tiles are taken in blocks twice as wide and high, so
// that uniting the boxes stays cheap however scattered the changes are.
constexpr std::size_t maxTileBoxes = 64;

// The pixels a union of two boxes covers that neither of them does.
long long waste(const PixelBox& a, const PixelBox& b)
{
    return a.united(b).area() - a.area() - b.area() + a.intersected(b).area();
}

}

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
    // extends that box down.
    for (int block = 1;; block *= 2) {
        m_boxes.clear();
        int side = tileSide * block;
        std::size_t rowStart = 0;
        for (int row = 0; row * block < m_rows; ++row) {
            std::size_t rowEnd = m_boxes.size();
            auto changed = [&](int column) {
                for (int y = row * block; y < std::min(m_rows, (row + 1) * block); ++y) {
                    for (int x = column * block; x < std::min(m_columns, (column + 1) * block); ++x) {
                        if (m_tiles[std::size_t(y) * std::size_t(m_columns) + std::size_t(x)])
                            return true;
                    }
                }
                return false;
            };
            int columns = (m_columns + block - 1) / block;
            for (int column = 0; column < columns;) {
                if (!changed(column)) {
                    ++column;
                    continue;
                }
                int end = column + 1;
                while (end < columns && changed(end))
                    ++end;
                PixelBox run { column * side, row * side, end * side, (row + 1) * side };
                auto above = std::find_if(m_boxes.begin() + std::ptrdiff_t(rowStart), m_boxes.begin() + std::ptrdiff_t(rowEnd),
                    [&](const PixelBox& box) { return box.left == run.left && box.right == run.right && box.bottom == run.top; });
                if (above != m_boxes.begin() + std::ptrdiff_t(rowEnd))
                    above->bottom = run.bottom;
                else
                    m_boxes.push_back(run);
                column = end;
            }
            // Boxes that did not reach this row are done; keep only those that may still grow.
            auto open = std::stable_partition(m_boxes.begin() + std::ptrdiff_t(rowStart), m_boxes.end(),
                [&](const PixelBox& box) { return box.bottom < (row + 1) * side; });
            rowStart = std::size_t(open - m_boxes.begin());
        }
        if (m_boxes.size() <= maxTileBoxes)
            break;
    }
    for (PixelBox& box : m_boxes)
        box = box.intersected({ 0, 0, m_width, m_height });

    // Unite the pair that adds the fewest pixels until few enough are left; a union that
    // overlaps another box takes that one in too, so that no pixel is sent twice.
    while (m_boxes.size() > maxBoxes) {
        std::size_t first = 0;
        std::size_t second = 1;
        long long least = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < m_boxes.size(); ++j) {
                if (long long cost = waste(m_boxes[i], m_boxes[j]); cost < least) {
                    least = cost;
                    first = i;
                    second = j;
                }
            }
        }
        PixelBox united = m_boxes[first].united(m_boxes[second]);
        m_boxes.erase(m_boxes.begin() + std::ptrdiff_t(second));
        m_boxes.erase(m_boxes.begin() + std::ptrdiff_t(first));
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t i = 0; i < m_boxes.size(); ++i) {
                if (united.intersects(m_boxes[i])) {
                    united = united.united(m_boxes[i]);
                    m_boxes.erase(m_boxes.begin() + std::ptrdiff_t(i));
                    grew = true;
                    break;
                }
            }
        }
        m_boxes.push_back(united);
    }
    return m_boxes;
}

}
