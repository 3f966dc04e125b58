/*
 * Paints the openings and light effects of a facade straight into the caller's canvas, keeping no
 * state between calls. A door or window is a stack of layers, each covering part of the last: a
 * lit window tints the wall, then come shutters, frame, glass, bars, sill and flower box. The wall
 * must therefore be finished before these calls, and the light tint skips pixels that are not
 * nearly opaque. Random detail is keyed on the given seed and pixel position, so no generator of
 * the caller is advanced.
 */
#include "core/HalfWorld/Buildings/FacadeParts.h"

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Houses {

namespace {

constexpr RGBA strapIron { 42, 36, 34, 255 };
constexpr RGBA rivet { 106, 98, 90, 255 };
constexpr RGBA lanternIron { 42, 38, 36, 255 };
constexpr RGBA warmGlass { 255, 220, 134, 255 };
constexpr RGBA lanternGlassLit { 255, 244, 204, 255 };
constexpr RGBA lanternGlassUnlit { 138, 128, 112, 255 };
constexpr RGBA lanternCoreUnlit { 106, 98, 88, 255 };
constexpr RGBA spillLight { 255, 207, 122, 255 };
constexpr double surroundReach = 2.2;

// Clamping lets a short ramp serve any index by repeating its end shades. The ramp must not be
// empty, as the upper bound would then be -1.
const RGBA& shade(const Ramp& ramp, int index)
{
    return ramp[std::size_t(std::clamp(index, 0, int(ramp.size()) - 1))];
}

// The pixels a rounded top removes from a rectangle `width` wide, at (column, row) from its corner.
bool archCut(int column, int row, int width)
{
    // A width of 9 loses columns 0, 1, 7 and 8 here and columns 0 and 8 in the next row; below 7
    // only the two corner pixels go.
    if (row == 0)
        return column == 0 || column == width - 1 || (width >= 7 && (column == 1 || column == width - 2));
    if (row == 1)
        return width >= 7 && (column == 0 || column == width - 1);
    return false;
}

}

void door(Canvas& c, int cx, int by, int w, int h, const Ramp& wood, const std::optional<Ramp>& surround, bool arched, bool lit, const PaintContext& paint)
{
    const int left = cx - w / 2;
    const int right = left + w;
    const int top = by - h;
    const double hw = w * 0.5;
    // The arch is a half circle of radius hw centred hw below the top; from there down the door
    // keeps its full width.
    const double archX = left + hw;
    const double archY = top + hw;
    auto archDistance = [&](int x, int y) { return std::hypot(x + 0.5 - archX, y + 0.5 - archY); };
    auto inShape = [&](int x, int y) {
        if (x < left || x >= right || y < top || y >= by)
            return false;
        return !arched || y + 0.5 >= archY || archDistance(x, y) <= hw;
    };

    if (surround) {
        for (int y = top - 2; y < by; ++y) {
            for (int x = left - 2; x <= right + 1; ++x) {
                bool inColumns = x >= left && x < right;
                bool belongs;
                if (!arched)
                    belongs = !(inColumns && y >= top);
                else if (y + 0.5 >= archY)
                    belongs = !inColumns;
                else
                    belongs = archDistance(x, y) <= hw + surroundReach && (!inColumns || archDistance(x, y) > hw);
                if (!belongs)
                    continue;
                // Numbers the stones so that neighbours alternate in shade: by angle around the
                // arch, in blocks of four rows down the sides. Above archY the angle lies between
                // -pi and 0, so adding 4 keeps the number positive; straight up gives (-1.57 + 4)
                // * 2.6, stone 6.
                int stone = arched && archY > y ? int(std::trunc((std::atan2(y - archY, (x + 0.5) - cx) + 4) * 2.6)) : (by - y) / 4;
                c.set(x, y, shade(*surround, (x < cx ? 5 : 4) - stone % 2));
            }
        }
    }

    static constexpr int plankShade[3] = { 1, 4, 3 };
    for (int y = top; y < by; ++y)
        for (int x = left; x < right; ++x)
            if (inShape(x, y))
                c.set(x, y, shade(wood, plankShade[(x - left) % 3]));
    if (w > 0) {
        // Gives the first door pixel of each column wood[0] and the one below it wood[1], so the
        // edge follows the arch.
        for (int x = left; x < right; ++x) {
            for (int y = top; y < by; ++y) {
                if (inShape(x, y)) {
                    c.set(x, y, wood[0]);
                    c.set(x, y + 1, wood[1]);
                    break;
                }
            }
        }
    }

    for (int strapRow : { top + h / 3 + 1, by - h / 4 - 1 }) {
        c.hline(left, strapRow, w, strapIron);
        c.set(left + 1, strapRow, rivet);
    }
    c.set(right - 3, by - h / 2, paint.palette.emblem);
    // A 10 x 16 door puts this pane at top + 6, the upper strap's row, so it has to follow the
    // straps.
    if (lit) {
        int glassRow = top + int(std::trunc(hw)) + 1;
        c.rect(cx - 1, glassRow, 2, 2, warmGlass);
    }

    const Ramp threshold = surround ? *surround : ramp(paint.palette.stone, 6);
    c.hline(left - 3, by, w + 6, threshold[4]);
    c.hline(left - 3, by + 1, w + 6, threshold[2]);
    c.hline(left - 2, by + 2, w + 4, threshold[1]);
}

void window(Canvas& c, int x, int y, int w, int h, bool lit, const WindowLook& look, std::int64_t seed, const PaintContext& paint)
{
    if (lit)
        spill(c, x + w * 0.5, y + h * 0.5, std::max(w, h) * 1.1, 0.35);

    if (look.shutter) {
        const Ramp& boards = *look.shutter;
        // Each shutter is about half the window wide: w = 7 gives 4, w = 5 gives 3, and the least
        // is 2.
        const int m = w + 1 < 4 ? 2 : (w + 1) / 2;
        auto paintShutter = [&](int first, int outerShade, int innerShade, bool outerFirst) {
            int last = first + m - 1;
            for (int row = y - 1; row <= y + h; ++row) {
                for (int col = first; col <= last; ++col) {
                    int index;
                    if (row == y - 1)
                        index = 4;
                    else if (col == first)
                        index = outerFirst ? outerShade : innerShade;
                    else if (col == last)
                        index = outerFirst ? innerShade : outerShade;
                    else
                        index = (row - y) % 2 == 0 ? 3 : 2;
                    c.set(col, row, shade(boards, index));
                }
            }
        };
        paintShutter(x - 1 - m, 4, 2, true);
        paintShutter(x + w + 1, 1, 2, false);
    }

    // Fills the whole opening, not just a border, so the frame colour shows where an arched
    // window's glass is cut at the corners.
    const int frameWidth = w + 2;
    for (int row = y - 1; row <= y + h; ++row) {
        for (int col = x - 1; col <= x + w; ++col) {
            if (look.arched && archCut(col - (x - 1), row - (y - 1), frameWidth))
                continue;
            c.set(col, row, col == x - 1 ? look.frame[3] : row == y + h ? look.frame[2]
                                                                        : look.frame[1]);
        }
    }

    const int halfHeight = h / 2;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            const int cx = col - x;
            const int ry = row - y;
            if (look.arched && archCut(cx, ry, w))
                continue;
            if (lit) {
                int index;
                if (cx == 0 && ry > 0 && ry < halfHeight) {
                    index = 1;
                } else {
                    index = ry == 0 ? 1 : (ry > halfHeight && cx < (w + 1) / 2) ? 3
                                                                                : 2;
                    // index is 1, 2 or 3 at this point, so taking one off stays within glassLit.
                    if (Noise::hash(col, row, seed) < 0.1)
                        --index;
                }
                c.set(col, row, glassLit[std::size_t(index)]);
            } else {
                int index;
                // Apart from one highlight pixel, a slanted streak two columns wide repeats every
                // 7 columns and moves one column right per row: ry = 1 covers columns 3 and 4, ry
                // = 3 covers 5 and 6. Adding 40 keeps the remainder from going negative for
                // windows up to 40 rows high.
                if (cx == 1 && ry == 1)
                    index = 4;
                else if (ry > 0 && (cx - ry + 40) % 7 < 2)
                    index = 3;
                else
                    index = ry == 0 ? 0 : ry < halfHeight ? 1
                                                          : 2;
                c.set(col, row, glassDay[std::size_t(index)]);
            }
        }
    }

    const RGBA bar = lit ? look.frame[0] : look.frame[2];
    if (w >= 5)
        c.vline(x + w / 2, y, h, bar);
    if (h >= 7)
        c.hline(x, y + (2 * h) / 5, w, bar);

    c.hline(x - 2, y + h + 1, w + 4, look.sill[4]);
    c.hline(x - 2, y + h + 2, w + 4, look.sill[1]);

    if (!look.box)
        return;
    // A local generator, so the flower colours follow from the seed; the two draws may pick the
    // same colour.
    SeededRNG rng(std::uint64_t(seed) + 77);
    const RGBA flowerA = look.flowers[std::size_t(rng.below(look.flowers.size()))];
    const RGBA flowerB = look.flowers[std::size_t(rng.below(look.flowers.size()))];
    const Ramp box = ramp(paint.palette.wood, 5);
    c.rect(x - 1, y + h + 3, w + 2, 3, box[2]);
    c.hline(x - 1, y + h + 3, w + 2, box[3]);
    c.hline(x - 1, y + h + 5, w + 2, box[0]);
    for (int col = x - 2; col <= x + w + 1; ++col) {
        // Leaves start up to two rows above the frame's bottom row and run down to the box's top
        // row, hiding parts of the glass and sill.
        const int top = y + h - int(Noise::hash(col, y, seed) * 3);
        for (int row = top; row <= y + h + 3; ++row)
            if (Noise::hash(col, row, seed + 3) < 0.8)
                c.set(col, row, look.leaves[std::size_t(int(Noise::hash(col, row, seed + 4) * 4) + 1)]);
        if (Noise::hash(col, 3, seed) < 0.55) {
            RGBA flower = int(Noise::hash(col, 4, seed) * 2) == 0 ? flowerA : flowerB;
            c.set(col, top, flower.mix(opaqueWhite, 0.25));
            c.set(col, top + 1, flower);
        }
        if (Noise::hash(col, 5, seed) < 0.25) {
            // A hash of 0.5 gives a trail of 3 pixels, hanging from the box's second row.
            const int length = int(Noise::hash(col, 6, seed) * 3) + 2;
            for (int j = 0; j < length; ++j)
                c.set(col, y + h + 4 + j, look.leaves[j % 2 == 0 ? 2 : 3]);
        }
    }
}

