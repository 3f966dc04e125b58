// Small hand-drawn details over the open ground of generated worlds, by the world's ground theme:
// the very last thing painted on the ground.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/Primitives/SeededRNG.h"

#include <cmath>
#include <numbers>
#include <span>

namespace dioravel {

namespace {

// Upper end of the roll made for each attempt. The thresholds in decal stop at 0.8 or lower, so
// the rest of the range paints nothing: in autumn about 0.8 / 1.45, or 55%, of the rolls select a
// decal.
constexpr double rollRange = 1.45;
// Compared with the same 0 to 1.45 roll, so about 0.25 / 1.45, or 17%, of the rolls on cobbles
// qualify.
constexpr double cobbleRoll = 0.25;

constexpr RGBA cobbleLeaves[] = { { 216, 100, 42, 255 }, { 232, 154, 50, 255 } };
constexpr RGBA autumnLeaves[] = { { 216, 100, 42, 255 }, { 232, 154, 50, 255 }, { 184, 58, 36, 255 }, { 232, 192, 74, 255 } };
constexpr RGBA bambooLeaves[] = { { 200, 184, 96, 255 }, { 154, 168, 80, 255 }, { 216, 200, 120, 255 } };
constexpr RGBA swampLitter[] = { { 106, 90, 48, 255 }, { 74, 74, 40, 255 } };
constexpr RGBA gumdrops[] = { { 255, 106, 154, 255 }, { 106, 216, 168, 255 }, { 255, 184, 74, 255 }, { 154, 122, 240, 255 } };
constexpr RGBA sprinkleColours[] = { { 255, 90, 138, 255 }, { 90, 200, 255, 255 }, { 255, 224, 74, 255 }, { 138, 224, 90, 255 },
    { 255, 255, 255, 255 }, { 176, 122, 240, 255 } };

// Both ends are possible results, which is why pick passes size - 1. Each call advances the shared
// generator, so adding, dropping or reordering a draw changes what is painted after it.
int draw(SeededRNG& rng, int lo, int hi)
{
    return int(rng.intThrough(lo, hi));
}

// The span must not be empty, or the range would run from 0 to -1.
RGBA pick(SeededRNG& rng, std::span<const RGBA> colours)
{
    return colours[std::size_t(draw(rng, 0, int(colours.size()) - 1))];
}

// Each leaf takes x, y, colour and the highlight coin from the generator in that order. Separate
// statements keep the order fixed, since C++ leaves the evaluation order of function arguments
// open.
void leafLitter(Canvas& canvas, int x, int y, std::span<const RGBA> colours, SeededRNG& rng, const PaintContext& paint)
{
    const int count = draw(rng, 3, 8);
    for (int i = 0; i < count; ++i) {
        int px = x + draw(rng, -5, 5);
        int py = y + draw(rng, -3, 3);
        RGBA leaf = pick(rng, colours);
        canvas.set(px, py, leaf);
        canvas.set(px + 1, py, leaf.scaled(0.85));
        if (rng.boolean())
            canvas.set(px, py - 1, leaf.mix(opaqueWhite, 0.15));
        canvas.set(px + 1, py + 1, GroundPaint::shadow(paint.palette, 45));
    }
}

void twig(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const int length = draw(rng, 4, 8);
    const int dir = rng.boolean() ? 1 : -1;
    const RGBA body = p.woodDark.mix(p.wood, 0.4);
    for (int i = 0; i < length; ++i) {
        int px = x + i;
        // Integer division truncates towards zero, so the stem shifts one row per three pixels
        // alike in both directions: a length of 8 gives row offsets 0, 0, 0, 1, 1, 1, 2, 2, times
        // dir.
        int py = y + i * dir / 3;
        canvas.set(px, py, i % 3 == 0 ? p.wood : body);
        canvas.set(px, py + 1, GroundPaint::shadow(p, 50));
    }
    // Longer twigs get a side shoot one pixel above the middle of the stem: at length 6 the stem
    // pixel at x + 3 lies in row y + dir and the shoot in row y + dir - 1.
    if (length >= 6)
        canvas.set(x + length / 2, y + dir * (length / 2) / 3 - 1, body);
}

void gumdrop(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const RGBA colour = pick(rng, gumdrops);
    // The shadow goes down first, shifted right and down, so that the body painted next covers
    // part of it and the rest shows at the lower right.
    canvas.ellipse(x + 1.5, y + 2, 4, 1.6, GroundPaint::shadow(paint.palette, 70));
    canvas.ellipse(x, y, 3.4, 3, colour);
    canvas.hline(x - 3, y + 2, 7, colour.scaled(0.75));
    canvas.set(x - 1, y - 2, opaqueWhite);
    canvas.set(x, y - 2, colour.mix(opaqueWhite, 0.5));
}

void mudPuddle(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const RGBA grass = paint.palette.grass;
    const double w = rng.realThrough(4, 8);
    // Both mud tones start from the palette's grass, darkened and then mixed half with brown, so a
    // puddle keeps a tint of the ground around it. The inner, darker ellipse must come second to
    // stay visible.
    canvas.ellipse(x, y, w, 0.45 * w, grass.scaled(0.5).mix({ 58, 46, 34, 255 }, 0.5));
    canvas.ellipse(x - 1, y - 0.5, 0.6 * w, 0.25 * w, grass.scaled(0.42).mix({ 42, 34, 24, 255 }, 0.5));
    if (rng.boolean())
        canvas.set(x + 1, y - 1, { 138, 154, 138, 255 });
}

void sprinkles(Canvas& canvas, int x, int y, SeededRNG& rng)
{
    const int count = draw(rng, 4, 9);
    for (int i = 0; i < count; ++i) {
        int px = x + draw(rng, -6, 6);
        int py = y + draw(rng, -4, 4);
        RGBA colour = pick(rng, sprinkleColours);
        if (rng.boolean())
            canvas.hline(px, py, 2, colour);
        else
            canvas.vline(px, py, 2, colour);
    }
}

// Takes no generator, so the pattern is the same for each swirl and painting one does not shift
// later draws.
void swirl(Canvas& canvas, int x, int y, const PaintContext& paint)
{
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            // Scales the 9 x 7 block so that its half-width of 4 and half-height of 3 both become
            // 1; the test on d then cuts off the corners.
            double nx = dx * 0.25;
            double ny = dy / 3.0;
            double d = nx * nx + ny * ny;
            if (d > 1)
                continue;
            // The angle, shifted to 0 to 2 pi, is cut into six sectors of pi / 3 whose parity
            // picks the colour, and 2 * d turns the sector borders further the nearer they are to
            // the rim. At dx = 1, dy = 0 the quotient is about 3.1, band 3, pale; at dx = 4 it is
            // about 4.9, band 4, red. An even number of sectors lets the stripes meet correctly
            // where the angle jumps from pi to -pi.
            int band = int((2 * d + std::atan2(ny, nx) + std::numbers::pi) / (std::numbers::pi / 3));
            canvas.set(x + dx, y + dy, band % 2 != 0 ? RGBA { 255, 246, 246, 255 } : RGBA { 232, 52, 74, 255 });
        }
    }
    canvas.rect(x - 3, y + 4, 8, 1, GroundPaint::shadow(paint.palette, 60));
}

