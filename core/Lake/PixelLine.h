#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"

#include <array>
#include <optional>
#include <span>
#include <utility>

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

// Nothing for fewer than two usable points (a point that is not finite, or whose cell lies beyond
// the range of whole numbers, is left out), a pixel that is not positive, or a picture of more
// than maxCells cells. The brush stamps brush x brush cells to the right of and below each cell.
std::optional<Picture> render(std::span<const Point> points, double pixel, Point origin, Color color,
    std::optional<Color> hook, int brush);

}

}
