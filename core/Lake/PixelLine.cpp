/*
 * Turns points into a pixel-art picture in two stages: cellsOf snaps the points to grid cells, and
 * render joins the cells into lines inside a picture sized to fit them. A caller can keep the
 * cells between the stages and skip the second when they have not changed. Cells count rows upward
 * and the image counts them downward; Buffer alone converts between the two.
 */
#include "core/Lake/PixelLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace dioravel::PixelLine {

namespace {

// Truncated toward zero, as the line's bytes are.
Pixel bytes(Color color)
{
    // The channels are premultiplied by alpha: red 1 at alpha 0.5 gives 127 for both the red and
    // the alpha byte.
    double a = std::clamp(color.alpha, 0.0, 1.0);
    auto channel = [a](double c) { return std::uint8_t(std::clamp(c, 0.0, 1.0) * a * 255); };
    return { channel(color.red), channel(color.green), channel(color.blue), std::uint8_t(a * 255) };
}

std::optional<long long> cellOf(double value, double origin, double pixel)
{
    // Floor, not truncation, so that cells left of or below the origin are as wide as the others:
    // -0.5 with a pixel of 1 is cell -1, not 0.
    double cell = std::floor((value - origin) / pixel);
    // Far inside the range of int, so that the bounding box's sums cannot overflow.
    constexpr double limit = double(std::numeric_limits<int>::max() / 4);
    if (!std::isfinite(cell) || cell < -limit || cell > limit)
        return std::nullopt;
    return (long long)cell;
}

class Buffer {
public:
    Buffer(long long minColumn, long long maxRow, int width, int height)
        : m_minColumn(minColumn)
        , m_maxRow(maxRow)
        , m_image(Image::blank(width, height))
    {
    }

    void put(long long column, long long row, Pixel pixel)
    {
        // The leftmost column becomes x 0 and the highest row y 0. Cells outside the picture are
        // dropped, which clips a brush wider than the margin.
        long long x = column - m_minColumn;
        long long y = m_maxRow - row;
        if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height)
            return;
        std::uint8_t* p = m_image.pixel(int(x), int(y));
        p[0] = pixel.r;
        p[1] = pixel.g;
        p[2] = pixel.b;
        p[3] = pixel.a;
    }

    void stamp(long long column, long long row, int brush, Pixel pixel)
    {
        // The cell is the stamp's top-left corner: a brush of 2 at column 4, row 7 fills columns 4
        // and 5 of rows 7 and 6.
        for (long long r = row - brush + 1; r <= row; ++r)
            for (long long c = column; c < column + brush; ++c)
                put(c, r, pixel);
    }

    Image take() { return std::move(m_image); }

private:
    long long m_minColumn;
    long long m_maxRow;
    Image m_image;
};

}

void cellsOf(std::span<const Point> points, double pixel, Point origin, std::vector<Cell>& cells)
{
    cells.clear();
    if (!(pixel > 0) || !std::isfinite(pixel))
        return;
    for (Point point : points) {
        auto column = cellOf(point.x, origin.x, pixel);
        auto row = cellOf(point.y, origin.y, pixel);
        // A point left out leaves no gap, as render joins the cells on either side of it.
        if (column && row)
            cells.push_back({ *column, *row });
    }
}

std::optional<Picture> render(std::span<const Cell> cells, const Look& look)
{
    const double pixel = look.pixel;
    const Point origin = look.origin;
    if (cells.size() < 2 || !(pixel > 0) || !std::isfinite(pixel))
        return std::nullopt;
    long long minColumn = cells[0].column, maxColumn = minColumn;
    long long minRow = cells[0].row, maxRow = minRow;
    for (const Cell& cell : cells) {
        minColumn = std::min(minColumn, cell.column);
        maxColumn = std::max(maxColumn, cell.column);
        minRow = std::min(minRow, cell.row);
        maxRow = std::max(maxRow, cell.row);
    }
    // Five cells of margin hold the hook, which reaches four rows down and two columns left, and a
    // brush of up to 6, which reaches five cells right and down.
    minColumn -= 5;
    maxColumn += 5;
    minRow -= 5;
    maxRow += 5;
    long long width = maxColumn - minColumn + 1;
    long long height = maxRow - minRow + 1;
    // Tested before the buffer is made, so an oversized picture allocates nothing and the casts to
    // int below fit.
    if (width * height > maxCells)
        return std::nullopt;

    Buffer buffer(minColumn, maxRow, int(width), int(height));
    const Pixel line = bytes(look.color);
    const int brush = look.brush;
    // Bresenham's line in whole numbers, with dy kept negative. From (0, 0) to (2, 1), err starts
    // at 1 and the cells are (0, 0), (1, 1), (2, 1). A cell shared by two segments is stamped
    // twice without harm, since put overwrites instead of blending.
    for (std::size_t i = 1; i < cells.size(); ++i) {
        long long x = cells[i - 1].column, y = cells[i - 1].row;
        const long long x1 = cells[i].column, y1 = cells[i].row;
        const long long dx = std::llabs(x1 - x), dy = -std::llabs(y1 - y);
        const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        long long err = dx + dy;
        while (true) {
            buffer.stamp(x, y, brush, line);
            if (x == x1 && y == y1)
                break;
            // Both tests need the error from before either step; when both pass, the line moves
            // diagonally.
            long long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    // Drawn after the line, so the hook's colour wins where they overlap.
    if (look.hook) {
        const Pixel barb = bytes(*look.hook);
        const Cell& last = cells.back();
        for (auto [c, r] : hookCells)
            buffer.put(last.column + c, last.row + r, barb);
    }
    Rect rect { origin.x + double(minColumn) * pixel, origin.y + double(minRow) * pixel, double(width) * pixel,
        double(height) * pixel };
    return Picture { buffer.take(), rect };
}

std::optional<Picture> render(std::span<const Point> points, double pixel, Point origin, Color color,
    std::optional<Color> hook, int brush)
{
    std::vector<Cell> cells;
    cells.reserve(points.size());
    cellsOf(points, pixel, origin, cells);
    return render(cells, { pixel, origin, color, hook, brush });
}

}