void basalt(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const int w = draw(rng, 4, 9);
    const int h = draw(rng, 3, 6);
    canvas.rect(x + 1, y + h, w, 1, GroundPaint::shadow(paint.palette, 90));
    for (int dy = 0; dy < h; ++dy) {
        for (int k = 0; k < w; ++k) {
            // The first two rows form the lit top; below them the left part is lighter than the
            // right. At w = 4 columns 0 to 2 take the lighter tone and column 3 the darker.
            RGBA colour = dy <= 1 ? RGBA { 90, 82, 80, 255 } : k <= w / 2 ? RGBA { 52, 44, 42, 255 }
                                                                          : RGBA { 34, 28, 28, 255 };
            if (dy == 0 && (k == 0 || k == w - 1))
                continue; // the top is two pixels shorter
            canvas.set(x + k, y + dy, colour);
        }
    }
    // Painted after the block, as it replaces a pixel of the bottom row with a glowing one.
    if (rng.boolean())
        canvas.set(x + w / 2, y + h - 1, { 226, 80, 26, 255 });
}

void emberCrack(Canvas& canvas, int x, int y, SeededRNG& rng)
{
    const int length = draw(rng, 6, 14);
    int cy = y;
    for (int i = 0; i < length; ++i) {
        canvas.set(x + i, cy, i % 4 == 0 ? RGBA { 255, 176, 64, 255 } : RGBA { 216, 64, 26, 255 });
        canvas.set(x + i, cy + 1, { 28, 20, 18, 255 });
        // The position hash decides whether the crack changes row, and only then does the
        // generator pick up or down. The number of draws therefore depends on where the crack
        // runs, not just on its length.
        if (GroundPaint::hash(x + i + 1, cy, 77) < 0.4)
            cy += rng.boolean() ? 1 : -1;
    }
}

