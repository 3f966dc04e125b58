/*
 * Paints house roofs pixel by pixel: a gable end seen from the front, a long slope seen from the
 * side, and a dormer put together from a plastered box, a window and a small gable. Both roof
 * painters turn a pixel into a distance across the courses and one along them, and a shared
 * shading function maps that pair to a ramp colour. Later layers cover parts of earlier ones, so
 * the order of the drawing calls decides what stays visible. Variation comes from noise keyed on
 * position and seed, not from a generator.
 */
#include "core/HalfWorld/Buildings/EuropeanRoofs.h"

#include "core/HalfWorld/Buildings/WallTextures.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Houses {

namespace {

// Course depth and tile length of the two roofings.
struct Roofing {
    int courseDepth;
    int tileLength;
    bool slate;
};

Roofing roofing(bool slate)
{
    return slate ? Roofing { 4, 6, true } : Roofing { 3, 4, false };
}

// The shade of one roof pixel: a across the courses, b along a course.
RGBA tileShade(const Ramp& roof, Roofing r, int a, int b, int base, std::int64_t seed)
{
    const int course = a / r.courseDepth;
    const int inCourse = a % r.courseDepth;
    // Odd courses shift by half a tile, and the 1000 tiles added keep q positive for a moderately
    // negative b, where / and % would round toward zero. With courses 3 deep and tiles 4 long, a =
    // 4 and b = 5 give course 1, q = 5 + 2 + 4000 = 4007, tile 1001 and inTile 3.
    const int q = b + (course % 2 == 1 ? r.tileLength / 2 : 0) + 1000 * r.tileLength;
    const int tile = q / r.tileLength;
    const int inTile = q % r.tileLength;
    int s = base;
    if (inCourse == 0)
        ++s;
    if (inCourse == r.courseDepth - 1)
        --s;
    if (r.slate) {
        if (inTile == 0)
            --s;
    } else {
        if (inTile == 0)
            s -= 2;
        if (inTile == 1)
            ++s;
    }
    // Keyed on tile and course rather than on the pixel, so a whole tile turns lighter or darker
    // together.
    const double h = Noise::hash(tile, course, seed);
    if (h < 0.14)
        --s;
    if (h > 0.9)
        ++s;
    return roof[std::size_t(std::clamp(s, 0, int(roof.size()) - 1))];
}

// Returns a reference to one of its arguments, so callers keep the snow ramp in a named local that
// outlives the result.
const Ramp& roofOrSnow(const Ramp& roof, const Ramp& snow, const PaintContext& paint)
{
    return paint.snow ? snow : roof;
}

}

