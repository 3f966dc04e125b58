/*
 * Paints the village map into a new canvas and draws the small decoration that lies on top of the
 * terrain. The order of passes carries the layering: base tiles first, then paths, water, cobbles,
 * edges, bridge, garden and details, each covering what it meets. The garden and windows stand at
 * fixed places, while ivy, wall-foot tufts and the scatter draw their places from one seeded
 * generator passed by reference. Because those three share its state, an extra or missing draw in
 * one of them moves everything placed after it.
 */
#include "core/HalfWorld/Village/GroundPixels.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <array>
#include <span>

namespace dioravel {

using namespace GroundPixels;
using Noise::hash;

namespace {

// A change here rearranges ivy, tufts and scatter together; windows, garden and cloth use no
// random draws and stay put.
constexpr std::uint64_t detailSeed = 99;

// Garden and cloth places, in tiles of the renderer's size (the cloth in pixels).
constexpr int gardenCol = 45, gardenEndCol = 51, gardenRow = 33, gardenEndRow = 37;
// Serves both as the period of the soil stripes and as the distance between crop rows. Rows start
// 6 pixels below the bed's top, so each one falls on the same stripe, soil[1].
constexpr int furrowSpacing = 16;
// Upper limits only, since garden() stops at the bed's edge. With 32-pixel tiles all of them fit:
// the last row lies at 114 with the limit at 116, the last plant at 172 with the limit at 178.
constexpr int cropRows = 7, cropsPerRow = 13, cropSpacing = 13;
// Fixed pixels, so unlike the garden bed the cloth does not move when tileSize changes.
constexpr int clothX = 646, clothY = 996, clothW = 52, clothH = 22;
constexpr int clothBorder = 3, clothCheck = 4;
// Column and row of each window. The map is not asked what stands there, so a change of the walls
// needs a change here.
constexpr int windowTiles[][2] = { { 23, 16 }, { 39, 16 }, { 46, 16 }, { 4, 10 }, { 16, 10 } };
// The scatter keeps out of the garden's tiles.
constexpr int keepOutFirstRow = 33, keepOutLastRow = 36, keepOutFirstCol = 45, keepOutLastCol = 50;

// From the top of a furrow down: 2 rows, 7 rows, then the remaining 7.
constexpr RGBA soil[] = { rgb(138, 94, 56), rgb(122, 82, 51), rgb(140, 96, 60) };
constexpr RGBA cabbage[] = { rgb(63, 107, 42), rgb(111, 168, 74), rgb(154, 203, 106) };
constexpr RGBA carrot = rgb(224, 122, 42);
constexpr RGBA carrotTip = rgb(180, 90, 30);
constexpr RGBA carrotLeaf = rgb(95, 154, 58);
constexpr RGBA clothEdge = rgb(142, 59, 42);
constexpr RGBA clothChecks[] = { rgb(200, 100, 74), rgb(224, 176, 122) };
constexpr RGBA windowGlass = rgb(54, 50, 45);
constexpr RGBA windowGlint = rgb(87, 82, 75);
constexpr RGBA spikeLight = rgb(148, 121, 194);
constexpr RGBA spikeDark = rgb(108, 81, 154);
constexpr RGBA flowerCentre = rgb(242, 198, 74);

// dx is where the blade stands relative to the tuft's x, and its sign also decides which way the
// blade leans; h is its height in pixels.
struct Blade {
    int dx, h;
};
constexpr Blade tuft0[] = { { -1, 4 }, { 1, 5 }, { 2, 3 } };
constexpr Blade tuft1[] = { { -3, 5 }, { -1, 7 }, { 1, 6 }, { 3, 4 } };
constexpr Blade tuft2[] = { { -5, 5 }, { -3, 8 }, { -1, 10 }, { 1, 9 }, { 3, 7 }, { 5, 5 }, { 0, 6 } };
// Indexed by the size given to tuft(). wallFootTufts() and scatter() choose sizes with their own
// constants, so a tuft added here is not picked until they change too.
constexpr std::array<std::span<const Blade>, 3> tufts { tuft0, tuft1, tuft2 };

struct Offset {
    int dx, dy;
};
// The span does not own its offsets; they must outlive the cluster, as the constant arrays below
// do.
struct Cluster {
    std::span<const Offset> flowers;
    RGBA petals;
};
constexpr Offset whiteOffsets[] = { { 0, 0 }, { 5, 2 }, { 2, 5 }, { -3, 3 }, { 7, -1 } };
constexpr Offset yellowOffsets[] = { { 0, 0 }, { 4, 3 }, { -3, 2 } };
constexpr Offset pinkOffsets[] = { { 0, 0 }, { 4, 2 }, { 1, 4 } };
constexpr Cluster whiteFlowers { whiteOffsets, rgb(244, 241, 226) };
constexpr Cluster yellowFlowers { yellowOffsets, rgb(242, 198, 74) };
constexpr Cluster pinkFlowers { pinkOffsets, rgb(240, 169, 201) };

// Each offset is the centre of one flower: four petals around it and a stem from 2 to 5 pixels
// below. Where flowers touch, the later one covers the earlier.
void flowers(Canvas& canvas, int px, int py, const Cluster& cluster)
{
    for (Offset o : cluster.flowers) {
        int fx = px + o.dx;
        int fy = py + o.dy;
        canvas.line(fx, fy + 2, fx, fy + 5, grassDark);
        canvas.set(fx, fy - 1, cluster.petals);
        canvas.set(fx - 1, fy, cluster.petals);
        canvas.set(fx + 1, fy, cluster.petals);
        canvas.set(fx, fy + 1, cluster.petals);
        canvas.set(fx, fy, flowerCentre);
    }
}

void flowerSpikes(Canvas& canvas, int px, int py)
{
    for (int b = 0; b < 5; ++b) {
        int sx = px + 3 * b - 6;
        // Odd stems stand 2 pixels lower, which breaks up the straight row.
        int base = b % 2 == 1 ? py + 2 : py;
        canvas.line(sx, base, sx, base - 3, grassDark);
        // Gives 0, 1, 2, 0, 1 for the five stems, so the spikes are 5, 6, 7, 5 and 6 pixels tall.
        int e = b < 3 ? b : b - 3;
        for (int k = 0; k <= e + 4; ++k) {
            canvas.set(sx, base - 4 - k, k % 2 == 0 ? spikeLight : spikeDark);
            // For these values of e, (e | 4) equals e + 4, the topmost k. Side pixels therefore
            // skip the first and last pixel of a spike and alternate right for even k, left for
            // odd.
            if (k > 0 && k < (e | 4))
                canvas.set(k % 2 == 0 ? sx + 1 : sx - 1, base - 4 - k, k % 3 == 0 ? spikeDark : spikeLight);
        }
    }
}

void pebble(Canvas& canvas, int px, int py)
{
    run(canvas, px, px + 2, py, stoneLight);
    run(canvas, px, px + 2, py + 1, stoneLight);
    run(canvas, px, px + 2, py + 2, stoneShade);
    put(canvas, px, py, stoneTop);
}

}

Canvas VillageGroundRenderer::render() const
{
    Canvas canvas(tileSize * map.cols, tileSize * map.rows);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            switch (at(c, r)) {
            // Water and bridge tiles need grass as well, because the water pass leaves their drier
            // pixels unpainted and the base shows through.
            case Tile::lower:
            case Tile::upper:
            case Tile::water:
            case Tile::bridge:
                grass(canvas, c, r);
                break;
            case Tile::face:
                face(canvas, c, r);
                break;
            case Tile::stairs:
                stairs(canvas, c, r);
                break;
            case Tile::cliff:
                cliff(canvas, c, r);
                break;
            case Tile::waterfall:
                break; // the water pass paints it
            }
        }
    }
    paths(canvas);
    // After the paths, so that water and banks cover a path that runs into them.
    water(canvas);
    // A separate loop, since stones reach into neighbouring tiles and a base tile painted later
    // would cut them off.
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (map.isCobble(c, r))
                cobbles(canvas, c, r);
        }
    }
    // Waits for all cobbles for the same reason: a neighbour's stones would otherwise spill over
    // finished rims and shadows.
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c)
            edges(canvas, c, r);
    }
    // Needs the finished water, which its shadow darkens in place.
    bridge(canvas);
    garden(canvas);
    details(canvas);
    return canvas;
}