void ashSpecks(Canvas& canvas, int x, int y, SeededRNG& rng)
{
    const int count = draw(rng, 4, 10);
    for (int i = 0; i < count; ++i) {
        int px = x + draw(rng, -6, 6);
        int py = y + draw(rng, -4, 4);
        canvas.set(px, py, rng.boolean() ? RGBA { 138, 132, 128, 255 } : RGBA { 36, 32, 30, 255 });
    }
}

void bambooLitter(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const int count = draw(rng, 2, 4);
    for (int s = 0; s < count; ++s) {
        int bx = x + draw(rng, -5, 5);
        int by = y + draw(rng, -3, 3);
        int length = draw(rng, 4, 7);
        RGBA colour = rng.boolean() ? RGBA { 200, 180, 96, 255 } : RGBA { 154, 168, 80, 255 };
        // The stalk climbs one row per two pixels: a length of 7 rises 0, 0, 1, 1, 2, 2, 3. Only
        // the raised tip gets a shadow, one row below it.
        for (int i = 0; i < length; ++i)
            canvas.set(bx + i, by - i / 2, colour);
        canvas.set(bx + length - 1, by - (length - 1) / 2 + 1, GroundPaint::shadow(paint.palette, 50));
    }
}

void pebbles(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const int count = draw(rng, 3, 6);
    for (int i = 0; i < count; ++i) {
        int px = x + draw(rng, -4, 4);
        int py = y + draw(rng, -3, 3);
        canvas.set(px, py, p.stoneLight);
        canvas.set(px + 1, py, p.stone);
        canvas.set(px + 1, py + 1, GroundPaint::shadow(p, 70));
    }
}

void toadstools(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const int count = draw(rng, 1, 3);
    for (int i = 0; i < count; ++i) {
        // A spacing of 3 sets the three-pixel caps side by side without overlap, and i % 2 drops
        // the middle one of three by a row so that they don't stand in a straight line.
        int px = x + 3 * i;
        int base = y + i % 2;
        for (int k = 0; k <= 2; ++k)
            canvas.set(px, base - k, { 232, 224, 200, 255 });
        canvas.hline(px - 1, base - 3, 3, { 184, 74, 58, 255 });
        canvas.set(px, base - 4, { 200, 90, 72, 255 });
        // The pale spot replaces the left end of the cap's lower row, so it has to follow the
        // hline.
        canvas.set(px - 1, base - 3, { 240, 232, 224, 255 });
        canvas.set(px + 1, base + 1, GroundPaint::shadow(paint.palette, 60));
    }
}

}