GableTop frontGable(Canvas& c, int x0, int x1, int wallTop, int rise, int band, int ov, const Ramp& givenRoof, bool slate,
    const Ramp& timber, const Ramp& plaster, bool timbered, std::int64_t seed, const PaintContext& paint)
{
    const Ramp snow = snowRamp(paint);
    const Ramp& roof = roofOrSnow(givenRoof, snow, paint);
    const Roofing kind = roofing(slate);
    const int apex = wallTop - rise;
    const int width = x1 - x0;
    const int cx = (x0 + x1) / 2;
    const double hw = width * 0.5;
    const double slope = rise / hw;

    // e is the half-width of the triangle at row r. With width 20 and rise 10 the slope is 1, so
    // row apex + 5 covers columns cx - 5 to cx + 4.
    for (int r = apex + 2; r < wallTop; ++r) {
        const double e = (r - apex) / slope;
        const int first = int(std::round(cx - e));
        const int end = int(std::round(cx + e));
        for (int col = first; col < end; ++col) {
            bool fleck = Noise::hash(col, r, seed + 21) < 0.07;
            c.set(col, r, !fleck && col < int(std::trunc(e)) + cx - 2 ? plaster[3] : plaster[2]);
        }
    }

    if (timbered) {
        c.line(cx - 1, apex + 3, cx - 1, wallTop - 1, timber[3]);
        c.line(cx, apex + 3, cx, wallTop - 1, timber[1]);
        const int collar = apex + rise / 2 + 2;
        // Half-width of the wall at the collar row; the beam starts one column further in to stay
        // within the triangle.
        const double hc = (collar - apex) / slope;
        const int collarLeft = int(std::trunc(cx - hc)) + 1;
        const int collarWidth = int(std::trunc(2 * hc)) - 1;
        c.rect(collarLeft, collar, collarWidth, 2, timber[2]);
        c.hline(collarLeft, collar, collarWidth, timber[3]);
        const int braceTop = apex + rise / 4 + 3;
        const int xl = int(std::trunc(cx - hc / 2));
        const int xr = int(std::trunc(cx + hc / 2));
        c.line(xl, collar + 1, cx - 2, braceTop, timber[3]);
        c.line(xl + 1, collar + 1, cx - 1, braceTop, timber[1]);
        c.line(xr - 1, collar + 1, cx + 1, braceTop, timber[3]);
        c.line(xr, collar + 1, cx + 2, braceTop, timber[1]);
        c.rect(x0, wallTop - 2, width, 2, timber[2]);
        c.hline(x0, wallTop - 2, width, timber[3]);
    }

    const double reach = hw + ov;
    const int span = int(std::trunc(reach));
    // Lower edge of the tiled band at column j. It continues the wall's slope past the wall, so
    // the overhang drops below wallTop: with rise 10 and half-width 10, column cx + 11 has dist
    // 11.5 and edge row apex + 11.
    auto edgeRow = [&](int j) {
        const double dist = std::abs(j + 0.5 - cx);
        return int(std::trunc(apex + (slope * reach) * (dist / reach)));
    };
    for (int j = cx - span; j <= cx + span; ++j) {
        const double dist = std::abs(j + 0.5 - cx);
        const int yE = edgeRow(j);
        for (int row = yE - band; row <= yE; ++row) {
            const int d = row - (yE - band);
            const bool left = j < cx;
            const int base = left ? (d < 2 ? 5 : 4) : (d < 2 ? 3 : 2);
            c.set(j, row, tileShade(roof, kind, int(std::trunc(dist)), d, base, left ? seed : seed + 3));
        }
    }

    for (int row = apex - band; row <= apex; ++row) {
        c.set(cx - 1, row, roof[1]);
        c.set(cx, row, roof[5]);
        c.set(cx + 1, row, roof[3]);
    }

    // Runs after the tiles because the boards replace the band's two lowest rows and add two more
    // below it.
    for (int j = cx - span; j <= cx + span; ++j) {
        const int yE = edgeRow(j);
        c.set(j, yE - 1, paint.snow ? paint.palette.grassTip : timber[4]);
        c.set(j, yE, timber[3]);
        c.set(j, yE + 1, timber[2]);
        c.set(j, yE + 2, timber[0]);
    }

    c.rect(cx - 1, apex - 2, 3, 3, timber[2]);
    c.set(cx, apex - 3, timber[4]);
    return { apex, cx };
}

