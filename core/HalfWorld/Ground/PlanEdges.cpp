// Sand with a smooth edge for every layout but the village, and for plan-built arctic and baked
// maps the rounded shorelines and the lips where raised ground meets low ground.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dioravel {

namespace {

// Paints sand and softens the borders that the square tile grid would otherwise show. Sand and
// shores share one method: a value per tile is sampled per pixel, shaken by noise and cut at 0.5,
// so the border wanders across tile lines. sand works tile by tile, while planEdges covers the
// whole map and acts only when the world has a plan. The shore steps copy pixels already on the
// canvas, so ground and water must be painted before planEdges runs.
constexpr std::int64_t sandNoiseSeed = 233;
constexpr std::int64_t shoreNoiseSeed = 211;
// Biomes whose sand is dark earth rather than pale beach.
constexpr std::string_view darkSandBiomes[] = { "swamp", "forest", "fae", "volcanic", "autumn" };
// Width in pixels of the strip that is replaced on each side of a tile where water meets something
// dry.
constexpr int pullReach = 7;

}

// The noise shifts the blurred value by up to 0.09 either way, and above 0.5 is sand. A blur of
// 0.45 with noise 0.9 gives 0.522 and is sand; with noise 0.5 it stays at 0.45 and is not.
double GroundRenderer::sandField(int x, int y) const
{
    return GroundPaint::sampleAt(map.sandBlur, map.tile, x, y) + (Noise::value(x / 5.0, y / 5.0, sandNoiseSeed) - 0.5) * 0.18;
}

// Tests the field for each pixel of this one tile, whatever the tile's kind. Sand that spills over
// a tile line therefore appears only if the neighbouring tile is passed in as well.
void GroundRenderer::sand(Canvas& canvas, int col, int row) const
{
    if (map.sandBlur.empty())
        return;
    const Palette& p = paint.palette;
    const WorldSpec& spec = map.theme.spec;
    const std::string biome = spec.plan && spec.plan->biome ? *spec.plan->biome : std::string();
    const RGBA grass = p.grass;
    // Bright grass that leans to red already looks like sand, so its own colour is used nearly
    // unchanged. Grass of 200, 180, 130 qualifies: 130 < 200, 200 > 171, and its brightness is
    // about 180. The dark biomes are tested first and win.
    const bool warmLight = grass.b < grass.r && grass.r > 0.95 * grass.g && 0.3 * grass.r + 0.59 * grass.g + 0.11 * grass.b > 120;
    RGBA base;
    if (std::ranges::find(darkSandBiomes, biome) != std::end(darkSandBiomes))
        base = grass.scaled(0.72).mix(p.wood, 0.35);
    else if (warmLight)
        base = grass.scaled(0.92).mix(p.wood, 0.08);
    else
        base = RGBA { 217, 196, 142, 255 }.mix(grass, 0.12);
    const RGBA light = base.mix({ 255, 244, 214, 255 }, 0.25);
    const RGBA dark = base.scaled(0.86).mix(p.shadowInk, 0.05);
    const std::int64_t e = std::int64_t(spec.seed % 977u);
    for (int y = row * map.tile; y < (row + 1) * map.tile; ++y) {
        for (int x = col * map.tile; x < (col + 1) * map.tile; ++x) {
            if (sandField(x, y) <= 0.5)
                continue;
            double n = Noise::value(x / 9.0, y / 5.0, e + 4);
            RGBA colour = n < 0.35 ? dark.mix(base, 0.5) : n < 0.7 ? base
                                                                   : light.mix(base, 0.4);
            // Slanted bands that repeat every six rows and climb one row in about three columns,
            // bent by the noise. At x = 20 with a noise term of 2 the sum is 9 + y, so y = 3 and y
            // = 9 are dark.
            if (int(x * 0.35 + y + Noise::value(x / 6.0, y / 6.0, e + 5) * 4) % 6 == 0) // ripples
                colour = colour.mix(dark, 0.5);
            // Grains come last, so they replace the ripple colour instead of being tinted by it.
            double h = GroundPaint::hash(x, y, e + 6);
            if (h < 0.02)
                colour = dark;
            else if (h > 0.985)
                colour = light;
            canvas.set(x, y, colour);
        }
    }
}

void GroundRenderer::planEdges(Canvas& canvas) const
{
    if (!map.theme.spec.plan)
        return;
    // Shores go first because they move whole strips of pixels; lips drawn earlier could be copied
    // or overwritten.
    roundShores(canvas);
    const Palette& p = paint.palette;
    for (int r = 1; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            // Only the upper side of raised ground gets this lip, hence the start at row 1. For
            // row 3 with 16-pixel tiles the lip fills pixel rows 48 to 50, and row 47, on the low
            // ground, is darkened.
            if (at(c, r) != Tile::upper || at(c, r - 1) != Tile::lower)
                continue;
            const int b = r * map.tile;
            for (int x = c * map.tile; x < (c + 1) * map.tile; ++x) {
                canvas.set(x, b, p.edge);
                canvas.set(x, b + 1, p.capTop);
                canvas.set(x, b + 2, p.cap);
                darken(canvas, x, b - 1, 0.25, paint);
            }
        }
    }
}

// The order matters: the first step clears the strips along tile sides, and the second copies from
// neighbouring tiles and lays foam, which the first would otherwise smear.
void GroundRenderer::roundShores(Canvas& canvas) const
{
    pullBackShores(canvas);
    reEdgeShores(canvas);
}

