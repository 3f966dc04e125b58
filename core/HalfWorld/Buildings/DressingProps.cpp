/*
 * Paints the small props pixel by pixel, each on a canvas of its own, with colours taken or mixed
 * from the palette. The painters work from back to front and then pass the canvas to finish, which
 * adds snow and outline and wraps it as art with an empty blocker. Seeds vary only details such as
 * grain, leaves, blossoms or the place of a crate, so the same seed and paint give the same
 * picture. Each painter leaves at least one pixel free along the canvas edges.
 */
#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dioravel::Dressing {

namespace {

constexpr RGBA potLight { 255, 217, 168, 255 };

// One row of a turned shape centred on column 7, coloured by the place u (0 ... 1) across it.
template<typename Colour>
void lathe(Canvas& c, int y, double hw, Colour&& colour)
{
    // The right end is exclusive: a half width of 4 fills columns 3 to 10, with u from 0 to 7/8.
    // With a fractional half width, rounding can put the first column slightly below 0, so the
    // colour function should compare u with limits and not use it as an index.
    const int left = int(std::round(7 - hw));
    const int right = int(std::round(7 + hw));
    for (int x = left; x < right; ++x)
        c.set(x, y, colour(x, (x - (7 - hw)) / (2 * hw)));
}

PropArt finish(std::shared_ptr<Canvas> canvas, int footX, int footY, PropArt::Shadow shadow, double sway, const PaintContext& paint)
{
    // Snow goes on before the outline, so the outline is drawn around the capped shape. Both need
    // the canvas before it is moved into the art.
    Props::snowCap(*canvas, 2, paint);
    canvas->outline(paint.palette.outline);
    PropArt art(std::move(canvas), footX, footY, shadow, { 0, 0 });
    art.sway = sway;
    return art;
}

}

PropArt sack(std::int64_t seed, const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(14, 16);
    Canvas& c = *canvas;
    const RGBA body = paint.palette.woodTop.mix({ 230, 211, 168, 255 }, 0.5);
    const RGBA shade = body.scaled(0.72);
    const RGBA light = body.mix({ 255, 244, 216, 255 }, 0.3);
    for (int y = 4; y <= 14; ++y) {
        // Reaches 1 at row 12, so the half width grows from 3 at row 4 to 6.2 at row 12 and then
        // stays, giving round shoulders over a straight base.
        const double t = std::min((y - 4) / 10.0 * 1.25, 1.0);
        lathe(c, y, 3 + 3.2 * std::sin(t * std::numbers::pi / 2), [&](int x, double u) {
            const RGBA colour = u < 0.25 ? light : (u > 0.7 ? shade : body);
            // The grain depends on the pixel and the seed alone, so it needs no generator.
            return Noise::hash(x, y, seed) < 0.1 ? colour.scaled(0.9) : colour;
        });
    }
    c.rect(5, 2, 4, 2, body.scaled(0.8));
    // Drawn after the body, because the tie replaces part of its top row.
    c.hline(5, 4, 4, paint.palette.woodDark);
    c.set(6, 1, body);
    c.set(8, 1, body.scaled(0.85));
    if (seed % 2 == 0)
        c.hline(4, 9, 6, body.scaled(0.8)); // a fold
    return finish(canvas, 7, 14, { 2, 0, 6, 2.5 }, 0, paint);
}

PropArt crateStack(std::int64_t seed, const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(18, 24);
    Canvas& c = *canvas;
    const Palette& p = paint.palette;
    // For a seed of 0 or more this is 0 to 2. At 2 the upper crate ends at column 16, flush with
    // the lower one.
    const int a = int(seed % 3); // shifts the upper crate
    c.rect(1, 10, 16, 4, p.woodTop);
    c.hline(1, 10, 16, p.crateTop);
    c.rect(1, 14, 16, 8, p.wood);
    c.vline(1, 14, 8, p.woodLight);
    c.vline(16, 14, 8, p.woodDark);
    c.hline(1, 21, 16, p.woodDark);
    for (int i = 0; i <= 5; ++i)
        c.set(3 + 2 * i, 20 - i, p.woodLight);
    // The upper crate comes second, as its bottom edge in row 10 must cover the top edge of the
    // lower crate.
    c.rect(a + 4, 1, 11, 4, p.woodTop);
    c.hline(a + 4, 1, 11, p.crateTop);
    c.rect(a + 4, 5, 11, 6, p.wood);
    c.vline(a + 4, 5, 6, p.woodLight);
    c.vline(a + 14, 5, 6, p.woodDark);
    c.hline(a + 4, 10, 11, p.woodDark);
    for (auto [x, y] : std::array<std::array<int, 2>, 4> { { { 6, 9 }, { 7, 8 }, { 9, 7 }, { 11, 6 } } })
        c.set(a + x, y, p.woodLight);
    return finish(canvas, 9, 21, { 2, 0, 8, 3 }, 0, paint);
}