int sideRoof(Canvas& c, int x0, int x1, int eaveY, int height, int ov, bool hip, const Ramp& givenRoof, bool slate, const Ramp& timber,
    std::int64_t seed, const PaintContext& paint)
{
    const Ramp snow = snowRamp(paint);
    const Ramp& roof = roofOrSnow(givenRoof, snow, paint);
    const Roofing kind = roofing(slate);
    const int leftEnd = x0 - ov;
    const int rightEnd = x1 + ov - 1;
    const int ridge = eaveY - height;
    // Columns by which each hipped end leans in at the ridge: height 10 gives 8. It is zero for a
    // gabled roof, which leaves the two end-face branches below unused.
    const int hipIn = hip ? int(std::trunc(0.85 * height)) : 0;
    const RGBA moss = paint.palette.moss.mix(paint.palette.leaves[2], 0.4);

    for (int k = ridge - 2; k <= eaveY; ++k) {
        const int d = eaveY - k;
        // Capped at 1 so the two cap rows above the ridge keep the ridge's inset instead of
        // narrowing further.
        const double f = std::min(double(d) / height, 1.0);
        const int inset = int(std::round(f * hipIn));
        const int lb = leftEnd + inset;
        const int rb = rightEnd - inset;
        if (k < ridge) {
            for (int j = lb + 1; j < rb; ++j)
                c.set(j, k, k == ridge - 1 ? roof[4] : roof[3]);
            continue;
        }
        for (int j = leftEnd; j <= rightEnd; ++j) {
            // Outside the sloping hip lines the row is still filled, as the two end faces. Their
            // courses are counted from the outer end inwards at two units per column, so a slate
            // course of 4 passes in two columns.
            if (j < lb) {
                c.set(j, k, tileShade(roof, kind, 2 * (j - leftEnd), d, 4, seed + 9));
            } else if (j > rb) {
                c.set(j, k, tileShade(roof, kind, 2 * (rightEnd - j), d, 1, seed + 9));
            } else if (f < 0.4 && !paint.snow && Noise::value(j / 5.0, k / 3.0, seed + 5) > 0.8) {
                c.set(j, k, moss);
            } else {
                // Lighter near the ridge and darker near the eave: with height 20, d of 17 or more
                // gives 4 and d of 2 or less gives 2.
                const int base = f > 0.82 ? 4 : f < 0.12 ? 2
                                                         : 3;
                c.set(j, k, tileShade(roof, kind, d, j - leftEnd, base, seed));
            }
        }
    }

    const int ridgeFirst = leftEnd + hipIn;
    const int ridgeLength = (rightEnd - hipIn) - ridgeFirst + 1;
    c.hline(ridgeFirst, ridge, ridgeLength, roof[5]);
    c.hline(ridgeFirst, ridge + 1, ridgeLength, roof[2]);

    if (hip) {
        c.line(leftEnd, eaveY, leftEnd + hipIn, ridge, roof[5]);
        c.line(rightEnd, eaveY, rightEnd - hipIn, ridge, roof[1]);
    } else {
        for (int row = ridge; row <= eaveY; ++row) {
            c.set(leftEnd, row, timber[4]);
            c.set(leftEnd + 1, row, timber[2]);
            c.set(rightEnd, row, timber[1]);
            c.set(rightEnd - 1, row, timber[2]);
        }
    }

    c.hline(leftEnd, eaveY, rightEnd - leftEnd + 1, roof[1]);
    c.hline(leftEnd, eaveY + 1, rightEnd - leftEnd + 1, paint.snow ? paint.palette.edge : timber[1]);

    if (paint.snow) {
        for (int l = leftEnd; l <= rightEnd; ++l) {
            if (Noise::hash(l, eaveY, seed) >= 0.3)
                continue;
            // A hash of 0.6 gives n = 2, an icicle of three pixels whose last is the dark tip.
            const int n = int(Noise::hash(l, 2, seed) * 4);
            for (int i = 0; i <= n; ++i)
                c.set(l, eaveY + 2 + i, i == n ? paint.palette.icicleDark : paint.palette.icicle);
        }
    }
    return ridge;
}

std::optional<PropArt::Point> dormer(Canvas& c, int cx, int base, const Ramp& roof, bool slate, const Ramp& timber, const Ramp& plaster,
    bool lit, const WindowLook& look, std::int64_t seed, const PaintContext& paint)
{
    Houses::plaster(c, plaster, cx - 6, cx + 7, base - 9, base, seed);
    c.vline(cx - 6, base - 9, 9, timber[3]);
    c.vline(cx + 6, base - 9, 9, timber[1]);

    // A copy, so the caller's look keeps its shutters and box; a box here would start at base + 2,
    // below the dormer.
    WindowLook plain = look;
    plain.shutter.reset();
    plain.box = false;
    window(c, cx - 2, base - 7, 5, 6, lit, plain, seed, paint);
    frontGable(c, cx - 6, cx + 7, base - 9, 6, 4, 2, roof, slate, timber, plaster, false, seed, paint);
    // Covers the upper sill row, which the window call has put on row base.
    c.hline(cx - 7, base, 15, roof[0]);
    if (!lit)
        return std::nullopt;
    return PropArt::Point { cx, base - 4 };
}

}
