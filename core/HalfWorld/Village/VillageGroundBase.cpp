/*
 * Paints the village ground pixel by pixel: grass, brick walls, cliffs and stairs fill whole
 * tiles, while paths, cobbles and edges go over ground that is already on the canvas. Drawing
 * stores opaque colours, so a tile fill that comes after an overlay wipes it out. Patterns are
 * computed from canvas coordinates and fixed seeds, which makes them repeatable and lets them run
 * on across tile borders. Neighbouring tiles decide where caps, shadows, rims and pillars go.
 * Light comes from the upper left throughout, so upper sides are lit and shadows fall down and to
 * the right.
 */
#include "core/HalfWorld/Village/GroundPixels.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "core/Primitives/Noise.h"

#include <cmath>

namespace dioravel {

using namespace GroundPixels;
using Noise::hash;

namespace {

constexpr RGBA grassSpeckDark = rgb(74, 92, 31);
constexpr RGBA grassSpeckLight = rgb(177, 191, 85);
constexpr RGBA wallStone = rgb(140, 136, 125);
constexpr RGBA wallStoneLit = rgb(164, 160, 147);
constexpr RGBA wallCap = rgb(200, 196, 184);
constexpr RGBA stairNose = rgb(200, 197, 182);
constexpr RGBA pillarEdge = rgb(142, 138, 127);
constexpr RGBA dirt[] = { rgb(176, 129, 79), rgb(188, 142, 90), rgb(199, 154, 100) };
constexpr RGBA dirtBand = rgb(159, 113, 69);
constexpr RGBA dirtGrit = rgb(216, 176, 122);

// Seven rows of brick and one of mortar.
constexpr int brickCourse = 8;
// Counts the mortar column too. Keep it even, as odd courses shift by exactly half of it.
constexpr int brickLength = 22;
constexpr int stairStep = 8;
constexpr int wallShadowWidth = 16;
// How far past its tile a cobbled tile may draw, so that stones on the border come out whole
// instead of cut along a straight line.
constexpr int cobbleReach = 8;
constexpr int rimWidth = 10;
// Must match the columns that pillar() lists one by one, as edges() uses it to keep a right-hand
// pillar inside its tile.
constexpr int pillarWidth = 9;

// The kinds that throw a shadow on a lower tile to their right.
bool raised(Tile kind)
{
    return kind == Tile::upper || kind == Tile::face || kind == Tile::cliff;
}

}

void VillageGroundRenderer::grass(Canvas& canvas, int c, int r) const
{
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    for (int y = y0; y < y0 + tileSize; ++y) {
        for (int x = x0; x < x0 + tileSize; ++x) {
            // The weights add up to 1, so broad patches 40 pixels across carry finer ones of 13
            // without widening the range.
            double n = 0.6 * Noise::value(x / 40.0, y / 40.0, 3) + 0.4 * Noise::value(x / 13.0, y / 13.0, 4);
            Noise::Cell k = Noise::cell(x, y, 9, 5);
            // Shades each tuft from its cell: pixels above the cell's point turn lighter, those
            // below darker. With n = 0.5 and nearest = 4.5, offsetY = -3 gives 1.1 + 0.3 - 0.175 =
            // 1.225, grassLight, while offsetY = 3 gives 0.625, grassMid.
            double v = 2.2 * n - 0.1 * k.offsetY - 0.35 * k.nearest / 9;
            RGBA colour = v < 0.55 ? grassDark : v < 1.05 ? grassMid
                : v < 1.45                                ? grassLight
                                                          : grassBright;
            double h = hash(x, y, 11);
            if (h < 0.02)
                colour = grassSpeckDark;
            else if (h > 0.99)
                colour = grassSpeckLight;
            put(canvas, x, y, colour);
        }
    }
}

void VillageGroundRenderer::face(Canvas& canvas, int c, int r) const
{
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    for (int y = y0; y < y0 + tileSize; ++y) {
        int course = y / brickCourse;
        int m = y % brickCourse;
        for (int x = x0; x < x0 + tileSize; ++x) {
            // Shifts odd courses by 11 columns so that upright joints don't line up. At x = 10 an
            // even course is inside a brick, but an odd one has u = 21, the mortar column.
            int u = x + (course % 2 == 1 ? brickLength / 2 : 0);
            int along = u % brickLength;
            if (m == brickCourse - 1 || along == brickLength - 1) {
                put(canvas, x, y, mortar);
                continue;
            }
            // Hashed from the brick's index and course, so a whole brick shares one brightness,
            // even where a tile border cuts it.
            double l = 0.9 + 0.16 * hash(u / brickLength, course, 31);
            RGBA colour = wallStone.scaled(l);
            if (m == 0 || along == 0)
                colour = wallStoneLit.scaled(l);
            else if (m == brickCourse - 2 || along == brickLength - 2)
                colour = wallStone.scaled(0.88 * l);
            if (hash(x, y, 32) < 0.05)
                colour = colour.scaled(0.92);
            put(canvas, x, y, colour);
        }
    }

    int x1 = x0 + tileSize;
    // The wall's cap goes on the topmost face tile only. It replaces the upper brick rows, so it
    // has to follow the brick loop, and the shade below it has bricks to darken.
    if (!isAt(c, r - 1, Tile::face)) {
        run(canvas, x0, x1 - 1, y0, wallCap);
        for (int x = x0; x < x1; ++x) {
            bool joint = x % 24 == 0;
            for (int y = y0 + 1; y <= y0 + 3; ++y)
                put(canvas, x, y, joint ? stoneFace : stoneLit);
            for (int y = y0 + 4; y <= y0 + 8; ++y)
                put(canvas, x, y, joint ? stoneShade : stoneFace);
        }
        run(canvas, x0, x1 - 1, y0 + 9, stoneOutline);
        run(canvas, x0, x1 - 1, y0 + 10, mortar);
        for (int y = y0 + 11; y <= y0 + 14; ++y) {
            for (int x = x0; x < x1; ++x)
                darken(canvas, x, y, 0.18, paint);
        }
    }
    if (!isAt(c, r + 1, Tile::face))
        run(canvas, x0, x1 - 1, y0 + tileSize - 1, stoneOutline);
}

void VillageGroundRenderer::cliff(Canvas& canvas, int c, int r) const
{
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    for (int y = y0; y < y0 + tileSize; ++y) {
        for (int x = x0; x < x0 + tileSize; ++x) {
            Noise::Cell k = Noise::cell(0.8 * x, y, 11, 101); // cells stretched sideways
            // Where the two closest cell points are almost equally far away, the pixel lies on the
            // border between two stones.
            if (k.second - k.nearest < 1.3) {
                put(canvas, x, y, stoneCrack);
                continue;
            }
            double g = 0.82 + 0.2 * hash(k.cellID, 1, 102);
            RGBA colour = k.offsetY < -3 ? stoneLight : (k.offsetY > 3 || k.offsetX > 4) ? stoneShade
                                                                                         : stoneBase;
            put(canvas, x, y, colour.scaled(g));
        }
    }
    if (isAt(c, r - 1, Tile::cliff))
        return;
    // Overhanging grass, 2 to 4 rows deep, in runs of three columns.
    for (int x = x0; x < x0 + tileSize; ++x) {
        // One depth for three columns: n is 0, 1 or 2, and the dark row under it completes the
        // fringe.
        int n = int(std::floor(3 * hash(x / 3, r, 103)));
        for (int y = y0; y <= y0 + n; ++y)
            put(canvas, x, y, grassLight);
        put(canvas, x, y0 + n + 1, grassDark);
    }
}

void VillageGroundRenderer::stairs(Canvas& canvas, int c, int r) const
{
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    for (int y = y0; y < y0 + tileSize; ++y) {
        int m = y % stairStep;
        // Moves the joints by half their spacing of 18 on every other step.
        int offset = (y / stairStep) % 2 == 1 ? 9 : 0;
        for (int x = x0; x < x0 + tileSize; ++x) {
            RGBA colour;
            if (m == 0)
                colour = stairNose;
            else if (m <= 3)
                colour = (x + offset) % 18 == 0 ? stoneBase : stoneLight;
            else if (m == 4)
                colour = stoneBase;
            else if (m <= 6)
                colour = stoneShade;
            else
                colour = stoneOutline;
            if (hash(x, y, 41) < 0.05)
                colour = colour.scaled(0.92);
            put(canvas, x, y, colour);
        }
    }
    if (!isAt(c - 1, r, Tile::face))
        return;
    // The wall's shadow: a wedge from the top of the flight, narrowing a pixel every 5 rows.
    int top = isAt(c, r - 1, Tile::stairs) ? (r - 1) * tileSize : y0;
    for (int y = y0; y < y0 + tileSize; ++y) {
        // 25 rows down the shadow is 16 - 5 = 11 wide; at zero or below, the loop under it draws
        // nothing.
        int width = wallShadowWidth - (y - top) / 5;
        for (int x = x0; x < x0 + width; ++x)
            darken(canvas, x, y, 0.26, paint);
    }
}

void VillageGroundRenderer::paths(Canvas& canvas) const
{
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isLand(at(c, r)))
                continue;
            int half = tileSize / 2;
            // A quick test at the tile's centre. A corner is about 0.71 of a tile from it, so the
            // remaining 0.29 leaves room for the ragged edge that pathTile() adds.
            if (map.pathDistance(c * tileSize + half, r * tileSize + half) >= tileSize + map.pathRadius)
                continue;
            pathTile(canvas, c, r);
        }
    }
}

