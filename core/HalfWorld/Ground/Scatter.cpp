// Ground cover of generated worlds that are not snowy: grass clumps and flower patches on green
// grass, parched tufts on dry grass, and pebbles on both.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/Primitives/SeededRNG.h"

namespace dioravel {

namespace {

// Strews small plants and stones over open land. hdScatter makes two attempts on each land tile
// that has neither cobbles nor ice, draws a spot and a roll, and lets scatterItem turn the roll
// into one item or none. A single generator runs through the whole walk and clumps and flower
// patches draw from it too, so an added, dropped or reordered draw changes everything placed after
// it.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Four to seven blades beside each other, shorter by one from two columns off the middle. Heights
// run from 2 to 6, so no blade is empty.
void clump(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const int blades = 4 + int(rng.intThrough(0, 3));
    for (int i = 0; i < 5; ++i)
        darken(canvas, x - 1 + i, y + 1, 0.18, paint);
    const int half = blades / 2;
    const RGBA foot = p.grassDark.scaled(0.9);
    for (int k = 0; k < blades; ++k) {
        const int bx = x + k - half;
        const int height = 3 + int(rng.intThrough(0, 3)) - std::abs(k - half) / 2;
        for (int m = 0; m < height; ++m) {
            // The upper half of a side blade steps one pixel outwards, which fans the clump.
            int px = bx + (m > height / 2 ? sign(k - half) : 0);
            // The tip is tested first, so even a blade of two pixels gets one above its foot.
            canvas.set(px, y - m, m == height - 1 ? p.tuftTip : m <= 1 ? foot
                                                                       : p.tuftLight);
        }
    }
}

void pebble(Canvas& canvas, int x, int y, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    canvas.hline(x, y, 2, p.stoneLight);
    canvas.hline(x, y + 1, 2, p.stone);
    canvas.set(x + 1, y + 2, GroundPaint::shadow(p, 70));
    canvas.set(x + 2, y + 2, GroundPaint::shadow(p, 70));
}

// A fixed shape that makes no draws. Only the blades of length 4 and 5 reach the fourth pixel,
// where they bend outwards.
void dryTuft(Canvas& canvas, int x, int y, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const RGBA base = p.grass.mix(p.wood, 0.45);
    const RGBA tip = base.scaled(1.2);
    constexpr std::pair<int, int> blades[] = { { -2, 2 }, { -1, 4 }, { 0, 3 }, { 1, 5 }, { 2, 2 } };
    for (auto [offset, length] : blades) {
        for (int i = 0; i < length; ++i)
            canvas.set(x + offset + (i >= 3 ? sign(offset) : 0), y - i, i == length - 1 ? tip : base);
    }
    canvas.rect(x - 1, y + 1, 4, 1, GroundPaint::shadow(p, 60));
}

// One colour is drawn for the whole patch. Flowers may land on each other, so fewer than the drawn
// count can show.
void flowerPatch(Canvas& canvas, int x, int y, SeededRNG& rng, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const RGBA colours[] = { p.flower, { 242, 238, 224, 255 }, p.berry.mix({ 255, 255, 255, 255 }, 0.25), { 185, 166, 232, 255 } };
    const RGBA stem = p.grassDark.scaled(0.85);
    const int count = int(rng.intThrough(3, 7));
    const RGBA colour = colours[rng.intThrough(0, 3)];
    for (int i = 0; i < count; ++i) {
        int fx = x + int(rng.intThrough(-4, 4));
        int fy = y + int(rng.intThrough(-3, 3));
        canvas.set(fx, fy + 1, stem);
        canvas.set(fx, fy, colour);
        if (rng.boolean())
            canvas.set(fx + 1, fy, colour.scaled(0.85));
    }
}

}

void GroundRenderer::scatterItem(Canvas& canvas, int x, int y, double roll, SeededRNG& rng) const
{
    // Scales plants but not pebbles. With flowers at 0.5 the amount is 1: on green grass a roll
    // below 0.2 is a clump, below 0.26 flowers, below 0.29 a pebble, and the rest nothing. With
    // flowers at 1 the plants reach 0.39 and leave no room for pebbles.
    const double amount = map.theme.spec.flowers + 0.5;
    if (GroundPaint::grassMode(paint.palette, false) == GroundPaint::GrassMode::dry) {
        if (roll < 0.06)
            pebble(canvas, x, y, paint);
        else if (roll < 0.1 * amount)
            dryTuft(canvas, x, y, paint);
        return;
    }
    if (roll < 0.2 * amount)
        clump(canvas, x, y, rng, paint);
    else if (roll < 0.26 * amount)
        flowerPatch(canvas, x, y, rng, paint);
    else if (roll < 0.29)
        pebble(canvas, x, y, paint);
}

void GroundRenderer::hdScatter(Canvas& canvas) const
{
    SeededRNG rng(map.theme.spec.seed + 7);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isLand(at(c, r)) || map.cobble[std::size_t(r)][std::size_t(c)] || map.ice[std::size_t(r)][std::size_t(c)])
                continue;
            for (int attempt = 0; attempt < 2; ++attempt) {
                int x = c * map.tile + 2 + int(rng.intThrough(0, 11));
                int y = r * map.tile + 4 + int(rng.intThrough(0, 10));
                double roll = rng.realUpTo(0, 1);
                // Items must stay within 12 pixels of their spot, since that is the patch offPlaza
                // restores around the square.
                offPlaza(canvas, x, y, [&] { scatterItem(canvas, x, y, roll, rng); });
            }
        }
    }
}

}