void VillageGroundRenderer::garden(Canvas& canvas) const
{
    int t = tileSize;
    int bedTop = gardenRow * t + 12;
    for (int y = bedTop; y <= gardenEndRow * t - 9; ++y) {
        // Position within the furrow: 25 rows below the top gives 25 % 16 = 9, the first row of
        // soil[2].
        int v = (y - bedTop) % furrowSpacing;
        RGBA furrow = v < 2 ? soil[0] : v < 9 ? soil[1]
                                              : soil[2];
        for (int x = gardenCol * t + 8; x <= gardenEndCol * t - 9; ++x)
            put(canvas, x, y, hash(x, y, 121) < 0.06 ? furrow.scaled(0.85) : furrow);
    }

    for (int k = 0; k < cropRows; ++k) {
        int y = gardenRow * t + 18 + furrowSpacing * k;
        if (y >= gardenEndRow * t - 12)
            break;
        for (int j = 0; j < cropsPerRow; ++j) {
            int x = gardenCol * t + 16 + cropSpacing * j;
            if (x >= gardenEndCol * t - 14)
                break;
            // Even rows, the first included, are cabbages built from three shrinking ellipses; odd
            // rows are carrots.
            if (k % 2 == 0) {
                canvas.ellipse(x, y + 1, 5.5, 4.5, cabbage[0]);
                canvas.ellipse(x, y, 4.5, 4, cabbage[1]);
                canvas.ellipse(x - 1, y - 1, 2.5, 2, cabbage[2]);
                continue;
            }
            for (int row = y + 1; row <= y + 4; ++row)
                run(canvas, x - 1, x + 1, row, carrot);
            put(canvas, x, y + 5, carrotTip);
            for (auto [dx, dy] : { std::pair { -2, -2 }, { 0, -3 }, { 2, -2 }, { -1, -1 }, { 1, -1 } })
                put(canvas, x + dx, y + dy, carrotLeaf);
        }
    }

    for (int ly = 0; ly < clothH; ++ly) {
        for (int lx = 0; lx < clothW; ++lx) {
            bool border = lx < clothBorder || ly < clothBorder || lx >= clothW - clothBorder || ly >= clothH - clothBorder;
            // Checks are counted from the cloth's corner, not from inside the border. The border
            // hides 3 of the first 4 pixels, so the outermost check column shows only 1 pixel
            // wide.
            RGBA colour = border ? clothEdge : clothChecks[(lx / clothCheck + ly / clothCheck) % 2];
            put(canvas, clothX + lx, clothY + ly, colour);
        }
    }
}

