#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace dioravel {

// A polyline drawn as a pixel-art line on a grid of large pixels (one picture pixel a grid cell),
// with an optional hook at its end. Points and the grid in any y-up space. Keeps no state.
namespace PixelLine {

// The hook's cells as (column, row) offsets from the line's last cell, rows upward: a shank of
// three cells straight down and a barb curling back up on the left.
inline constexpr std::array<std::pair<int, int>, 6> hookCells { { { 0, -1 }, { 0, -2 }, { 0, -3 }, { -1, -4 },
    { -2, -3 }, { -2, -2 } } };
// The most cells a picture may have.
inline constexpr long long maxCells = 3'999'999;

struct Picture {
    Image image;
    // Where the picture goes, in the points' space.
    Rect rect;
};

// A grid cell: its column, and its row counted upward.
struct Cell {
    long long column = 0;
    long long row = 0;

    friend bool operator==(Cell, Cell) = default;
};

// How a line is drawn: the grid's cell size and origin, the line's colour, its hook's colour if
// it has one, and the brush, which stamps brush x brush cells to the right of and below each cell.
struct Look {
    double pixel = 1;
    Point origin;
    Color color;
    std::optional<Color> hook;
    int brush = 1;

    friend bool operator==(const Look&, const Look&) = default;
};

// The cells of the points, in order; a point that is not finite, or whose cell lies beyond the
// range of whole numbers, is left out, and so is every point of a grid whose pixel is not positive.
void cellsOf(std::span<const Point> points, double pixel, Point origin, std::vector<Cell>& cells);

// Nothing for fewer than two cells, a pixel that is not positive, or a picture of more than
// maxCells cells.
std::optional<Picture> render(std::span<const Cell> cells, const Look& look);

// The points' cells drawn so: nothing for fewer than two usable points.
std::optional<Picture> render(std::span<const Point> points, double pixel, Point origin, Color color,
    std::optional<Color> hook, int brush);

}

}