bool GroundRenderer::isShoreKind(int c, int r) const
{
    return isLand(at(c, r)) || at(c, r) == Tile::water;
}

// Replaces the strips beside a water border with pixels from further inside the same tile.
// Whatever is not water counts as dry, and the map's own border is no shore. In a 16-pixel tile
// columns 0 to 6 read 7 to 13, and columns 9 to 15 read 2 to 8.
void GroundRenderer::pullBackShores(Canvas& canvas) const
{
    const int t = map.tile;
    auto water = [&](int c, int r) { return at(c, r) == Tile::water; };
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isShoreKind(c, r))
                continue;
            const bool wet = water(c, r);
            const bool leftDiffers = c > 0 && water(c - 1, r) != wet;
            const bool rightDiffers = c + 1 < map.cols && water(c + 1, r) != wet;
            const bool landAbove = wet && r > 0 && !water(c, r - 1);
            for (int yo = 0; yo < t; ++yo) {
                for (int xo = 0; xo < t; ++xo) {
                    const int x = c * t + xo;
                    const int y = r * t + yo;
                    int sx = x;
                    int sy = y;
                    if (leftDiffers && xo <= pullReach - 1)
                        sx = x + pullReach;
                    if (rightDiffers && xo >= t - pullReach)
                        sx = x - pullReach;
                    // Rows 0 to 4 read eleven rows down and rows 5 to 10 read six down, so both
                    // groups begin at row 11. The sources lie below the row being written and are
                    // still unchanged in this top-down walk.
                    if (landAbove && yo <= 10)
                        sy = y + (yo < 5 ? 11 : 6);
                    if (sx != x || sy != y)
                        canvas.set(x, y, canvas.get(sx, sy));
                }
            }
        }
    }
}

void GroundRenderer::reEdgeShores(Canvas& canvas) const
{
    if (map.rows == 0 || map.cols == 0)
        return;
    const int t = map.tile;
    auto water = [&](int c, int r) { return at(c, r) == Tile::water; };
    const auto grid = GroundPaint::weightedMean(map.cols, map.rows, water);
    // Near 1 in open water and near 0 on land, with noise of up to 0.07 either way; above 0.5 a
    // pixel belongs to the water.
    auto field = [&](int x, int y) {
        return GroundPaint::sampleAt(grid, t, x, y) + (Noise::value(x / 6.0, y / 6.0, shoreNoiseSeed) - 0.5) * 0.14;
    };
    // Copies are taken from the picture as it was before this step; reading the live canvas would
    // carry foam and moved pixels on into later tiles.
    const Canvas snapshot = canvas;
    const RGBA foam = paint.palette.seaLight.mix({ 255, 255, 255, 255 }, 0.45);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isShoreKind(c, r))
                continue;
            const bool wet = water(c, r);
            bool shore = false;
            for (int dr = -1; dr <= 1 && !shore; ++dr)
                for (int dc = -1; dc <= 1 && !shore; ++dc)
                    shore = (dr != 0 || dc != 0) && map.contains(c + dc, r + dr) && water(c + dc, r + dr) != wet;
            if (!shore)
                continue;
            for (int y = r * t; y < (r + 1) * t; ++y) {
                for (int x = c * t; x < (c + 1) * t; ++x) {
                    const double f = field(x, y);
                    const bool side = f > 0.5;
                    // The pixel lies on the other side of the new shoreline than its tile, so it
                    // borrows the pixel at the same place in the nearest neighbour of the wanted
                    // kind. In a 16-pixel tile starting at (16, 32), pixel (17, 40) is 9 from the
                    // western centre and about 17.5 from the northern one, so it reads (1, 40).
                    if (side != wet) {
                        double best = INFINITY;
                        int bestDc = 0;
                        int bestDr = 0;
                        for (int dr = -1; dr <= 1; ++dr) {
                            for (int dc = -1; dc <= 1; ++dc) {
                                const int nc = c + dc;
                                const int nr = r + dr;
                                if ((dr == 0 && dc == 0) || !map.contains(nc, nr) || water(nc, nr) != side)
                                    continue;
                                // Walls and stairs are dry too, but their pictures must not be
                                // copied onto a shore.
                                if (at(nc, nr) == Tile::face || at(nc, nr) == Tile::stairs)
                                    continue;
                                const double distance = std::hypot(nc * t + t / 2 - x, nr * t + t / 2 - y);
                                if (distance < best) {
                                    best = distance;
                                    bestDc = dc;
                                    bestDr = dr;
                                }
                            }
                        }
                        // Without a fitting neighbour the pixel keeps what it had.
                        if (best < INFINITY)
                            canvas.set(x, y, snapshot.get(x + bestDc * t, y + bestDr * t));
                    }
                    // Drawn after the copying so that it follows the new shoreline: foam just on
                    // the water side, a dark line just on the land side.
                    if (f > 0.5 && f < 0.56) {
                        RGBA spray = foam;
                        spray.a = GroundPaint::hash(x, y, 7) < 0.7 ? 230 : 120;
                        canvas.set(x, y, spray);
                    } else if (f > 0.42 && f <= 0.5) {
                        darken(canvas, x, y, 0.18, paint);
                    }
                }
            }
        }
    }
}

}