// Works from the outside in, each smaller rectangle covering the middle of the last, so the order
// of the loops makes the frame.
void VillageGroundRenderer::window(Canvas& canvas, int x, int y) const
{
    for (int row = y; row <= y + 14; ++row)
        run(canvas, x, x + 15, row, stoneOutline);
    for (int row = y + 1; row <= y + 13; ++row)
        run(canvas, x + 1, x + 14, row, stoneLit);
    for (int row = y + 3; row <= y + 11; ++row)
        run(canvas, x + 3, x + 12, row, windowGlass);
    // The bars cross at (x + 7, y + 7) and split the glass into four panes, 4 pixels wide on the
    // left and 5 on the right. The glint below fills the top row of the upper left pane.
    for (int row = y + 3; row <= y + 11; ++row)
        put(canvas, x + 7, row, stoneFace);
    run(canvas, x + 3, x + 12, y + 7, stoneFace);
    run(canvas, x + 3, x + 6, y + 3, windowGlint);
    run(canvas, x, x + 15, y + 15, stoneFace);
    run(canvas, x, x + 15, y + 16, stoneOutline);
}

void VillageGroundRenderer::tuft(Canvas& canvas, int x, int y, int size) const
{
    if (size < 0 || size >= int(tufts.size()))
        return;
    for (Blade blade : tufts[std::size_t(size)]) {
        int lean = blade.dx > 0 ? 1 : blade.dx < 0 ? -1
                                                   : 0;
        for (int i = 0; i < blade.h; ++i) {
            RGBA colour = i == blade.h - 1 ? grassTip : i <= 1 ? grassDark
                                                               : grassBright;
            // Pixels above half height shift one step outward, which bends the blade. For { -5, 5
            // }, steps 0 to 2 stand at x - 5 and steps 3 and 4 at x - 6; the colours run dark,
            // dark, bright, bright, tip.
            put(canvas, x + blade.dx + (i > blade.h / 2 ? lean : 0), y - i, colour);
        }
    }
}

void VillageGroundRenderer::details(Canvas& canvas) const
{
    SeededRNG rng(detailSeed);
    for (auto [tx, ty] : windowTiles)
        window(canvas, tileSize * tx + 8, tileSize * ty + 16);
    // Keep these three calls in this order, or the same seed gives a different village.
    ivy(canvas, rng);
    wallFootTufts(canvas, rng);
    scatter(canvas, rng);
}

