/*
 * Paints three styles of building, cottage, townhouse and highrise, on a canvas sized from a
 * per-style table plus seeded draws. building() lays down the wall, plinth, floor lines, windows,
 * door, signs, roof, snow and outline in that order, later steps painting over earlier ones. One
 * generator runs through the whole function, so adding, removing or moving a draw changes what a
 * seed gives from there on. The wall speckles come from a position hash and leave the generator
 * alone, and the roof helpers take a colour that is already chosen.
 */
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace dioravel::Features {

namespace {

constexpr RGBA nightGlass { 255, 212, 126, 255 };
constexpr RGBA glyph { 248, 244, 232, 255 };
constexpr RGBA stripeLight { 244, 240, 228, 255 };
constexpr RGBA stripeShade { 216, 212, 200, 255 };

struct Shape {
    int width; // the least width; a draw below widthSpan adds to it
    int widthSpan;
    int storeys;
    int storeySpan; // 0: no draw
    int margin;
    int storeyHeight;
    int roofHeight;
    int windowPitch;
};

// Any style other than cottage or townhouse gets the last row. With the draws added, a cottage is
// 46 to 56 wide with one storey, a townhouse 38 to 48 with two or three, and a highrise 36 to 44
// with five to seven.
constexpr Shape shapeOf(BuildingStyle style)
{
    switch (style) {
    case BuildingStyle::cottage:
        return { 46, 11, 1, 0, 3, 22, 22, 14 };
    case BuildingStyle::townhouse:
        return { 38, 11, 2, 2, 1, 15, 9, 9 };
    case BuildingStyle::highrise:
        break;
    }
    return { 36, 9, 5, 3, 1, 15, 9, 9 };
}

// The index must be below 5, since the array access is not checked; building() passes a draw below
// 5.
RGBA wallColour(BuildingStyle style, std::uint64_t index, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    if (style == BuildingStyle::highrise) {
        const std::array<RGBA, 5> walls { p.stoneLight, p.stone.mix({ 138, 160, 184, 255 }, 0.35), p.brickLight,
            p.stoneTop.mix(p.flower, 0.3), p.stone.scaled(0.9) };
        return walls[index];
    }
    const std::array<RGBA, 5> walls { p.flower.mix(p.stoneTop, 0.5), p.brick.mix({ 176, 106, 74, 255 }, 0.3), p.woodLight, p.stoneLight,
        p.banner.mix(p.stoneTop, 0.6) };
    return walls[index];
}

std::array<RGBA, 5> signColours(const PaintContext& paint)
{
    return { paint.palette.banner, paint.palette.berry, { 58, 127, 192, 255 }, { 224, 160, 48, 255 }, { 74, 160, 112, 255 } };
}

// A shingled roof over the full canvas width with a chimney.
void pitchedRoof(Canvas& c, int width, int margin, int roofHeight, RGBA rc, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const int cw = width + 2 * margin;
    // Rows before n form the lighter upper slope. A roof 22 high gives n = 8, a multiple of four,
    // which keeps the sideways shift of the shingle joints in step with the course rows; another
    // height can break that match.
    const int n = int(0.4 * roofHeight); // truncated
    const RGBA light = rc.mix(warmLight, 0.25);
    for (int k = 0; k < roofHeight; ++k) {
        // The inset narrows the ridge on both sides: with n = 8 it is 4 on row 0, 3 on rows 1 and
        // 2, and 0 from row 7 down.
        const int l = std::max(n - k, 0) / 2;
        for (int x = l; x <= cw - 1 - l; ++x) {
            double factor = 1;
            if ((k < n && k % 4 == 1) || (k >= n && (k - n) % 4 == 3))
                factor *= 0.85; // course rows
            if (k >= n && (x + 3 * (k / 4)) % 7 == 0)
                factor *= 0.9; // shingle joints
            if (x >= cw - l - 3)
                factor *= 0.85;
            c.set(x, k, (k < n ? light : rc).scaled(factor));
        }
    }
    c.hline(0, roofHeight - 1, cw, rc.scaled(0.6));
    c.hline(roofHeight / 5, n, cw - n, rc.mix(warmLight, 0.4));
    const int chimney = (3 * width) / 4 + margin;
    c.rect(chimney, 0, 5, n + 2, p.brick);
    c.rect(chimney, 0, 5, 2, p.brickLight);
    c.vline(chimney + 4, 0, n + 2, p.brickMortar);
}

void flatRoof(Canvas& c, BuildingStyle style, int width, int margin, int roofHeight, RGBA rc, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const RGBA f = p.stone.mix(rc, 0.25);
    c.rect(margin, 0, width, roofHeight, f);
    c.rect(margin, 0, width, 1, f.mix(opaqueWhite, 0.3));
    // Inset by two columns on each side and starting at row 2, so the base colour stays visible
    // around it as a parapet.
    c.rect(margin + 2, 2, width - 4, roofHeight - 3, f.scaled(0.88));
    c.hline(margin, roofHeight - 1, width, f.scaled(0.7));
    c.rect(margin + 5, 2, 7, 4, p.stoneLight);
    c.hline(margin + 5, 5, 7, p.stoneDark);
    if (style == BuildingStyle::highrise) {
        c.rect(margin + width - 12, 1, 6, 5, p.woodDark);
        c.hline(margin + width - 12, 1, 6, p.wood);
    }
}

}

PropArt building(std::int64_t seed, BuildingStyle style, const WorldPaintContext& paint)
{
    // The cast makes the product wrap modulo 2^64, so a negative or very large seed is still well
    // defined.
    SeededRNG rng { std::uint64_t(seed) * 31 + 7 };
    const Palette& p = paint.palette;
    const Shape shape = shapeOf(style);
    const bool cottage = style == BuildingStyle::cottage;
    const int W = shape.width + int(rng.below(std::uint64_t(shape.widthSpan)));
    const int S = shape.storeys + (shape.storeySpan > 0 ? int(rng.below(std::uint64_t(shape.storeySpan))) : 0);
    const int O = shape.margin;
    const int N = shape.storeyHeight;
    const int R = shape.roofHeight;
    // The three extra rows are the stone plinth. A two-storey townhouse has Hb = 2 * 15 + 3 = 33
    // and B = 9 + 33 = 42.
    const int Hb = S * N + 3;
    const int B = R + Hb;
    const int D = O + W / 2;
    const RGBA wall = wallColour(style, rng.below(5), paint);
    auto canvas = std::make_shared<Canvas>(W + 2 * O, B + 2);
    Canvas& c = *canvas;

    for (int y = R; y < B; ++y) {
        for (int x = O; x < O + W; ++x) {
            RGBA colour = x >= O + W - 3 ? wall.scaled(0.82) : wall;
            // A townhouse can draw the same woodLight wall, so the style is tested as well as the
            // colour.
            if (cottage && wall == p.woodLight && (x - O) % 5 == 0)
                colour = p.wood; // plank seams
            if (Noise::hash(x, y, seed) < 0.04)
                colour = colour.scaled(0.94);
            c.set(x, y, colour);
        }
    }
    c.rect(O, B - 3, W, 3, p.stoneDark);
    const int F = B - 3;
    if (!cottage) {
        for (int k = 1; k < S; ++k)
            c.hline(O, F - k * N, W, wall.scaled(0.78));
    }

    const bool nightLights = paint.nightLights();
    const RGBA litGlass = nightLights ? nightGlass : p.emblem.mix({ 255, 240, 176, 255 }, 0.4);
    // At least two windows, because the spacing below divides by perStorey - 1.
    const int perStorey = std::max(2, (W - 6) / shape.windowPitch);
    const int glassWidth = cottage ? 6 : 5;
    for (int s = 0; s < S; ++s) {
        const int wy = F - (s + 1) * N + (cottage ? 5 : 4);
        for (int j = 0; j < perStorey; ++j) {
            // Spreads the windows evenly between the wall's edges. A townhouse 38 wide has (38 -
            // 6) / 9 = 3 per storey, at columns 5, 19 and 33. Its door centre D is 20, so on the
            // ground floor the one at 19 is left out: 19 + 2 - 20 is within 6.
            const int wx = (j * (W - 10)) / (perStorey - 1) + O + 4;
            if (s == 0 && std::abs(wx + 2 - D) < 6)
                continue; // the door's place
            c.rect(wx - 1, wy - 1, glassWidth + 2, 9, p.capTop);
            bool lit = false;
            // At night each window has three chances in five in every style; by day only a
            // highrise draws, with one chance in four. A window left out for the door takes no
            // draw.
            if (nightLights)
                lit = rng.below(5) < 3;
            else if (style == BuildingStyle::highrise)
                lit = rng.below(4) == 0;
            c.rect(wx, wy, glassWidth, 7, lit ? litGlass : p.glass);
            if (!lit)
                c.hline(wx, wy, cottage ? 4 : 3, p.glassShine);
            if (cottage)
                c.vline(wx + 3, wy, 7, p.capTop);
        }
    }

    const int doorHeight = cottage ? 12 : 11;
    const int t = F - doorHeight;
    c.rect(D - 4, t - 1, 8, doorHeight + 1, p.woodDark.scaled(0.8));
    c.rect(D - 3, t, 6, doorHeight, p.woodDark);
    c.set(D + 1, F - doorHeight / 2, p.emblem);
    c.rect(D - 5, B - 2, 10, 2, p.stoneTop);

    if (!cottage) {
        const std::array<RGBA, 5> signs = signColours(paint);
        if (rng.below(3) > 0) {
            const bool left = rng.boolean();
            // The sign starts at R + 4 and is at most Hb - 20 long, so it ends at least 16 rows
            // above the wall's bottom. With Hb = 33 it is 13 long whatever the draw.
            const int hb = std::min(16 + int(rng.below(15)), Hb - 20);
            const RGBA sign = signs[rng.below(5)];
            const int sx = left ? O + 1 : O + W - 6;
            c.rect(sx, R + 4, 5, hb, sign);
            c.vline(sx, R + 4, hb, sign.mix(opaqueWhite, 0.3));
            for (int ty = R + 10; ty < R + 4 + hb - 3; ty += 4)
                c.rect(sx + 1, ty, 3, 2, glyph);
        }
        const RGBA a = signs[rng.below(5)];
        for (int x = D - 8; x <= D + 7; ++x) {
            // Stripes are three columns wide and counted from the canvas edge, so where the awning
            // cuts its first stripe depends on D.
            const bool stripe = (x / 3) % 2 == 1;
            c.set(x, t - 5, a.mix(opaqueWhite, 0.25));
            c.set(x, t - 4, stripe ? stripeLight : a);
            c.set(x, t - 3, stripe ? stripeShade : a.scaled(0.8));
        }
    }

    const std::array<RGBA, 4> roofs { p.bannerDark, p.stoneDark.mix({ 64, 80, 106, 255 }, 0.3), p.woodDark, p.brick.scaled(0.8) };
    const RGBA rc = roofs[rng.below(4)];
    if (cottage)
        pitchedRoof(c, W, O, R, rc, paint);
    else
        flatRoof(c, style, W, O, R, rc, paint);
    // Snow waits for the finished roof, which would otherwise be painted over it.
    Props::snowCap(c, cottage ? 3 : 2, paint);
    c.outline(p.edge);
    // B - 1 is the last row of wall and doorstep; the canvas goes two rows further.
    return PropArt(canvas, (W + 2 * O) / 2, B - 1, { 0.25 * W, -4, 0.62 * W, 7 }, { double(W - 2), 26 });
}

}