// Takes exactly one draw, the radius, for either size; the moss comes from a position hash and
// leaves the generator alone.
void GroundRenderer::stone(Canvas& canvas, int x, int y, SeededRNG& rng, bool big) const
{
    const Palette& p = paint.palette;
    const double rx = big ? rng.realThrough(3.5, 6.0) : rng.realThrough(1.6, 2.6);
    const double ry = 0.7 * rx;
    canvas.ellipse(x + 1.5, y + 1, rx, 0.8 * ry, GroundPaint::shadow(p, 80));
    // The casts truncate towards zero, and the extra 1 keeps the loop from missing the rim: rx =
    // 1.6 gives columns -2 to 2. The test on d then trims the box to the ellipse.
    for (int dy = int(-1 - ry); dy <= int(1 + ry); ++dy) {
        for (int dx = int(-1 - rx); dx <= int(1 + rx); ++dx) {
            double nx = dx / rx;
            double ny = dy / ry;
            double d = nx * nx + ny * ny;
            if (d > 1)
                continue;
            // Negative towards the upper left and positive towards the lower right, so the stone
            // looks lit from the upper left. With rx = 2 and ry = 1.4 the pixel at (-1, -1) has s
            // of about -1.2 and takes stoneTop.
            double s = nx + ny;
            RGBA colour = s < -0.5 ? p.stoneTop : s < 0.2 ? p.stone
                                                          : p.stoneDark;
            // Only the outer ring on the shaded side gets the dark outline; the lit side stays
            // open.
            if (s > 0 && d > 0.75)
                colour = p.edge;
            // Moss comes after the outline and mixes into whatever colour was chosen, so it can
            // tint outline pixels on the upper right too.
            if (big && !snowy() && ny < -0.3 && GroundPaint::hash(x + dx, y + dy, 61) < 0.35)
                colour = colour.mix(p.moss, 0.6);
            canvas.set(x + dx, y + dy, colour);
        }
    }
}

// The thresholds in a theme are cumulative, so a decal's share is the gap to the one before: candy
// gives sprinkles 0.35, gumdrops 0.15 and swirls 0.1 of the 1.45 range. Rolls past the last
// threshold paint nothing and take no more draws. Raising one threshold takes its share from the
// next decal.
void GroundRenderer::decal(Canvas& canvas, int x, int y, GroundTheme theme, double roll, SeededRNG& rng) const
{
    const Palette& p = paint.palette;
    switch (theme) {
    case GroundTheme::candy:
        if (roll < 0.35)
            sprinkles(canvas, x, y, rng);
        else if (roll < 0.5)
            gumdrop(canvas, x, y, rng, paint);
        else if (roll < 0.6)
            swirl(canvas, x, y, paint);
        return;
    case GroundTheme::volcanic:
        if (roll < 0.3)
            basalt(canvas, x, y, rng, paint);
        else if (roll < 0.37)
            emberCrack(canvas, x, y, rng);
        else if (roll < 0.7)
            ashSpecks(canvas, x, y, rng);
        return;
    case GroundTheme::autumn:
        if (roll < 0.6)
            leafLitter(canvas, x, y, autumnLeaves, rng, paint);
        else if (roll < 0.72)
            twig(canvas, x, y, rng, paint);
        else if (roll < 0.8)
            stone(canvas, x, y, rng, false);
        return;
    case GroundTheme::bamboo:
        if (roll < 0.45)
            bambooLitter(canvas, x, y, rng, paint);
        else if (roll < 0.6)
            leafLitter(canvas, x, y, bambooLeaves, rng, paint);
        else if (roll < 0.68)
            stone(canvas, x, y, rng, false);
        return;
    case GroundTheme::rockyCoast:
        if (roll < 0.22)
            stone(canvas, x, y, rng, true);
        else if (roll < 0.5)
            pebbles(canvas, x, y, rng, paint);
        else if (roll < 0.6)
            twig(canvas, x, y, rng, paint);
        return;
    case GroundTheme::swamp:
        if (roll < 0.12)
            mudPuddle(canvas, x, y, rng, paint);
        else if (roll < 0.17)
            toadstools(canvas, x, y, rng, paint);
        else if (roll < 0.55)
            twig(canvas, x, y, rng, paint);
        else if (roll < 0.65)
            leafLitter(canvas, x, y, swampLitter, rng, paint);
        return;
    case GroundTheme::desert:
        if (roll < 0.2)
            pebbles(canvas, x, y, rng, paint);
        else if (roll < 0.28)
            stone(canvas, x, y, rng, rng.realUpTo(0, 1) < 0.3);
        else if (roll < 0.34)
            twig(canvas, x, y, rng, paint);
        return;
    case GroundTheme::snow:
        if (roll < 0.1)
            stone(canvas, x, y, rng, false);
        else if (roll < 0.18)
            twig(canvas, x, y, rng, paint);
        return;
    case GroundTheme::plain:
        if (roll < 0.14) {
            // The size draw happens only on this branch and before the radius draw inside stone,
            // since an argument is evaluated before the call.
            stone(canvas, x, y, rng, rng.realUpTo(0, 1) < 0.2);
        } else if (roll < 0.26) {
            twig(canvas, x, y, rng, paint);
        } else if (roll < 0.4) {
            // Mixed from the palette rather than fixed, so the litter suits the world's own
            // colours. The palette needs at least five leaf colours here.
            const RGBA meadow[] = { p.leaves[3], p.leaves[4], p.grassLight };
            leafLitter(canvas, x, y, meadow, rng, paint);
        }
        return;
    }
}

