/*
 * Builds the arctic world's prop list: each prop is painted with the palette of the given context
 * and paired with a position that scales with the tile size. The standing stone is painted here,
 * pixel by pixel; the other props come from Props.
 */
#include "core/HalfWorld/Scene/ArcticProps.h"

#include "core/HalfWorld/Foundation/Props.h"

namespace dioravel::ArcticProps {

PropArt standingStone(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(16, 30);
    Canvas& c = *canvas;
    // Later calls paint over earlier ones, so the order matters: top face, front face, its lit and
    // dark sides, the carved marks, the foot, then snow and outline.
    c.rect(1, 1, 14, 5, p.stoneTop);
    c.hline(1, 1, 14, p.pillarTop);
    c.rect(1, 6, 14, 22, p.stone);
    c.rect(1, 6, 2, 22, p.stoneLight);
    c.rect(12, 6, 3, 22, p.stoneDark);
    c.hline(1, 6, 14, p.stoneDark.mix(p.stone, 0.4));
    for (auto [x, y] : { std::pair { 6, 12 }, { 7, 13 }, { 8, 14 }, { 9, 13 }, { 7, 17 }, { 8, 17 }, { 6, 20 }, { 9, 20 },
             { 7, 21 }, { 8, 21 } })
        c.set(x, y, p.stoneDark);
    c.rect(1, 25, 14, 3, p.stoneDark.mix(p.grassDark, 0.3));
    Props::snowCap(c, 4, paint);
    // The outline comes last so that it is drawn with both the stone and its snow already on the
    // canvas.
    c.outline(p.edge);
    // The canvas pointer is moved into the art, so nothing may be painted through it after this.
    return PropArt(std::move(canvas), 8, 27, { 5, 0, 9, 3 }, { 14, 5 });
}

std::vector<PlacedItem> items(double t, const PaintContext& paint)
{
    std::vector<PlacedItem> items;
    // The art is taken by value and moved into the list, so each call hands over its own prop.
    auto add = [&](PropArt art, double x, double y) { items.push_back({ std::move(art), x, y }); };
    add(Props::pine(3, 1.0, paint), 45 * t - 6, 10 * t);
    add(Props::pine(8, 0.85, paint), 27 * t, 4 * t);
    add(Props::pine(50, 0.75, paint), 10 * t, 6 * t);
    add(Props::pine(12, 1.0, paint), 43 * t, 21 * t);
    add(Props::pine(21, 0.9, paint), 14 * t, 30 * t);
    add(Props::pine(30, 1.0, paint), 28 * t, 31 * t);
    add(Props::pine(44, 0.8, paint), 45 * t - 4, 31 * t);
    add(Props::berryBush(5, paint), 21 * t, 10 * t + 8);
    add(Props::berryBush(6, paint), 17 * t, 24 * t);
    add(Props::berryBush(7, paint), 44 * t, 16 * t);
    add(Props::berryBush(9, paint), 11 * t, 21 * t);
    // Factors of t are in tiles while the added numbers are fixed pixels: with t 16 the barrel
    // stands at x 23 * 16 + 6 = 374, and with t 32 at 742.
    add(Props::barrel(paint), 23 * t + 6, 13 * t + 14);
    add(Props::crate(paint), 29 * t + 8, 13 * t + 14);
    add(Props::crate(paint), 38 * t, 22 * t + 10);
    add(Props::signpost(paint), 32 * t, 16 * t);
    add(standingStone(paint), 40 * t, 3 * t);
    add(standingStone(paint), 41 * t + 4, 8 * t);
    add(Props::runeStone(paint), 10 * t + 4, 15 * t);
    add(Props::runeStone(paint), 20 * t, 28 * t);
    add(Props::banner(paint), 12 * t - 4, 12 * t);
    add(Props::rock(true, paint), 44 * t, 2 * t);
    add(Props::rock(false, paint), 24 * t, 27 * t);
    add(Props::rock(true, paint), 36 * t, 30 * t);
    add(Props::rock(false, paint), 19 * t, 4 * t);
    return items;
}

}
