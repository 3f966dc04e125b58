// The paving of generated maps: Worley cobblestones that fray into earth at the paving's edge, or
// trodden snow trails on snowy worlds.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"

namespace dioravel {

namespace {

// Paves the cobble tiles of a map in one of two ways: worn trails when the world has snow,
// otherwise stones cut from cellular noise. hdCobbles is the entry for both and hands snowy worlds
// to snowTrails. Both rest on paved to tell paving from open ground, and both leave pixels
// unpainted near the paving's border, so the ground beneath must already be on the canvas. All
// choices come from hashes and noise of the world's seed and the position, so the same map paints
// the same way whatever the order of the tiles.
constexpr double pavingStoneSize = 6.5;
constexpr double squeeze = 1.15; // stones a little taller than wide

}

// Callers pass neighbours one step outside the map, such as column -1, so isCobble has to answer
// for those; it is asked before the tile kind is read. Bridges count as paved, which keeps paving
// that leads onto a bridge from fraying there.
bool GroundRenderer::paved(int c, int r) const
{
    if (!map.isCobble(c, r))
        return false;
    Tile tile = at(c, r);
    return isLand(tile) || tile == Tile::bridge;
}

void GroundRenderer::hdCobbles(Canvas& canvas) const
{
    const WorldSpec& spec = map.theme.spec;
    if (spec.snow) {
        snowTrails(canvas);
        return;
    }
    const Palette& p = paint.palette;
    const bool planless = !spec.plan;
    const RGBA earth = paint.snow ? p.grass.mix(p.stone, 0.35) : p.grass.mix(p.wood, 0.55).scaled(0.9);
    const RGBA joint = p.stoneDark.mix(p.shadowInk, 0.12);
    const std::int64_t s = GroundPaint::foldedSeed(spec.seed, 0);
    const int tile = map.tile;

    // A tile without cobbles of its own still takes part when one of its eight neighbours is paved
    // at the same kind, because stones centred next door can overhang into it. Ice and anything
    // that is not land stay untouched.
    auto takesPart = [&](int c, int r) {
        Tile kind = at(c, r);
        if (!isLand(kind) || map.ice[std::size_t(r)][std::size_t(c)])
            return false;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (map.isCobble(c + dc, r + dr) && at(c + dc, r + dr) == kind)
                    return true;
            }
        }
        return false;
    };
    // How deep a stone centred at (cx, cy) lies inside the paving: 0, 1 or 3.
    auto depth = [&](int cx, int cy, int tc, int tr) {
        for (int t = 1; t <= 2; ++t) {
            if (!paved((cx - 5 * t) / tile, tr) || !paved((cx + 5 * t) / tile, tr) || !paved(tc, (cy - 5 * t) / tile)
                || !paved(tc, (cy + 5 * t) / tile))
                return t - 1;
        }
        return 3;
    };

    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!takesPart(c, r))
                continue;
            const Tile kind = at(c, r);
            for (int y = r * tile; y < (r + 1) * tile; ++y) {
                for (int x = c * tile; x < (c + 1) * tile; ++x) {
                    // The lookup runs in a space where y is stretched by squeeze, so the centre's
                    // y is divided by it again to return to pixels. A cell of 6.5 thus covers
                    // about 5.7 pixel rows.
                    Noise::Cell cell = Noise::cell(x, squeeze * y, pavingStoneSize, s + 300);
                    int cx = int(x - cell.offsetX); // truncated toward zero
                    int cy = int((squeeze * y - cell.offsetY) / squeeze);
                    int tc = cx / tile;
                    int tr = cy / tile;
                    // The stone's centre decides for all its pixels, so a stone is painted whole
                    // or not at all and does not spill onto ground of another kind. Skipped pixels
                    // keep the ground already there.
                    if (!paved(tc, tr) || at(tc, tr) != kind)
                        continue;
                    // One value per stone, used for three things: whether it survives at the
                    // border, its brightness and its moss. They are therefore linked: at depth 0
                    // just stones with g below 0.45 or 0.72 remain, so none there reaches the 0.86
                    // that moss needs.
                    double g = GroundPaint::hash(cell.cellID, 0, s + 301);
                    int inside = depth(cx, cy, tc, tr);
                    bool drawn = inside == 3 || (inside == 1 && g < (planless ? 0.75 : 0.9)) || (inside == 0 && g < (planless ? 0.45 : 0.72));
                    RGBA colour;
                    if (!drawn) {
                        double w = GroundPaint::hash(x, y, s + 302);
                        colour = w < 0.5 ? earth : w < 0.8 ? earth.scaled(0.92)
                                                           : earth.scaled(1.08);
                    } else {
                        // The gap between the nearest and second nearest centre shrinks to zero at
                        // a cell's border, so a small e marks the joint and the next band the
                        // stone's bevelled rim.
                        double e = cell.second - cell.nearest;
                        if (e < 1.1) {
                            colour = joint;
                        } else {
                            double bright = 0.9 + 0.18 * g;
                            // Positive towards the upper left of the centre, which lights the
                            // stones from there. Offsets of -2 and -2 give 3.8 / 6.5, about 0.58,
                            // and so the light face colour.
                            double light = -(cell.offsetX + 0.9 * cell.offsetY) / pavingStoneSize;
                            if (e < 2.2)
                                colour = (light > 0 ? p.stoneTop : p.stoneDark).scaled(bright);
                            else if (light > 0.28)
                                colour = p.stoneLight.scaled(bright);
                            else
                                colour = p.stone.scaled(light < -0.3 ? 0.9 * bright : bright);
                            if (GroundPaint::hash(x, y, s + 303) < 0.06)
                                colour = colour.scaled(0.9);
                            double tint = GroundPaint::hash(cell.cellID, 1, s + 305);
                            if (tint < 0.25)
                                colour = colour.mix({ 200, 162, 122, 255 }, 0.2);
                            else if (tint > 0.82)
                                colour = colour.mix({ 140, 154, 168, 255 }, 0.14);
                            if (g > 0.86 && e < 2.6)
                                colour = colour.mix(p.moss, 0.6);
                        }
                    }
                    canvas.set(x, y, colour);
                }
            }
        }
    }
}