// Theme litter also lies on the stones for three themes; the others get a two-pixel chip that
// takes no draws.
void GroundRenderer::cobbleDecal(Canvas& canvas, int x, int y, GroundTheme theme, SeededRNG& rng) const
{
    switch (theme) {
    case GroundTheme::candy:
        sprinkles(canvas, x, y, rng);
        return;
    case GroundTheme::volcanic:
        ashSpecks(canvas, x, y, rng);
        return;
    case GroundTheme::autumn:
        leafLitter(canvas, x, y, cobbleLeaves, rng, paint);
        return;
    default:
        canvas.set(x, y, paint.palette.stoneDark); // a chipped stone
        canvas.set(x + 1, y, paint.palette.stone);
        return;
    }
}

// Owns a generator seeded from the world seed, apart from the one in generatedDetails, so changes
// to windows, tufts or snow scatter don't move the decals. The tiles are visited row by row with
// that single generator, and this order is part of the result.
void GroundRenderer::hdDecals(Canvas& canvas) const
{
    const GroundTheme theme = map.judged().ground;
    SeededRNG rng(map.theme.spec.seed + 9001);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            // Skipped tiles take no draws, so turning one tile into land or ice changes the decals
            // of the tiles after it.
            if (!isLand(at(c, r)) || map.ice[std::size_t(r)][std::size_t(c)])
                continue;
            const bool cobbled = map.cobble[std::size_t(r)][std::size_t(c)];
            // Open ground gets two independent attempts per tile, cobbles one.
            for (int attempt = 0; attempt < (cobbled ? 1 : 2); ++attempt) {
                // The offsets place only the decal's anchor inside the tile. Painters draw around
                // it and may reach into neighbouring tiles: a puddle can extend about 8 pixels to
                // the left of an anchor at offset 1.
                int x = c * map.tile + draw(rng, 1, 14);
                int y = r * map.tile + draw(rng, 3, 14);
                double roll = rng.realUpTo(0, rollRange);
                // Position and roll are drawn before this call, while the painters' own draws
                // happen inside the callback. The captures are by reference, so the callback has
                // to run before the call returns.
                offPlaza(canvas, x, y, [&] {
                    if (!cobbled)
                        decal(canvas, x, y, theme, roll, rng);
                    else if (roll < cobbleRoll)
                        cobbleDecal(canvas, x, y, theme, rng);
                });
            }
        }
    }
}

}
