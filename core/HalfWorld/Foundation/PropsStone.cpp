/*
 * Draws the rock, the pillar and the rune stone without a seed, so the palette and the snow flag
 * alone decide their pixels. Each paints broad shapes first, then details, then snow, then the
 * outline. Pillar and rune stone share the slab body and the same foot, shadow and blocker, so a
 * change to either helper affects both.
 */
#include "core/HalfWorld/Foundation/Props.h"

#include <memory>

namespace dioravel::Props {

namespace {

constexpr int slabWidth = 16;
constexpr int slabHeight = 30;

// The stone slab shared by the pillar and the rune stone: face with a lit left and a dark right side.
void drawSlab(Canvas& c, int top, const Palette& p)
{
    // The slab ends at row 27 whatever its top: top 6 gives 22 rows, top 2 gives 26. That is the
    // foot row slabArt sets, so the two must change together.
    int rows = 28 - top;
    c.rect(1, top, 14, rows, p.stone);
    c.rect(1, top, 2, rows, p.stoneLight);
    c.rect(12, top, 3, rows, p.stoneDark);
}

PropArt slabArt(std::shared_ptr<Canvas> canvas)
{
    return PropArt(std::move(canvas), 8, 27, { 5, 0, 9, 3 }, { 14, 5 });
}

}

PropArt rock(bool big, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const int w = big ? 16 : 10;
    const int h = big ? 11 : 7;
    auto canvas = std::make_shared<Canvas>(w, h);
    Canvas& c = *canvas;
    const double halfW = w / 2.0;
    const double halfH = h / 2.0;
    // For the big rock this is an ellipse at (8, 6) with radii 7 and 4.5. The lighter one sits up
    // and to the left, leaving a darker rim at the lower right.
    c.ellipse(halfW, halfH + 0.5, halfW - 1, halfH - 1, p.stone);
    c.ellipse(halfW - 1.5, halfH - 0.5, halfW - 3, halfH - 2.5, p.stoneLight);
    c.set(w / 2 - 2, 2, p.stoneTop);
    snowCap(c, big ? 4 : 3, paint);
    c.outline(p.edge);
    // The small rock has a blocker width of 0, so blockedArea returns nothing and walkers can
    // cross it.
    return PropArt(canvas, big ? 8 : 5, big ? 9 : 5, { 2, 0, halfW, 2.5 }, big ? PropArt::Blocker { 12, 4 } : PropArt::Blocker { 0, 0 });
}

PropArt pillar(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(slabWidth, slabHeight);
    Canvas& c = *canvas;
    c.rect(1, 1, 14, 5, p.stoneTop);
    c.hline(1, 1, 14, p.pillarTop);
    // The capital fills rows 1 to 5 and the slab starts right below. The seam on row 6 has to
    // follow the slab, which would otherwise paint over it.
    drawSlab(c, 6, p);
    c.hline(1, 6, 14, p.stoneDark.mix(p.stone, 0.4));
    constexpr PropArt::Point cracks[] = { { 6, 12 }, { 7, 13 }, { 8, 14 }, { 9, 13 }, { 7, 17 }, { 8, 17 }, { 6, 20 }, { 9, 20 }, { 7, 21 }, { 8, 21 } };
    for (PropArt::Point crack : cracks)
        c.set(crack.x, crack.y, p.stoneDark);
    c.rect(1, 25, 14, 3, p.stoneDark.mix(p.grassDark, 0.3)); // mossy foot, never snowy
    snowCap(c, 4, paint);
    c.outline(p.edge);
    return slabArt(canvas);
}

PropArt runeStone(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(slabWidth, slabHeight);
    Canvas& c = *canvas;
    drawSlab(c, 2, p);
    const RGBA rune = p.stoneDark.scaled(0.85);
    // The four strokes cross at (7, 13): both straight ones at i = 4, both diagonals at k = 3.
    for (int i = 0; i <= 8; ++i) {
        c.set(7, 9 + i, rune);
        c.set(3 + i, 13, rune);
    }
    for (int k = 0; k <= 6; ++k) {
        c.set(4 + k, 10 + k, rune);
        c.set(4 + k, 16 - k, rune);
    }
    snowCap(c, 4, paint);
    // Drawn after the cap, so in snow the foot is a drift.
    c.rect(1, 25, 14, 3, paint.snow ? p.snowShade : p.stoneDark.mix(p.grassDark, 0.3));
    c.outline(p.edge);
    return slabArt(canvas);
}

}