void VillageGroundRenderer::pathTile(Canvas& canvas, int c, int r) const
{
    double radius = map.pathRadius;
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    for (int y = y0; y < y0 + tileSize; ++y) {
        for (int x = x0; x < x0 + tileSize; ++x) {
            // The noise moves the edge by up to 5 pixels either way. At 4 pixels inside the
            // radius, noise of 0.8 gives a = radius - 1, the dark edge, while 0.1 gives radius -
            // 8, plain dirt.
            double a = map.pathDistance(x, y) + 10 * (Noise::value(x / 9.0, y / 9.0, 61) - 0.5);
            if (!(a < radius))
                continue;
            double b = Noise::value(x / 11.0, y / 11.0, 62);
            RGBA colour = b < 0.35 ? dirt[0] : b < 0.7 ? dirt[1]
                                                       : dirt[2];
            if (a > radius - 2.5)
                colour = dirtEdge;
            else if (a > radius - 5)
                colour = dirtBand;
            double h = hash(x, y, 63);
            if (h < 0.012)
                colour = dirtGrit;
            else if (h > 0.988)
                colour = dirtEdge;
            put(canvas, x, y, colour);
        }
    }
    // Up to three pebbles a tile. The seeds for x and y start six apart, so more than six tries
    // would use the same seed on both axes.
    for (int t = 0; t < 3; ++t) {
        int px = x0 + 2 + int(std::floor(28 * hash(c, r, 64 + t)));
        int py = y0 + 2 + int(std::floor(28 * hash(c, r, 70 + t)));
        // Tests the plain distance, so the margin of 8 covers the noise's 5 pixels and keeps a
        // pebble's corner off the dark edge.
        if (!(map.pathDistance(px, py) < radius - 8))
            continue;
        for (int y = py; y <= py + 1; ++y)
            run(canvas, px, px + 2, y, stoneLight);
        run(canvas, px, px + 2, py + 2, dirtEdge);
        put(canvas, px, py, stoneTop);
    }
}

