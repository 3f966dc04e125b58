// Terrace height on generated maps: warmer terrace tops, rock sides grown into the low ground or
// water beside them, lit rims, cast shadows, and a rim along a terrace's top edge.

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include <cmath>

namespace dioravel {

namespace {

using GroundPaint::hash;

// Members are initialised in declaration order, and rimLight and rimShade are computed from top,
// so top must stay declared before them.
struct ElevationColours {
    RGBA top; // terrace grass
    RGBA litRim;
    RGBA rimLight;
    RGBA rimShade;
    RGBA edgeLine;
    RGBA rockFoot;

    ElevationColours(const Palette& palette, bool snow)
        : top(snow ? palette.grassLight : palette.grass)
        , litRim(snow ? palette.grassTip : palette.grass.mix({ 255, 240, 176, 255 }, 0.25).scaled(1.05))
        , rimLight(top.scaled(1.04))
        , rimShade(top.scaled(0.9))
        , edgeLine(palette.stoneDark.scaled(0.8))
        , rockFoot(palette.stoneDark.scaled(0.7))
    {
    }
};

// How far a side's shadow reaches past the rock, and how dark it starts.
struct CastShadow {
    int reach;
    double strength;
};
// The right side casts the longer and darker shadow, matching the lit left side of the rock.
constexpr CastShadow rightShadow { 18, 0.42 };
constexpr CastShadow leftShadow { 4, 0.3 };

}

// Works in two passes. The first warms the terrace tiles; the second grows rock sideways out of
// terrace and wall tiles, then adds rims and shadows. Warming is finished first, so the rims keep
// their own colours.
void GroundRenderer::hdElevation(Canvas& canvas) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const ElevationColours colours(palette, snowy());
    const std::uint64_t seed = map.theme.spec.seed;
    // Each pattern below has its own offset, which keeps rock width, bands, flecks, moss and rims
    // from following one another.
    auto S = [seed](std::int64_t offset) { return GroundPaint::foldedSeed(seed, offset); };
    auto lowOrWater = [](Tile tile) { return tile == Tile::lower || tile == Tile::water; };

