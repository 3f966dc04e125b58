/*
 * Works out how wet each point of the village is and paints water, banks, lily pads and the stone
 * bridge from that. Wetness is the weighted share of wet tiles around a point plus a little noise,
 * and fixed limits on it separate open water, bank rock and untouched ground. The water pass
 * visits whole pixels, so it builds a table of tile weights once and hands it down to the
 * per-pixel lookup. Lily pads and the bridge shadow ask for wetness directly. Both paint over
 * finished water, so they have to come after it.
 */
#include "core/HalfWorld/Village/GroundPixels.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "core/HalfWorld/Village/VillageTiles.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

using namespace GroundPixels;
using Noise::hash;

namespace {

constexpr RGBA deepWater = rgb(49, 102, 146);
constexpr RGBA midWater = rgb(59, 120, 168);
constexpr RGBA shallowWater = rgb(85, 152, 196);
constexpr RGBA glint = rgb(168, 221, 240);
constexpr RGBA foam = rgb(230, 244, 248);
constexpr RGBA padShadow = rgb(43, 92, 134);
constexpr RGBA pad = rgb(94, 154, 54);
constexpr RGBA padLight = rgb(121, 180, 70);
constexpr RGBA padNotch = rgb(48, 100, 144);
constexpr RGBA pink = rgb(240, 169, 201);
constexpr RGBA yellow = rgb(242, 198, 74);

// nearWater() uses the same reach, which is what lets water() skip tiles; the weight table's size
// follows from it too.
constexpr int wetReach = 2; // tiles around a point that make up its wetness
// Period of the dark vertical lines in a waterfall, counted from the canvas's left edge. Each line
// is 4 pixels wide, for example x = 126 to 129.
constexpr int waterfallStripe = 64;
// The pads have a generator of their own, so changes to them do not move the plants placed by
// details().
constexpr std::uint64_t lilySeed = 17;

// The Gaussian weight of a tile whose centre lies (dx, dy) tiles from the point.
double tileWeight(double dx, double dy)
{
    // A tile centred on the point weighs 1, one tile away about 0.33, two tiles away about 0.01,
    // so cutting off beyond wetReach loses little.
    return std::exp(-(dx * dx + dy * dy) / 0.9);
}

// Roughens the shore line by up to 0.07 either way.
double wetNoise(double x, double y)
{
    return 0.14 * (Noise::value(x / 9, y / 9, 81) - 0.5);
}

}

double VillageGroundRenderer::wetness(double x, double y) const
{
    if (map.rows <= 0 || map.cols <= 0)
        return wetNoise(x, y); // no tile is wet
    double e = x / tileSize;
    double g = y / tileSize;
    double fx = std::floor(e);
    double fy = std::floor(g);
    double weighted = 0;
    double total = 0;
    for (int j = -wetReach; j <= wetReach; ++j) {
        double cy = fy + j;
        // Beyond the map the nearest border tile is repeated, so water at the edge carries on
        // outward. Clamping before the cast keeps a far-off coordinate from overflowing int.
        int row = int(std::clamp(cy, 0.0, double(map.rows - 1)));
        for (int i = -wetReach; i <= wetReach; ++i) {
            double cx = fx + i;
            int column = int(std::clamp(cx, 0.0, double(map.cols - 1)));
            // Uses the unclamped centre, so a repeated border tile still weighs by the place it
            // stands in for.
            double w = tileWeight(cx + 0.5 - e, cy + 0.5 - g);
            if (isWet(at(column, row)))
                weighted += w;
            total += w;
        }
    }
    // The sum of weights changes with the point's place in its tile, hence the division. With all
    // 25 tiles wet the share is 1, and noise moves it between 0.93 and 1.07.
    return weighted / total + wetNoise(x, y);
}