PropArt pot(std::int64_t seed, bool plant, const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(14, 20);
    Canvas& c = *canvas;
    const Palette& p = paint.palette;
    const RGBA clay = RGBA { 184, 101, 63, 255 }.mix(p.wood, 0.25);
    const RGBA dark = clay.scaled(0.7);
    const RGBA light = clay.mix(potLight, 0.3);
    for (int y = 9; y <= 18; ++y) {
        // Half width is 3 at the top, about 5.2 near the middle and 2.2 at the foot.
        const double t = (y - 9) / 9.0;
        lathe(c, y, 3 + 2.6 * std::sin(std::numbers::pi * t) - 0.8 * t,
            [&](int, double u) { return u < 0.3 ? light : (u > 0.72 ? dark : clay); });
    }
    c.hline(3, 8, 8, clay.mix(potLight, 0.2));
    c.hline(4, 9, 6, clay.scaled(0.55));
    if (plant) {
        // The leaves may fall on row 8 and so hang over the rim, which is why they follow the pot.
        // The palette must hold at least five leaf colours, as index 4 can be drawn.
        SeededRNG rng { std::uint64_t(seed) };
        for (int i = 0; i < 14; ++i) {
            const int x = int(rng.intThrough(3, 11));
            const int y = int(rng.intThrough(1, 8));
            c.set(x, y, p.leaves[rng.intThrough(1, 4)]);
        }
        // Set last, so that no leaf covers the flowers.
        if (seed % 3 == 0) {
            c.set(5, 3, p.flower);
            c.set(9, 2, p.flower);
        }
    }
    return finish(canvas, 7, 18, { 2, 0, 5, 2 }, plant ? 0.55 : 0, paint);
}

PropArt flowerTub(std::int64_t seed, const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(18, 16);
    Canvas& c = *canvas;
    const Palette& p = paint.palette;
    c.rect(2, 8, 14, 7, p.wood);
    c.vline(2, 8, 7, p.woodLight);
    c.vline(15, 8, 7, p.woodDark);
    for (int x : { 5, 9, 13 })
        c.vline(x, 8, 7, p.woodDark.mix(p.wood, 0.5));
    c.hline(2, 8, 14, p.woodTop);
    c.hline(2, 11, 14, p.hoop);

    const std::array<RGBA, 4> blossoms { p.flower, p.berry.mix(opaqueWhite, 0.3), { 242, 238, 224, 255 }, { 201, 166, 240, 255 } };
    // The seed must not be negative, or the index would leave the array; the dresser passes 1 to
    // 999. Seed 6 gives index 2, the third colour.
    const RGBA bloom = blossoms[std::size_t(seed % 4)];
    const RGBA bloomDark = bloom.scaled(0.75);
    SeededRNG rng { std::uint64_t(seed) + 5 };
    for (int i = 0; i < 16; ++i) {
        const int x = int(rng.intThrough(3, 14));
        const int y = int(rng.intThrough(2, 8));
        c.set(x, y, p.leaves[rng.intThrough(1, 3)]);
    }
    // Blossoms follow the leaves to stay on top. The lowest, in row 7, puts its shade on row 8,
    // the upper edge of the tub.
    for (int i = 0; i < 7; ++i) {
        const int x = int(rng.intThrough(3, 14));
        const int y = int(rng.intThrough(2, 7));
        c.set(x, y, bloom);
        c.set(x, y + 1, bloomDark);
    }
    return finish(canvas, 9, 14, { 2, 0, 8, 2.5 }, 0.5, paint);
}

}