void VillageGroundRenderer::cobbles(Canvas& canvas, int c, int r) const
{
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    int left = std::max(x0 - cobbleReach, 0);
    int top = std::max(y0 - cobbleReach, 0);
    int right = std::min(x0 + tileSize + cobbleReach, canvas.width());
    int bottom = std::min(y0 + tileSize + cobbleReach, canvas.height());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // Three pixels left of the tile, offsetX = -5 puts the point at x0 + 2, so the stone
            // is drawn from here. Without this test two cobbled neighbours would both darken the
            // joints where their reaches overlap.
            Noise::Cell k = Noise::cell(x, y, 12, 171);
            // A stone belongs to the tile that holds its feature point (truncated toward zero).
            if (int((x - k.offsetX) / tileSize) != c || int((y - k.offsetY) / tileSize) != r)
                continue;
            // Skips the whole cell, joints included, so the ground below shows through.
            if (hash(k.cellID, 3, 172) <= 0.07)
                continue; // a missing stone
            double gap = k.second - k.nearest;
            if (gap < 1.6) {
                darken(canvas, x, y, 0.28, paint);
                continue;
            }
            RGBA colour;
            if (gap < 3.2)
                colour = k.offsetY < 0 ? stoneTop : stoneShade;
            else
                colour = k.offsetX < -1 && k.offsetY < -1 ? stoneLight : stoneBase;
            if (hash(x, y, 174) < 0.06)
                colour = colour.scaled(0.9);
            // On some stones, a crack through the cell's point that moves one pixel left for every
            // two down.
            if (hash(k.cellID, 5, 175) < 0.12 && std::abs(k.offsetX + 0.5 * k.offsetY) < 0.6)
                colour = stoneShade;
            put(canvas, x, y, colour.scaled(0.88 + 0.2 * hash(k.cellID, 4, 173)));
        }
    }
}