void VillageGroundRenderer::ivy(Canvas& canvas, SeededRNG& rng) const
{
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            // Only the topmost face tile of a wall starts a strand. A face in row 0 counts as
            // topmost, since isAt() is false off the map.
            if (at(c, r) != Tile::face || isAt(c, r - 1, Tile::face))
                continue;
            if (rng.realUpTo(0, 1) >= 0.45)
                continue;
            int x = c * tileSize + 4 + int(rng.below(24));
            int length = 10 + int(rng.below(29));
            for (int j = 0; j < length; ++j) {
                int y = r * tileSize + 9 + j;
                // The strand wanders one pixel sideways at every fifth step, and each turn costs a
                // draw: a length of 23 turns at j = 4, 9, 14 and 19.
                if (j % 5 == 4)
                    x += rng.boolean() ? 1 : -1;
                put(canvas, x, y, grassDark);
                if (j % 3 != 0)
                    continue;
                // Leaves come every third pixel and change sides: left at j = 0, right at 3, left
                // at 6.
                int side = j % 6 == 0 ? -1 : 1;
                put(canvas, x + side, y, grassLight);
                put(canvas, x + 2 * side, y, grassBright);
                put(canvas, x + side, y + 1, grassMid);
            }
        }
    }
}

void VillageGroundRenderer::wallFootTufts(Canvas& canvas, SeededRNG& rng) const
{
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (at(c, r) != Tile::lower || !(isAt(c, r - 1, Tile::cliff) || isAt(c, r - 1, Tile::face)))
                continue;
            for (int attempt = 0; attempt < 3; ++attempt) {
                // A failed attempt makes one call on the generator and a successful one three, so
                // this threshold also affects everything placed later.
                if (rng.realUpTo(0, 1) >= 0.7)
                    continue;
                int off = 3 + int(rng.below(26));
                int size = int(rng.below(3));
                // Rooted 2 pixels inside the low tile, so the blades rise over the foot of the
                // wall above.
                tuft(canvas, c * tileSize + off, r * tileSize + 2, size);
            }
        }
    }
}

void VillageGroundRenderer::scatter(Canvas& canvas, SeededRNG& rng) const
{
    double radius = map.pathRadius;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isLand(at(c, r)))
                continue;
            // Skipped tiles make no draws, so moving this area also changes the scatter in the
            // tiles that follow.
            if (r >= keepOutFirstRow && r <= keepOutLastRow && c >= keepOutFirstCol && c <= keepOutLastCol)
                continue;
            for (int attempt = 0; attempt < 3; ++attempt) {
                // All three values are drawn before any test. Each attempt thus makes the same
                // calls whatever it paints, and a change to paths, cobbles or thresholds leaves
                // other places as they were.
                int px = c * tileSize + 4 + int(rng.below(24));
                int py = r * tileSize + 8 + int(rng.below(22));
                double v = rng.realUpTo(0, 1);

                // The limit lies just below the 0.27 at which the water pass starts painting
                // banks, which keeps plants off the rock.
                if (wetness(px, py) > 0.25 || map.isCobble(c, r)) {
                    if (map.isCobble(c, r) && v < 0.12)
                        tuft(canvas, px, py, 0);
                    continue;
                }
                double toPath = map.pathDistance(px, py);
                if (toPath < radius + 3) {
                    if (toPath > radius - 2 && v < 0.5)
                        tuft(canvas, px, py, 0); // grass along the path's edge
                    continue;
                }
                // The same v now chooses the kind, so the limits below are cumulative and must
                // stay in ascending order.
                if (v < 0.2) {
                    tuft(canvas, px, py, v < 0.07 ? 2 : v < 0.14 ? 1
                                                                 : 0);
                    continue;
                }
                // Scales the share of flowers, spikes and pebbles. With 2.2 something is placed up
                // to v = 0.552, with 0.8 only up to 0.328; v = 0.33 gives white flowers in a
                // meadow and nothing elsewhere.
                double w = Noise::value(px / 90.0, py / 90.0, 151) > 0.55 ? 2.2 : 0.8; // flowery meadows
                if (v < 0.2 + 0.07 * w)
                    flowers(canvas, px, py, whiteFlowers);
                else if (v < 0.2 + 0.11 * w)
                    flowerSpikes(canvas, px, py);
                else if (v < 0.2 + 0.13 * w)
                    flowers(canvas, px, py, yellowFlowers);
                else if (v < 0.2 + 0.145 * w)
                    flowers(canvas, px, py, pinkFlowers);
                else if (v < 0.2 + 0.16 * w)
                    pebble(canvas, px, py);
            }
        }
    }
}

}
