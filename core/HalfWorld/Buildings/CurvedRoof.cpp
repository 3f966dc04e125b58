/*
 * Draws two parts onto a canvas owned by the caller: a tiled roof with raised corners and a
 * hanging paper lantern. The roof is built column by column between an upper and a lower curve,
 * then finished with a ridge, upturned ridge ends and hip lines that retrace the upper curve. The
 * two functions keep no state and do not call each other.
 */
#include "core/HalfWorld/Buildings/CurvedRoof.h"

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Houses {

namespace {

constexpr RGBA lipInner { 28, 20, 22, 255 };
constexpr RGBA lipOuter { 42, 32, 36, 255 };
constexpr RGBA cord { 42, 32, 32, 255 };
constexpr RGBA caps { 30, 26, 26, 255 };
constexpr RGBA tassel { 224, 176, 64, 255 };
constexpr RGBA warmth { 255, 154, 64, 255 };

}

void curvedRoof(Canvas& c, int x0, int x1, int eaveY, int height, int ov, int curl, const Ramp& givenTiles, const Ramp& ridge, std::int64_t seed, const PaintContext& paint)
{
    // Declared outside the choice because tiles refers to it for the rest of the function.
    const Ramp snow = paint.snow ? snowRamp(paint) : Ramp {};
    const Ramp& tiles = paint.snow ? snow : givenTiles;
    const int left = x0 - ov;
    const int right = x1 + ov - 1;
    const int top = eaveY - height;
    const double hw = (right - left) / 2.0;
    const double cx = (left + right) / 2.0;
    const double flat = 0.45 * hw;
    const double slope = hw - flat;
    // The fifth power keeps the eave almost level until close to the corner: with a curl of 8 it
    // rises 0.25 rows halfway out and about 4.7 rows at nine tenths.
    auto lift = [&](double d) { return std::pow(d / hw, 5) * curl; };

    for (int x = left; x <= right; ++x) {
        const double d = std::abs(x + 0.5 - cx);
        const double upper = d < flat ? top : top + (d - flat) / slope * height * 0.75 - 0.6 * lift(d);
        const double lower = eaveY - lift(d);
        // Near the corners the eave rises faster than the upper edge, so a large curl on a low
        // roof can close the gap; such columns are left empty.
        if (lower <= upper)
            continue;
        const int y0 = int(std::round(upper));
        const int y1 = int(std::round(lower));
        const double span = lower - upper;
        // Columns repeat in threes from the left edge: a dark groove, a bright crown, then a plain
        // one. Adding 3000, a multiple of 3, does not alter the phase.
        const int phase = (x - left + 3000) % 3;
        const int stagger = ((x / 3) % 2) * 2;
        for (int y = y0; y <= y1; ++y) {
            const double dy = y - upper;
            // Avoids dividing by a span of less than one row.
            const double f = span >= 1 ? dy / span : dy;
            int k = x < cx ? 4 : d < flat ? 3
                                          : 2;
            if (f < 0.12)
                --k;
            if (f > 0.75)
                ++k;
            if (phase == 1)
                ++k;
            if (phase == 0)
                k -= 2;
            if ((int(std::trunc(dy)) + stagger) % 5 == 0)
                --k;
            if (Noise::hash(x / 3, y / 5, seed) < 0.08)
                --k;
            // The adjustments add up to values outside the ramp, from 2 - 5 = -3 to 4 + 2 = 6, so
            // they are clamped to its real size.
            c.set(x, y, tiles[std::size_t(std::clamp(k, 0, int(tiles.size()) - 1))]);
        }
        // Reads shade 5, hence the need for six tile shades. The lip then takes two more rows
        // below the eave.
        c.set(x, y1, phase == 1 ? tiles[5] : tiles[2]);
        c.set(x, y1 + 1, lipInner);
        c.set(x, y1 + 2, lipOuter);
    }

    const int ridgeLeft = int(std::trunc(cx - flat)) - 1;
    const int ridgeRight = int(std::trunc(cx + flat)) + 1;
    const int ridgeLength = ridgeRight - ridgeLeft;
    c.rect(ridgeLeft, top - 3, ridgeLength, 4, ridge[2]);
    c.hline(ridgeLeft, top - 3, ridgeLength, ridge[4]);
    c.hline(ridgeLeft, top, ridgeLength, ridge[0]);
    for (int x = ridgeLeft + 2; x < ridgeRight - 2; x += 5)
        c.vline(x, top - 2, 2, ridge[1]);

    struct End {
        int ex;
        int dir;
        RGBA hip;
    };
    // The direction points away from the middle, so one set of offsets serves both ends. The tips
    // reach row top - 8, which the caller's canvas has to leave room for.
    const End ends[2] = { { ridgeLeft, -1, ridge[4] }, { ridgeRight - 1, 1, ridge[2] } };
    for (const End& end : ends) {
        c.rect(end.dir < 0 ? end.ex - 2 : end.ex, top - 6, 3, 4, ridge[3]);
        c.set(end.ex + 2 * end.dir, top - 7, ridge[4]);
        c.set(end.ex + 3 * end.dir, top - 8, ridge[3]);
    }
    const int hipLength = int(std::trunc(slope));
    for (const End& end : ends) {
        for (int i = 0; i < hipLength; ++i) {
            const int x = end.ex + end.dir * i;
            // The same curve as the upper edge above, with i in place of d - flat. If only one of
            // them changes, the hips leave the edge of the roof.
            const int y = int(std::round(top + i / slope * height * 0.75 - 0.6 * curl * std::pow(std::abs(x + 0.5 - cx) / hw, 5)));
            c.set(x, y, end.hip);
            c.set(x, y - 1, ridge[1]);
        }
    }
}

// Covers rows y - 3 to y + 7 and columns x - 2 to x + 2. Light changes the colours, never the
// shape.
PropArt::Point paperLantern(Canvas& c, int x, int y, bool lit, RGBA colour)
{
    const Ramp shades = ramp(lit ? colour.mix(warmth, 0.35) : colour, 6);
    for (int dy = 1; dy <= 3; ++dy)
        c.set(x, y - dy, cord);
    for (int dy = 0; dy <= 5; ++dy) {
        const int half = dy == 0 || dy == 5 ? 1 : 2;
        for (int dx = -half; dx <= half; ++dx) {
            // Lit lanterns are brightest in the middle, unlit ones on the left. With the ribs one
            // step darker, k stays between 1 and 5, inside the six shades.
            int k = dx < 0 ? 4 : dx == 0 ? (lit ? 5 : 3)
                                         : 2;
            if (dy == 2 || dy == 4)
                --k;
            c.set(x + dx, y + dy, shades[std::size_t(k)]);
        }
    }
    // Covers the lowest cord pixel, so two rows of cord remain visible.
    c.hline(x - 1, y - 1, 3, caps);
    c.hline(x - 1, y + 6, 3, caps);
    c.set(x, y + 7, tassel);
    return { x, y + 3 };
}

}