PropArt::Point wallLantern(Canvas& c, int x, int y, bool lit)
{
    c.set(x, y - 2, lanternIron);
    c.rect(x - 1, y - 1, 3, 6, lanternIron);
    c.set(x, y + 1, lit ? lanternGlassLit : lanternGlassUnlit);
    c.set(x, y + 2, lit ? warmGlass : lanternCoreUnlit);
    return { x, y + 2 };
}

void spill(Canvas& c, double cx, double cy, double radius, double strength)
{
    // Pixels are written directly below, so the bounds have to be cut to the canvas here.
    const int rowFirst = std::max(0, int(std::trunc(cy - radius)));
    const int rowLast = std::min(c.height() - 1, int(std::trunc(cy + radius)));
    const int colFirst = std::max(0, int(std::trunc(cx - radius)));
    const int colLast = std::min(c.width() - 1, int(std::trunc(cx + radius)));
    for (int row = rowFirst; row <= rowLast; ++row) {
        for (int col = colFirst; col <= colLast; ++col) {
            RGBA& pixel = c.px[std::size_t(row) * std::size_t(c.width()) + std::size_t(col)];
            const double reach = std::hypot(col + 0.5 - cx, (row + 0.5 - cy) * 1.2) / radius;
            // The negated test also skips a NaN, which a radius of 0 can produce at the centre.
            if (!(reach < 1) || pixel.a <= 200)
                continue;
            // With strength 0.35 the product is 1.4 at the centre, giving 0.25, and falls under
            // 0.5 beyond about 0.64 of the radius, giving no tint.
            const double amount = std::round((1 - reach) * strength * 4) * 0.25; // quarter steps
            RGBA lit = pixel.mix({ spillLight.r, spillLight.g, spillLight.b, pixel.a }, amount);
            pixel = { lit.r, lit.g, lit.b, 255 };
        }
    }
}

void eaveShadow(Canvas& c, int x0, int x1, int y, int depth, double strength, const PaintContext& paint)
{
    for (int k = 0; k < depth; ++k) {
        // Depth 4 and strength 0.4 give 0.4, 0.3, 0.2 and 0.1 down the rows.
        const double amount = (1 - double(k) / depth) * strength;
        for (int x = x0; x < x1; ++x)
            if (c.get(x, y + k).a > 0)
                darken(c, x, y + k, amount, paint);
    }
}

}
