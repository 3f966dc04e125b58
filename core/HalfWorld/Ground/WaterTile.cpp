// Water tiles: open water or ice floes, a stone bank under land above, shading beside land, and on
// generated maps rounded grass corners.

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include <cmath>

namespace dioravel {

namespace {

using GroundPaint::hash;

constexpr double floeWidth = 26;
constexpr double floeHeight = 18;
// This and the rim width are compared with second minus nearest distance, which is 0 on the border
// between two floes and grows inward: under 2.2 is crack, from there to 4.5 rim.
constexpr double crackWidth = 2.2;
constexpr double rimWidth = 4.5;

struct Floe {
    double nearest = 1e9;
    double second = 1e9;
    std::int64_t cellX = 0;
    std::int64_t cellY = 0;
    double offsetY = 0; // pixel minus the nearest cell's point
};

// Worley cells 26 by 18 pixels, distances squashed vertically, so floes lie wide.
Floe floeAt(int x, int y)
{
    auto cx = std::int64_t(std::floor(x / floeWidth));
    auto cy = std::int64_t(std::floor(y / floeHeight));
    Floe floe;
    // Points lie off-centre in their cells, so the nearest or second nearest may belong to a
    // neighbour; hence the search over three by three cells.
    for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i) {
            double px = (double(i) + 0.15 + 0.7 * hash(i, j, 91)) * floeWidth;
            double py = (double(j) + 0.15 + 0.7 * hash(i, j, 92)) * floeHeight;
            double dx = x - px;
            double dy = y - py;
            double d = std::sqrt(dx * dx + 1.6 * dy * dy);
            if (d < floe.nearest) {
                // The old nearest becomes the second before it is overwritten; swapping these two
                // lines would make both equal and every edge 0.
                floe.second = floe.nearest;
                floe.nearest = d;
                floe.cellX = i;
                floe.cellY = j;
                floe.offsetY = dy;
            } else if (d < floe.second) {
                floe.second = d;
            }
        }
    }
    return floe;
}

RGBA openWater(const Palette& palette, int x, int y)
{
    // Noise near 0.5 follows a contour line, so the light pixels form thin winding strokes; the
    // band runs from 0.482 to 0.518.
    if (std::abs(Noise::value(x / 9.0, y / 9.0, 97) - 0.5) < 0.018)
        return palette.seaLight;
    return Noise::value(x / 12.0, y / 8.0, 96) < 0.45 ? palette.seaDeep : palette.sea;
}

RGBA waterBody(const Palette& palette, int x, int y, bool frozen)
{
    if (!frozen)
        return openWater(palette, x, y);
    Floe floe = floeAt(x, y);
    double edge = floe.second - floe.nearest;
    // Hashing the cell, not the pixel, drops a floe as a whole.
    if (hash(floe.cellX, floe.cellY, 93) < 0.3 || edge < crackWidth)
        return openWater(palette, x, y);
    // offsetY grows downwards, so the rim is dark only where the pixel lies at least 4.5 below the
    // floe's point.
    if (edge < rimWidth)
        return floe.offsetY < rimWidth ? palette.iceShine : palette.ice.mix(palette.iceDeep, 0.6);
    if (std::abs(Noise::value(x / 7.0, y / 7.0, 95) - 0.5) < 0.02)
        return palette.iceShine;
    return Noise::value(x / 6.0, y / 5.0, 94) > 0.68 ? palette.ice : palette.iceLight;
}

}

void GroundRenderer::water(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const int x0 = c * T;
    const int y0 = r * T;
    const int x1 = x0 + T;
    const int y1 = y0 + T;
    // Nothing outside the map counts as land, so the map's border gets no bank or side shade;
    // contains comes first so that at is asked only about tiles on the map.
    auto isLand = [this](int col, int row) { return map.contains(col, row) && at(col, row) != Tile::water && at(col, row) != Tile::bridge; };

    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            canvas.set(x, y, waterBody(palette, x, y, map.theme.spec.frozenSea));
    }

    if (isLand(c, r - 1)) {
        for (int x = x0; x < x1; ++x) {
            // Halving x gives each pair of columns one height, so the foot of the bank is stepped.
            int height = 7 + int(3 * hash(x / 2, r, 98)); // truncated: 7 to 9
            // Rows 0 and 1 are grass, row 2 the lip and the rest stone, where the lighter pixels
            // climb one row every three columns.
            for (int i = 0; i < height; ++i) {
                int y = y0 + i;
                RGBA colour;
                if (i < 2)
                    colour = palette.grassLight;
                else if (i == 2)
                    colour = palette.cap;
                else if (hash(x, y, 99) < 0.2)
                    colour = palette.iceDeep;
                else
                    colour = (i + x / 3) % 4 == 0 ? palette.stone : palette.stoneDark;
                canvas.set(x, y, colour);
            }
            if (snowy() && hash(x, r, 100) < 0.35) {
                int length = 2 + int(5 * hash(x, r, 101)); // truncated: 2 to 6
                for (int j = 0; j < length; ++j)
                    canvas.set(x, y0 + height + j, j == 0 ? palette.icicle : palette.icicleDark);
            }
            canvas.set(x, y0 + height, palette.edge);
        }
    }

    constexpr int shadeWidth = 3;
    for (int side : { 1, -1 }) {
        if (!isLand(c + side, r))
            continue;
        // On 32-pixel tiles the strip covers columns 29 to 31 for land on the right and 0 to 2 for
        // land on the left.
        int first = side == 1 ? x1 - shadeWidth : x0;
        for (int y = y0; y < y1; ++y) {
            for (int x = first; x < first + shadeWidth; ++x)
                darken(canvas, x, y, 0.35, paint);
        }
    }

    if (!generated())
        return;
    constexpr int corners[4][2] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    for (const auto& corner : corners) {
        int dx = corner[0];
        int dy = corner[1];
        // A corner is rounded only when both tiles beside it are land; the diagonal tile is not
        // asked.
        if (!map.isLandAt(c + dx, r) || !map.isLandAt(c, r + dy))
            continue;
        // The circle's centre lies 12 pixels in from the corner on both axes. For the top left
        // corner of a tile at (0, 0) it is (12, 12): pixel (0, 0) is 16.3 away and turns to grass,
        // (3, 3) is 12.02 away and edge, (4, 4) is 10.6 away and band, and (5, 5) stays water.
        double centreX = (dx < 0 ? x0 : x1) - 12.0 * dx;
        double centreY = (dy < 0 ? y0 : y1) - 12.0 * dy;
        const GroundPaint::GrassBands grass(palette);
        RGBA band = dy < 0 ? palette.stone : palette.seaLight.mix(palette.iceShine, 0.4);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                double ox = x + 0.5 - centreX;
                double oy = y + 0.5 - centreY;
                // Only the quarter facing the corner is repainted; without this test the grass
                // would cover the rest of the tile.
                if (ox * dx <= 0 || oy * dy <= 0)
                    continue;
                double d = std::sqrt(ox * ox + oy * oy); // correctly rounded everywhere, unlike hypot
                if (d > 13)
                    canvas.set(x, y, grass.at(x, y));
                else if (d > 12)
                    canvas.set(x, y, palette.edge);
                else if (d > 10.5)
                    canvas.set(x, y, band);
            }
        }
    }
}

}
