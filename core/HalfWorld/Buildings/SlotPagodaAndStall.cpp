/*
 * Paints a pagoda of three to five tiers and a striped market stall, each on a canvas of fixed
 * width. The pagoda grows upward from its base: each storey is walled, roofed and snowed before
 * the next is stacked on that roof, with v carrying the current floor line. Each prop makes a
 * single draw, the tier count or the awning colour, and the seed affects nothing else.
 */
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/Primitives/SeededRNG.h"

#include <array>
#include <cmath>

namespace dioravel::Features {

namespace {

constexpr RGBA stripeCream { 244, 240, 228, 255 };

// One roof tier, w wide at its eave and h rows tall, curling up at both ends.
void eastRoof(Canvas& c, int cx, int top, int w, int h, RGBA color)
{
    const RGBA light = color.mix(warmLight, 0.25);
    const RGBA dark = color.scaled(0.6);
    const RGBA tip = color.scaled(0.75);
    // A one-row roof would otherwise divide by zero when t is computed.
    const int d = h == 1 ? 1 : h - 1;
    for (int i = 0; i < h; ++i) {
        const double t = double(i) / d;
        // The half-width grows with the square of the depth, which makes the slope concave: for w
        // = 62 and h = 7 it goes from 17 at the top to 31 at the eave.
        const int half = int(std::round((0.55 + 0.45 * t * t) * w * 0.5));
        for (int x = cx - half; x < cx + half; ++x) {
            RGBA colour = (x - cx) % 4 == 0 ? color.scaled(0.86) : color; // tile seams
            if (i < 2)
                colour = light;
            if (i == h - 1)
                colour = dark;
            c.set(x, top + i, colour);
        }
    }
    const int left = cx - w / 2;
    const int right = cx + w / 2 - 1;
    const int bottom = top + h;
    // The tips climb one row per column and end two columns beyond the eave on each side, so the
    // canvas needs that much room.
    c.set(left - 1, bottom - 2, tip);
    c.set(left - 2, bottom - 3, tip);
    c.set(left, bottom - 1, dark);
    c.set(right + 1, bottom - 2, tip);
    c.set(right + 2, bottom - 3, tip);
    c.set(right, bottom - 1, dark);
}

}

PropArt pagoda(std::int64_t seed, const WorldPaintContext& paint)
{
    SeededRNG rng { std::uint64_t(seed) };
    const Palette& p = paint.palette;
    const RGBA roof = p.edge.mix(p.needles[1], 0.35);
    const RGBA wall = p.flower.mix(p.stoneTop, 0.4);
    const RGBA pillar = p.banner;
    const RGBA door = p.bannerDark.scaled(0.6);
    const RGBA lintel = p.bannerDark;

    const int tiers = 3 + int(rng.below(3));
    // Six rows from the base down, 22 for the first storey with its roof, 18 for each further one
    // and 8 above the highest roof: three tiers take 6 + 22 + 36 + 8 = 72.
    const int height = 18 * tiers + 18;
    auto canvas = std::make_shared<Canvas>(66, height);
    Canvas& c = *canvas;
    c.rect(7, height - 6, 52, 5, p.stoneDark);
    c.hline(7, height - 6, 52, p.stoneTop);

    int v = height - 6;
    for (int i = 0; i < tiers; ++i) {
        // Each storey is 7 narrower than the one below. The lowest roof is 44 + 18 = 62 wide and
        // covers columns 2 to 63; its tips reach 0 and 65, which uses up the canvas width of 66.
        const int u = 44 - 7 * i;
        const int left = 33 - u / 2;
        const int w = i == 0 ? v - 15 : v - 11;
        for (int y = w; y < v; ++y) {
            // Halving and doubling u keeps the wall even about the centre when u is odd: u = 37
            // covers columns 15 to 50.
            for (int x = left; x < left + 2 * (u / 2); ++x) {
                RGBA colour = (x - left) % 9 < 2 ? pillar : wall;
                if (x - left >= u - 3)
                    colour = colour.scaled(0.8);
                c.set(x, y, colour);
            }
        }
        c.rect(30, v - 8, 6, 8, door);
        c.hline(left, w, u, lintel);
        eastRoof(c, 33, w - 7, u + 18, 7, roof);
        // Each roof keeps the cap it gets while it is the top of its columns.
        Props::snowCap(c, 2, paint);
        v = w - 7;
    }
    for (int j = 0; j < 10; ++j) {
        c.set(33, v - 1 - j, p.emblem);
        if (j == 1 || j == 4 || j == 7)
            c.hline(32, v - 1 - j, 3, p.emblem.scaled(0.8));
    }
    c.outline(p.edge.scaled(0.8));
    return PropArt(canvas, 33, height - 2, { 10, -4, 30, 8 }, { 48, 30 });
}

PropArt stall(std::int64_t seed, const WorldPaintContext& paint)
{
    SeededRNG rng { std::uint64_t(seed) };
    const Palette& p = paint.palette;
    const std::array<RGBA, 4> awnings { p.banner, p.berry, { 58, 127, 192, 255 }, { 224, 160, 48, 255 } };
    const std::array<RGBA, 4> goods { p.emblem, p.berry, p.leaves[3], p.flower };
    auto canvas = std::make_shared<Canvas>(38, 32);
    Canvas& c = *canvas;
    // The bound of the draw has to match the number of awning colours.
    const RGBA awning = awnings[std::size_t(rng.below(4))];

    c.rect(3, 10, 2, 20, p.woodDark);
    c.rect(33, 10, 2, 20, p.woodDark);
    c.rect(2, 20, 34, 9, p.wood);
    c.rect(2, 20, 34, 2, p.woodTop);
    c.hline(2, 28, 34, p.woodDark);
    for (int k = 0; k < 8; ++k) {
        const RGBA good = goods[std::size_t(k % 4)];
        c.rect(4 + 4 * k, 18, 3, 2, good);
        c.set(5 + 4 * k, 17, good.mix(opaqueWhite, 0.3));
    }
    for (int y = 2; y <= 10; ++y) {
        for (int x = 0; x <= 36; ++x) {
            // Row 10 keeps only the middle column of each five-wide stripe: 2, 7, 12 and so on.
            if (y == 10 && x % 5 != 2)
                continue; // the scallop points
            RGBA colour = (x / 5) % 2 == 0 ? awning : stripeCream;
            if (y <= 3)
                colour = colour.mix(opaqueWhite, 0.2);
            if (y >= 9)
                colour = colour.scaled(0.85);
            c.set(x, y, colour);
        }
    }
    Props::snowCap(c, 2, paint);
    c.outline(p.outline);
    return PropArt(canvas, 19, 29, { 4, 0, 18, 4 }, { 32, 8 });
}

}