namespace {

constexpr int wetSpan = 2 * wetReach + 1;
constexpr std::size_t weightsPerPlace = wetSpan * wetSpan + 1; // the 25 weights and their total

// x - tileSize * floor(x / tileSize) and floor(x / tileSize), for any sign of x.
std::pair<int, int> splitPixel(int x, int tileSize)
{
    // Rounds toward minus infinity, where plain division would round toward zero. With 32-pixel
    // tiles, x = -5 gives tile -1 and remainder 27. Negative values do occur, as waterTile() looks
    // a few pixels above the top row.
    int tile = x >= 0 ? x / tileSize : -((-x + tileSize - 1) / tileSize);
    return { x - tile * tileSize, tile };
}

}

std::vector<double> VillageGroundRenderer::pixelWeights() const
{
    // For whole pixels every distance below is a multiple of 1 / (2 tileSize), so the weights
    // come out bit for bit as wetness() computes them wherever the tile lies.
    std::vector<double> weights;
    weights.reserve(std::size_t(tileSize) * std::size_t(tileSize) * weightsPerPlace);
    for (int ym = 0; ym < tileSize; ++ym) {
        double g = double(ym) / tileSize;
        for (int xm = 0; xm < tileSize; ++xm) {
            double e = double(xm) / tileSize;
            double total = 0;
            // Rows outside, columns inside: pixelWetness() reads the weights back in this order,
            // and the total is summed as in wetness(), which keeps the two results equal.
            for (int j = -wetReach; j <= wetReach; ++j) {
                for (int i = -wetReach; i <= wetReach; ++i) {
                    double w = tileWeight(double(i) + 0.5 - e, double(j) + 0.5 - g);
                    weights.push_back(w);
                    total += w;
                }
            }
            weights.push_back(total);
        }
    }
    return weights;
}

// Needs a map with at least one tile, unlike wetness(), because clamping to an upper bound below 0
// is undefined. The calls here come from existing tiles, so that holds.
double VillageGroundRenderer::pixelWetness(int x, int y, const std::vector<double>& weights) const
{
    auto [xm, fx] = splitPixel(x, tileSize);
    auto [ym, fy] = splitPixel(y, tileSize);
    const double* w = weights.data() + (std::size_t(ym) * std::size_t(tileSize) + std::size_t(xm)) * weightsPerPlace;
    double weighted = 0;
    for (int j = -wetReach; j <= wetReach; ++j) {
        int row = std::clamp(fy + j, 0, map.rows - 1);
        // w moves on for dry tiles too, so after both loops it points at the total stored behind
        // the 25 weights.
        for (int i = -wetReach; i <= wetReach; ++i, ++w) {
            if (isWet(at(std::clamp(fx + i, 0, map.cols - 1), row)))
                weighted += *w;
        }
    }
    return weighted / *w + wetNoise(x, y);
}

// When this is false, no tile that wetness() would consult is wet. Wetness then is noise of at
// most 0.07, far below the bank limit, so skipping the tile changes no pixel.
bool VillageGroundRenderer::nearWater(int c, int r) const
{
    for (int j = std::max(r - wetReach, 0); j <= std::min(r + wetReach, map.rows - 1); ++j) {
        for (int i = std::max(c - wetReach, 0); i <= std::min(c + wetReach, map.cols - 1); ++i) {
            if (isWet(at(i, j)))
                return true;
        }
    }
    return false;
}

void VillageGroundRenderer::water(Canvas& canvas) const
{
    std::vector<double> weights = pixelWeights();
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            Tile kind = at(c, r);
            // Walls, stairs and cliffs keep their base painting even beside water.
            if (kind == Tile::face || kind == Tile::stairs || kind == Tile::cliff || !nearWater(c, r))
                continue;
            waterTile(canvas, c, r, weights);
        }
    }
    lilyPads(canvas);
}

