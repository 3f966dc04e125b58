// Natural rock walls: noisy blocks, strata and joints, a grass overhang with vines and its shadow
// on the top face tile, and a worn base line on the bottom one.

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include <cmath>

namespace dioravel {

namespace {

using GroundPaint::hash;

// Measured along the warped coordinate u, not straight across the canvas.
constexpr double blockWidth = 9;

}

// Paints rock over the whole tile, then the overhang if no face lies above, then the base line if
// none lies below. The later passes paint over the rock, so the order matters. The noise takes
// canvas coordinates, not tile ones, so blocks and strata run on across tile borders.
void GroundRenderer::cliff(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const int x = c * T;
    const int y = r * T;
    const std::uint64_t seed = map.theme.spec.seed;
    // Each effect has its own offset, so their patterns do not coincide.
    auto S = [seed](std::int64_t offset) { return GroundPaint::foldedSeed(seed, offset); };
    const RGBA joint = palette.edge.mix(palette.stoneDark, 0.4);

    for (int yy = y; yy < y + T; ++yy) {
        for (int xx = x; xx < x + T; ++xx) {
            double u = 7 * Noise::value(xx / 3.0, yy / 14.0, S(0)) + xx;
            double shade = 0.9 + 0.16 * hash(std::int64_t(std::floor(u / blockWidth)), yy / 11, S(1));
            // The position within a block: u = 35 gives 8, its dark side, and u = 35.5 gives 8.5,
            // the joint.
            double m = std::fmod(u, blockWidth);
            RGBA colour = (m < 1.5 ? palette.stoneLight : m > 7.2 ? palette.stoneDark
                                                                  : palette.stone)
                              .scaled(shade);
            // The noise shifts the row before the remainder is taken, so the dark strata waver
            // instead of running level.
            if ((int(std::floor(5 * Noise::value(xx * 0.125, yy / 6.0, S(2)))) + yy) % 10 == 0)
                colour = colour.scaled(0.86);
            if (m > 8.4)
                colour = joint;
            else if (hash(xx, yy, S(3)) < 0.04)
                colour = palette.stoneDark.scaled(0.9);
            canvas.set(xx, yy, colour);
        }
    }

    if (!isAt(c, r - 1, Tile::face)) {
        const RGBA lip = snowy() ? palette.grassLight : palette.grass;
        const RGBA underLip = palette.edge.mix(palette.stoneDark, 0.5);
        for (int xx = x; xx < x + T; ++xx) {
            // Halving xx gives neighbouring columns in pairs the same depth.
            int d = int(4 * hash(xx / 2, r, S(4))); // truncated: 0 to 3
            canvas.vline(xx, y, d + 1, lip);
            canvas.set(xx, y + d + 1, palette.grassDark);
            canvas.set(xx, y + d + 2, underLip);
            if (!snowy() && hash(xx, r, S(5)) < 0.12) {
                int length = 3 + int(9 * hash(xx, r, S(6))); // truncated: 3 to 11
                for (int j = 0; j < length; ++j)
                    canvas.set(xx, y + d + 2 + j, j % 3 == 2 ? palette.tuftTip : palette.tuftDark);
            }
        }
        // Begins just below the deepest overhang: d = 3 puts underLip on y + 5. Vines are already
        // drawn, so the shadow falls on them too.
        for (int yy = y + 6; yy <= y + 8; ++yy) {
            for (int xx = x; xx < x + T; ++xx)
                darken(canvas, xx, yy, 0.12, paint);
        }
    }

    if (!isAt(c, r + 1, Tile::face)) {
        for (int xx = x; xx < x + T; ++xx) {
            canvas.set(xx, y + T - 1, palette.edge);
            if (hash(xx / 2, r, S(7)) < 0.3) {
                canvas.set(xx, y + T - 2, palette.stoneDark);
                canvas.set(xx, y + T - 3, palette.stoneLight);
            }
        }
    }
}

}