    const RGBA warmth { 255, 242, 200, 255 };
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (at(c, r) != Tile::upper)
                continue;
            for (int y = r * T; y < (r + 1) * T; ++y) {
                for (int x = c * T; x < (c + 1) * T; ++x) {
                    if (!canvas.contains(x, y))
                        continue;
                    // Writes to the pixel store directly, so the bounds test above is needed
                    // before the index is formed.
                    RGBA& pixel = canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)];
                    RGBA lit = pixel.mix(warmth, 0.05).scaled(1.05);
                    pixel = { lit.r, lit.g, lit.b, 255 };
                }
            }
        }
    }

    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            const Tile tile = at(c, r);
            if (tile != Tile::upper && tile != Tile::face)
                continue;
            const bool terrace = tile == Tile::upper;
            const int y = r * T;
            for (int dx : { -1, 1 }) {
                const int n = c + dx;
                // Rock grows only towards low ground or water; the map's border and neighbouring
                // terrace or wall tiles get none.
                if (n < 0 || n >= map.cols || !lowOrWater(at(n, r)))
                    continue;
                // The first pixel outside the tile. The rock lies wholly over the neighbour and
                // grows away from the tile in steps of dx.
                const int x0 = dx < 0 ? c * T - 1 : (c + 1) * T;
                const RGBA nearBase = dx > 0 ? palette.stone : palette.stoneLight;
                const RGBA farBase = dx > 0 ? palette.stoneDark : palette.stone;
                const CastShadow shadow = dx > 0 ? rightShadow : leftShadow;
                const int rimX = dx > 0 ? c * T + T - 1 : c * T;
                for (int yy = y; yy < y + T; ++yy) {
                    // The width varies smoothly from row to row: a noise value of 0.5 gives 9 + 2
                    // = 11 pixels. The noise depends on the column but not the side, so both sides
                    // of a tile have the same outline.
                    int count = 9 + int(std::round(4 * Noise::value(yy / 5.0, c, S(1700))));
                    for (int i = 0; i < count; ++i) {
                        int px = x0 + dx * i;
                        if (!canvas.contains(px, yy))
                            continue;
                        // Darkens outward: with count = 11 the factor falls from 1.04 at the tile
                        // to 0.94 at i = 5.
                        RGBA colour = (i < 3 ? nearBase : farBase).scaled(1.04 - 0.22 * i / count);
                        // Darkens about every fifth row as a layer in the rock; the noise shifts
                        // the row number a little along x, so the layers waver instead of running
                        // straight.
                        if ((int(std::floor(3 * Noise::value(px * 0.25, yy / 9.0, S(1701)))) + yy) % 5 == 0)
                            colour = colour.scaled(0.84);
                        if (hash(px, yy, S(1702)) < 0.07)
                            colour = colour.scaled(0.9);
                        // Replaces the texture on the outermost pixel, so it has to follow the
                        // darkening steps. The terrace moss below can still tint it.
                        if (i == count - 1)
                            colour = colours.rockFoot;
                        if (snowy()) {
                            // Halving yy makes the snow flecks two rows tall, and i < 2 keeps them
                            // against the tile.
                            if (i < 2 && hash(px, yy / 2, S(1704)) < 0.5)
                                colour = palette.grassLight;
                        } else if (terrace && Noise::value(px / 3.0, yy / 5.0, S(1703)) > 0.7) {
                            colour = colour.mix(palette.moss, 0.5);
                        }
                        canvas.set(px, yy, colour);
                    }
                    if (terrace) {
                        canvas.set(rimX, yy, colours.litRim);
                        // In places the terrace colour hangs over the first rock pixel, which
                        // breaks up the straight border.
                        if (hash(rimX, yy / 2, S(1705)) < 0.3)
                            canvas.set(x0, yy, colours.top);
                    }
                    // Water gets the rock but no cast shadow.
                    if (at(n, r) != Tile::lower)
                        continue;
                    for (int i = 0; i < shadow.reach; ++i) {
                        int px = x0 + dx * (count + i);
                        // Stops at the first pixel off the low ground, so a shadow never resumes
                        // behind an obstacle. The bounds test comes first because the tile lookup
                        // needs a valid pixel.
                        if (!canvas.contains(px, yy) || at(px / T, yy / T) != Tile::lower)
                            break;
                        // Strongest beside the rock and falling faster than linearly: on the right
                        // 0.42 at i = 0 and about 0.17 at i = 9.
                        darken(canvas, px, yy, shadow.strength * std::pow(1.0 - double(i) / shadow.reach, 1.3), paint);
                    }
                }
            }
            // The top edge is drawn only for terraces with low ground or water above. Testing r
            // first keeps the lookup of row r - 1 inside the map.
            if (!terrace || r < 1 || !lowOrWater(at(c, r - 1)))
                continue;
            const bool lowAbove = at(c, r - 1) == Tile::lower;
            for (int xx = c * T; xx < (c + 1) * T; ++xx) {
                // Halving xx gives neighbouring columns the same depth. Depth 1 paints lit and
                // shaded rows; depth 2 puts a light row between them.
                int depth = 1 + int(2 * hash(xx / 2, r, S(1706))); // truncated: 1 or 2
                canvas.set(xx, y, colours.litRim);
                for (int k = 1; k < depth; ++k)
                    canvas.set(xx, y + k, colours.rimLight);
                canvas.set(xx, y + depth, colours.rimShade);
                if (!lowAbove)
                    continue;
                // Fades upwards over five rows, from 0.26 next to the terrace to about 0.05. The
                // edge line then replaces the nearest row, so it must come after the loop.
                for (int j = 0; j < 5; ++j)
                    darken(canvas, xx, y - 1 - j, 0.26 * (5 - j) / 5, paint);
                canvas.set(xx, y - 1, colours.edgeLine);
            }
        }
    }
}

}