void VillageGroundRenderer::waterTile(Canvas& canvas, int c, int r, const std::vector<double>& weights) const
{
    int x0 = c * tileSize;
    int y0 = r * tileSize;
    bool waterfall = at(c, r) == Tile::waterfall;
    for (int y = y0; y < y0 + tileSize; ++y) {
        for (int x = x0; x < x0 + tileSize; ++x) {
            if (waterfall) {
                double w = Noise::value(x / 2.5, y / 26.0, 95); // streaks drawn out downward
                // Remainders 0, 1, 62 and 63 make the dark line; the noise decides the colour
                // between lines.
                int m = x % waterfallStripe;
                RGBA colour = (m < 2 || m > waterfallStripe - 3) ? midWater : w > 0.62 ? foam
                    : w > 0.42                                                         ? glint
                                                                                       : shallowWater;
                put(canvas, x, y, colour);
                continue;
            }
            double wetHere = pixelWetness(x, y, weights);
            // Above 0.5 is water, shading to deep above 0.85; above 0.27 is bank; anything drier
            // keeps the grass or path already there.
            if (wetHere > 0.5) {
                RGBA colour = wetHere > 0.85 ? deepWater : wetHere > 0.62 ? midWater
                                                                          : shallowWater;
                // The noise is stretched to 22 pixels across but 4 down, which gives flat, wide
                // ripples.
                double ripple = Noise::value(x / 22.0, 0.25 * y, 82);
                if (ripple > 0.74)
                    colour = colour.mix(shallowWater, 0.7);
                if (ripple > 0.82 && hash(x, y, 83) < 0.5)
                    colour = glint;
                // A dry point 5 pixels higher means the upper bank is close. The shading comes
                // last so that it dims ripples and glints as well.
                if (pixelWetness(x, y - 5, weights) <= 0.5)
                    colour = colour.scaled(0.78); // the upper bank's shadow
                put(canvas, x, y, colour);
            } else if (wetHere > 0.27) {
                // If wetness 3 pixels higher is below the bank limit, this pixel is at the bank's
                // upper rim and may carry moss.
                put(canvas, x, y, bankRock(x, y, pixelWetness(x, y - 3, weights) < 0.27));
            }
        }
    }
}

RGBA VillageGroundRenderer::bankRock(double x, double y, bool top) const
{
    Noise::Cell k = Noise::cell(x, y, 8, 91);
    // Nearly equal distances to the two closest cell centres mark the joint between two stones.
    if (k.second - k.nearest < 1.2)
        return stoneCrack;
    // Hashed from the cell, not the pixel, so a whole stone shares one brightness between 0.88 and
    // 1.08. Joints have already returned and stay unscaled.
    double s = 0.88 + 0.2 * hash(k.cellID, 0, 92);
    RGBA colour;
    if (k.offsetY < -2.2) {
        // Moss is decided pixel by pixel; the floors turn the coordinates into the whole numbers
        // hash() is given here.
        bool moss = top && hash(std::int64_t(std::floor(x)), std::int64_t(std::floor(y)), 93) < 0.35;
        colour = moss ? grassLight : stoneTop;
    } else if (k.offsetY > 2.5 || k.offsetX > 3) {
        colour = stoneShade;
    } else {
        colour = stoneLight;
    }
    return colour.scaled(s);
}

void VillageGroundRenderer::lilyPads(Canvas& canvas) const
{
    SeededRNG rng(lilySeed);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (at(c, r) != Tile::water)
                continue;
            // Tiles use differing numbers of draws depending on where they drop out, so a change
            // to the map's water can move all later pads.
            if (rng.realUpTo(0, 1) >= 0.22)
                continue;
            double px = c * tileSize + rng.realThrough(8, 24);
            double py = r * tileSize + rng.realThrough(8, 24);
            // Well above the shore's 0.5, to keep pads out on open water.
            if (wetness(px, py) <= 0.75)
                continue;
            double rr = rng.realThrough(4, 6.5);
            // Shadow, leaf and highlight are stacked in that order, and the notch is then cut from
            // the centre toward the right rim.
            canvas.ellipse(px, py + 1, rr, 0.7 * rr, padShadow);
            canvas.ellipse(px, py, rr, 0.7 * rr, pad);
            canvas.ellipse(px - 1, py - 1, 0.6 * rr, 0.4 * rr, padLight);
            canvas.line(int(std::floor(px)), int(std::floor(py)), int(std::floor(px + rr)), int(std::floor(py - 1)), padNotch);
            if (rng.realUpTo(0, 1) >= 0.4)
                continue;
            int fx = int(std::floor(px));
            int fy = int(std::floor(py));
            run(canvas, fx - 1, fx + 1, fy - 2, pink);
            run(canvas, fx - 1, fx + 1, fy - 1, pink);
            put(canvas, fx, fy - 3, pink);
            // Comes last because it replaces the middle of the lower pink row.
            put(canvas, fx, fy - 1, yellow);
        }
    }
}

