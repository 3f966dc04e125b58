// Ice sheets fraying into the grass at open sides, and one bevelled paving stone per cobbled tile.

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

using GroundPaint::hash;

// Width in pixels of the border in which an open side of an ice sheet breaks up.
constexpr int frayDepth = 4;
constexpr int cobbleSize = 14;

// The shape of one tile's paving stone in its local 14 x 14 block.
struct StoneShape {
    // A split stone lacks its two middle columns, a worn one its lower right corner; wearSeed
    // roughens that cut.
    bool split = false;
    bool worn = false;
    std::int64_t wearSeed = 0;

    bool contains(int k, int j) const
    {
        // The edge tests below ask about neighbours outside the block, so those must count as
        // missing.
        if (k < 0 || j < 0 || k >= cobbleSize || j >= cobbleSize)
            return false;
        if (split && (k == 6 || k == 7))
            return false;
        if (worn && k + j > 20 + int(3 * hash(k, j, wearSeed))) // truncated: 20 to 22
            return false;
        auto middle = [](int v) { return v >= 2 && v <= 11; };
        if (middle(k) || middle(j))
            return true;
        // Rounds each corner by dropping three pixels: at the upper left (0, 0), (1, 0) and (0, 1)
        // sum to at most 1, while (1, 1) sums to 2 and stays.
        return std::min(k, cobbleSize - 1 - k) + std::min(j, cobbleSize - 1 - j) > 1;
    }
    bool topEdge(int k, int j) const { return j == 0 || !contains(k, j - 1); }
    // Light comes from the upper left. The gap of a split stone makes edges as well: column 8 is
    // lit, and column 5 is dark wherever it is not already lit from above.
    bool litEdge(int k, int j) const { return topEdge(k, j) || k == 0 || !contains(k - 1, j); }
    bool darkEdge(int k, int j) const
    {
        return j == cobbleSize - 1 || k == cobbleSize - 1 || !contains(k, j + 1) || !contains(k + 1, j);
    }
};

}

void GroundRenderer::iceSheet(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const int x0 = c * T;
    const int y0 = r * T;
    // Outside the map counts as open, so a sheet also frays at the map's border.
    auto open = [this](int col, int row) { return !map.contains(col, row) || !map.ice[std::size_t(row)][std::size_t(col)]; };
    const bool openLeft = open(c - 1, r);
    const bool openRight = open(c + 1, r);
    const bool openAbove = open(c, r - 1);
    const bool openBelow = open(c, r + 1);
    // Turns a distance within the tile into fray strength: 4 on the outermost pixel of an open
    // side, falling to 1 three pixels further in, and 0 beyond. Both sides mirror each other.
    auto depth = [T](int d, bool openLow, bool openHigh) {
        if (d < frayDepth && openLow)
            return frayDepth - d;
        if (d > T - 5 && openHigh)
            return d - (T - 5);
        return 0;
    };
    const RGBA frost = palette.iceLight.mix(palette.grassLight, 0.5);
    for (int y = y0; y < y0 + T; ++y) {
        int ey = depth(y - y0, openAbove, openBelow);
        for (int x = x0; x < x0 + T; ++x) {
            int ex = depth(x - x0, openLeft, openRight);
            int d2 = ex * ex + ey * ey;
            // The limit varies from 12 to 17. Along a straight open side the outermost pixels have
            // 16 and drop out about two times in three, while the next row has 9 and stays. Where
            // two open sides meet, 16 + 16 = 32 is past every limit, which rounds the corner.
            // Skipped pixels keep the grass painted before.
            if (d2 > 12 + int(6 * hash(x, y, 81))) // truncated
                continue;
            RGBA colour;
            // On a straight side this frosts the two outer rows (16 and 9); the third has 4 and is
            // plain ice.
            if (d2 >= 7) {
                colour = frost;
            } else {
                double n = Noise::value(x / 10.0, y / 6.0, 82);
                colour = n < 0.4 ? palette.ice : n < 0.7 ? palette.iceLight
                                                         : palette.ice.mix(palette.iceDeep, 0.5);
                // Slanted scratches two pixels wide, repeating every 23 pixels along a row. The
                // hash per 6 x 6 block breaks them into pieces.
                int scratch = (x + 2 * y) % 23;
                if (scratch <= 1 && hash(x / 6, y / 6, 83) < 0.6)
                    colour = palette.iceShine;
                // Values close to 0.5 trace thin contour lines of the noise. The dark band
                // overlaps the bright one, which is tested first, so a narrow dark line from about
                // 0.525 to 0.542 is left beside it.
                double m = Noise::value(x / 7.0, y / 7.0, 84);
                if (std::abs(m - 0.5) < 0.025)
                    colour = palette.iceShine;
                else if (std::abs(m - 0.53) < 0.012)
                    colour = palette.iceDeep;
            }
            canvas.set(x, y, colour);
        }
    }
}

void GroundRenderer::cobble(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const int x0 = c * map.tile + 1;
    const int y0 = r * map.tile + 1;
    const double f = hash(c, r, 21);
    const double shade = 0.9 + 0.16 * hash(c, r, 22);
    const std::int64_t tileSeed = 31 * std::int64_t(c) + 17 * std::int64_t(r);
    // Split, cracked and worn use separate ranges of the same hash, so a stone has at most one of
    // these flaws.
    const StoneShape stone { f<0.07, f> 0.8, tileSeed };
    const bool cracked = f > 0.55 && f < 0.7;

    // Visits the stone's pixels row by row: local (k, j), world (x, y).
    auto eachPixel = [&](auto visit) {
        for (int j = 0; j < cobbleSize; ++j) {
            for (int k = 0; k < cobbleSize; ++k) {
                if (stone.contains(k, j))
                    visit(k, j, x0 + k, y0 + j);
            }
        }
    };

    eachPixel([&](int k, int j, int x, int y) {
        // The lit test comes first, so a pixel on both a lit and a dark edge is lit.
        RGBA colour = stone.litEdge(k, j) ? palette.stoneTop
            : stone.darkEdge(k, j)        ? palette.stoneDark
            : hash(x, y, 23) < 0.08       ? palette.stoneLight
                                          : palette.stone;
        canvas.set(x, y, colour.scaled(shade));
    });
    if (cracked) {
        const RGBA crack = palette.stoneDark.scaled(0.85);
        // For a cracked stone 20 * f lies between 11 and 14, so the crack starts at local column
        // 8, 3 or 4. With f = 0.62, 12 % 6 + 3 gives column 3. It then drifts right on about half
        // of its rows.
        int x = x0 + int(20 * f) % 6 + 3;
        for (int y = r * map.tile + 3; y <= r * map.tile + 12; ++y) {
            canvas.set(x, y, crack);
            if (hash(x, y + 1, tileSeed) > 0.5)
                ++x;
        }
    }
    if (!snowy())
        return;
    // A second visit after the crack, so that snow lies on top of it.
    eachPixel([&](int k, int j, int x, int y) {
        // Snow on the top edge, often on the row under it, and in drifts elsewhere.
        if (stone.topEdge(k, j) || (!stone.contains(k, j - 2) && hash(x, y, 62) < 0.5)) {
            canvas.set(x, y, palette.grassLight);
            return;
        }
        double n = Noise::value(x / 9.0, y / 7.0, 61);
        if (n > 0.86)
            canvas.set(x, y, palette.grassLight);
        else if (n > 0.8)
            canvas.set(x, y, palette.grass);
    });
}

}