// Unlike the cobbles, trails also cover paved bridge tiles, and they paint inside paved tiles
// only.
void GroundRenderer::snowTrails(Canvas& canvas) const
{
    const Palette& p = paint.palette;
    const RGBA light = p.grass.mix(p.coldShadow, 0.22);
    const RGBA dark = p.grass.mix(p.coldShadow, 0.38);
    const RGBA rim = light.mix(p.grass, 0.5);
    const RGBA print = dark.scaled(0.9);
    const std::int64_t s = GroundPaint::foldedSeed(map.theme.spec.seed, 0);
    const int tile = map.tile;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!paved(c, r))
                continue;
            const bool openLeft = !paved(c - 1, r);
            const bool openRight = !paved(c + 1, r);
            const bool openUp = !paved(c, r - 1);
            const bool openDown = !paved(c, r + 1);
            for (int ly = 0; ly < tile; ++ly) {
                for (int lx = 0; lx < tile; ++lx) {
                    const int x = c * tile + lx;
                    const int y = r * tile + ly;
                    // Distance in pixels to the nearest open side; 99 stands for no open side and
                    // keeps inner tiles clear of both the ragged border and the rim. Diagonal
                    // neighbours are not looked at.
                    double d = 99;
                    if (openLeft)
                        d = std::min(d, double(lx));
                    if (openRight)
                        d = std::min(d, double(tile - 1 - lx));
                    if (openUp)
                        d = std::min(d, double(ly));
                    if (openDown)
                        d = std::min(d, double(tile - 1 - ly));
                    // Sampled in map pixels, so the border runs on unbroken from tile to tile.
                    // With n = 3.2 the pixels at d = 2 are skipped, those at d = 3 and 4 become
                    // rim, and the trail proper starts at d = 5.
                    double n = 5 * Noise::value(0.25 * x, 0.25 * y, s + 330);
                    if (n > d + 1)
                        continue; // the trail's ragged border
                    RGBA colour = d < n + 1.5 ? rim : Noise::value(x / 6.0, y / 3.0, s + 331) < 0.35 ? dark
                                                                                                     : light;
                    double h = GroundPaint::hash(x, y, s + 332);
                    if (h < 0.012)
                        colour = p.stone;
                    else if (h < 0.02)
                        colour = p.stoneDark;
                    canvas.set(x, y, colour);
                }
            }
            // About half the tiles get a pair of footprints, two pixels each, the second three
            // pixels right and down. The start lies 4 to 10 pixels into the tile, so the pair ends
            // at 14 at most and fits a 16-pixel tile.
            if (GroundPaint::hash(c, r, s + 333) < 0.5) {
                int px = c * tile + 4 + int(7 * GroundPaint::hash(c, r, s + 334));
                int py = r * tile + 4 + int(7 * GroundPaint::hash(c, r, s + 335));
                canvas.set(px, py, print);
                canvas.set(px, py + 1, print);
                canvas.set(px + 3, py + 3, print);
                canvas.set(px + 3, py + 4, print);
            }
        }
    }
}

}