void VillageGroundRenderer::bridge(Canvas& canvas) const
{
    std::optional<TileBounds> tiles = TileBounds::of(map, Tile::bridge);
    if (!tiles)
        return;
    auto [minC, maxC, minR, maxR] = *tiles;

    // The deck reaches 20 pixels beyond the bridge tiles on both sides.
    int xL = tileSize * (minC - 1) + 12;
    // The overhang is tileSize - 12, which makes 20 for 32-pixel tiles. xR and yB lie one past the
    // deck's last pixel.
    int xR = tileSize * (maxC + 2) - 12;
    int yT = tileSize * minR + 2;
    int yB = tileSize * (maxR + 1) - 2;
    int mid = (xL + xR) / 2;
    int span = xR - xL;

    for (int y = yB; y <= tileSize * (maxR + 1) + 11; ++y) {
        for (int x = xL + 10; x <= xR - 11; ++x) {
            double across = 2.0 * (x - mid) / span;
            // The shadow's lower edge is a parabola: 14 rows deep at mid-span, 10.5 halfway to
            // either end, 0 at the ends. The 0.5 limit is the water pass's own, so banks are not
            // darkened.
            if (wetness(x, y) > 0.5 && y - yB < 14 * (1 - across * across))
                darken(canvas, x, y, 0.35, paint);
        }
    }

    // Laid over the shadow and under the parapets, which cover 3 rows of deck on either side.
    for (int y = yT; y < yB; ++y) {
        for (int x = xL; x < xR; ++x) {
            Noise::Cell k = Noise::cell(x, y, 9, 111);
            RGBA colour;
            if (k.second - k.nearest < 1.1)
                colour = stoneShade;
            else if (k.offsetY < -2.5)
                colour = stoneTop;
            else
                colour = stoneLight.scaled(0.92 + 0.14 * hash(k.cellID, 2, 112));
            put(canvas, x, y, colour);
        }
    }

    // m is the top row of a parapet 9 rows high, north side first.
    for (int m : { yT - 6, yB - 3 }) {
        bool south = m == yB - 3;
        for (int x = xL; x < xR; ++x) {
            put(canvas, x, m, stoneOutline);
            put(canvas, x, m + 1, stoneLit);
            put(canvas, x, m + 2, stoneLit);
            for (int y = m + 3; y <= m + 6; ++y)
                put(canvas, x, y, x % 20 == 0 ? stoneShade : stoneFace);
            put(canvas, x, m + 7, stoneShade);
            put(canvas, x, m + 8, stoneOutline);
        }
        // Only the south parapet casts a shadow, fading over the two rows below it.
        if (south) {
            for (int x = xL; x < xR; ++x) {
                darken(canvas, x, m + 9, 0.3, paint);
                darken(canvas, x, m + 10, 0.2, paint);
            }
        }
        // The end posts are 10 pixels wide and stand 4 pixels beyond the deck. They follow the
        // rails so that they cover the rail ends.
        for (int post : { xL - 4, xR - 6 }) {
            for (int y = m - 2; y <= m + 9; ++y) {
                run(canvas, post, post + 9, y, stoneFace);
                run(canvas, post + 1, post + 3, y, stoneLit);
            }
            // The outline disc must precede the smaller ones, which leave just its rim visible;
            // the highlight sits up and to the left.
            canvas.ellipse(post + 5, m - 5, 5, 5, stoneOutline);
            canvas.ellipse(post + 5, m - 5, 4, 4, stoneFace);
            canvas.ellipse(post + 4, m - 6, 2, 2, stoneTop);
            run(canvas, post, post + 9, m + 10, stoneOutline);
        }
    }
}

}