void VillageGroundRenderer::edges(Canvas& canvas, int c, int r) const
{
    if (!map.contains(c, r))
        return;
    Tile kind = at(c, r);
    // Empty beyond the map, where the comparisons below are false, so the map's border gets no rim
    // or pillar.
    std::optional<Tile> left = map.tileAt(c - 1, r);
    std::optional<Tile> right = map.tileAt(c + 1, r);
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    int x1 = x0 + tileSize;

    switch (kind) {
    case Tile::lower: {
        if (isAt(c, r - 1, Tile::cliff) || isAt(c, r - 1, Tile::face)) {
            for (int x = x0; x < x1; ++x) {
                int n = hash(x / 3, r, 51) < 0.35 ? 14 : 12;
                for (int y = y0; y < y0 + n; ++y)
                    darken(canvas, x, y, 0.3, paint);
            }
        }
        // Separate from the shadow above, so a corner under one wall and beside another is
        // darkened by both.
        if (left && raised(*left)) {
            for (int y = y0; y < y0 + tileSize; ++y) {
                int n = hash(c, y / 3, 52) < 0.35 ? 14 : 12;
                for (int x = x0; x < x0 + n; ++x)
                    darken(canvas, x, y, 0.3, paint);
            }
        }
        return;
    }
    case Tile::upper:
        if (right == Tile::lower)
            rim(canvas, x1 - rimWidth, y0, tileSize);
        if (left == Tile::lower)
            rim(canvas, x0, y0, tileSize);
        return;
    case Tile::face:
    case Tile::cliff: {
        if (right == Tile::lower)
            rim(canvas, x1 - rimWidth, y0, tileSize);
        if (left == Tile::lower)
            rim(canvas, x0, y0, tileSize);
        // A pillar is stacked from tiles of the same kind, and only the highest carries the cap.
        bool top = !isAt(c, r - 1, kind);
        if (right == Tile::stairs)
            pillar(canvas, x1 - pillarWidth, y0, top);
        if (left == Tile::stairs)
            pillar(canvas, x0, y0, top);
        return;
    }
    case Tile::stairs:
    case Tile::water:
    case Tile::waterfall:
    case Tile::bridge:
        return;
    }
}

void VillageGroundRenderer::rim(Canvas& canvas, int x, int y, int height) const
{
    for (int row = y; row < y + height; ++row) {
        for (int i = 0; i < rimWidth; ++i) {
            RGBA colour;
            if (i == 0 || i == rimWidth - 1) {
                colour = stoneOutline;
            } else if (i <= 2) {
                colour = stoneLit;
            } else {
                // Squeezes the cells sideways to about 9 / 1.6 = 5.6 pixels, small enough for the
                // six columns between the lit edge and the outline.
                Noise::Cell k = Noise::cell(1.6 * (x + i), row, 9, 161);
                colour = k.second - k.nearest < 1.2 ? stoneShade : k.offsetY < -2 ? stoneLight
                                                                                  : stoneFace;
            }
            put(canvas, x + i, row, colour);
        }
    }
}

void VillageGroundRenderer::pillar(Canvas& canvas, int x, int y, bool top) const
{
    for (int row = y; row < y + tileSize; ++row) {
        put(canvas, x, row, stoneOutline);
        run(canvas, x + 1, x + 2, row, stoneLit);
        run(canvas, x + 3, x + 6, row, stoneFace);
        put(canvas, x + 7, row, pillarEdge);
        put(canvas, x + 8, row, stoneOutline);
        // Counts canvas rows, not rows of the tile, so the bands stay evenly spaced down a stacked
        // pillar.
        if (row % 12 == 0)
            run(canvas, x + 1, x + 7, row, stoneShade);
    }
    if (!top)
        return;
    // The cap is 11 wide and rises 4 rows into the tile above, so that tile has to be painted
    // first. At the canvas's edge put() drops what sticks out.
    for (int row = y - 3; row <= y; ++row)
        run(canvas, x - 1, x + 9, row, stoneLit);
    run(canvas, x - 1, x + 9, y - 4, stoneOutline);
    run(canvas, x - 1, x + 9, y + 1, stoneOutline);
}

}
