/*
 * Tests the small things strewn over the ground: grass cover, themed decals, chips on cobbles and
 * moss on stones. The tests of single items pass the roll in by hand, so the band under test is
 * fixed and the seeded generator only settles the details. The tests of whole passes run over a
 * fully paved field and check which pixels were touched. Blank canvases are transparent, so an
 * alpha of zero means that nothing was drawn there.
 */
#include "core/Primitives/SeededRNG.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

enum class Cover { nothing,
    clump,
    flowers,
    pebble,
    dryTuft };

bool has(const Canvas& canvas, RGBA colour)
{
    return std::ranges::find(canvas.px, colour) != canvas.px.end();
}

// Names the cover from its pixels. Pebbles and dry tufts are known by the pixel at (20, 20), so
// the item must have been scattered at that very point; flowers and clumps are searched for on the
// whole canvas.
Cover coverOf(const Canvas& canvas, const Palette& p)
{
    if (std::ranges::all_of(canvas.px, [](RGBA pixel) { return pixel.a == 0; }))
        return Cover::nothing;
    if (canvas.get(20, 20) == p.stoneLight && canvas.get(20, 21) == p.stone)
        return Cover::pebble;
    if (canvas.get(20, 20) == p.grass.mix(p.wood, 0.45))
        return Cover::dryTuft;
    // Flowers come before clumps, so a drawing that holds both a blossom colour and the tuft tip
    // counts as flowers. Any one of the four blossom colours is enough.
    if (has(canvas, p.flower) || has(canvas, { 242, 238, 224, 255 }) || has(canvas, p.berry.mix({ 255, 255, 255, 255 }, 0.25))
        || has(canvas, { 185, 166, 232, 255 }))
        return Cover::flowers;
    // Paint in none of the known colours also counts as nothing.
    return has(canvas, p.tuftTip) ? Cover::clump : Cover::nothing;
}

}

TEST(Scatter, RollBandsByGrassModeAndFlowers)
{
    // Each roll falls inside a band, not on its border. More flowers widen the bands: 0.29 gives
    // nothing at flowers 0 but a clump at flowers 1.
    struct Case {
        bool dry;
        double flowers;
        double roll;
        Cover expected;
    } cases[] = {
        { false, 0, 0.09, Cover::clump },
        { false, 0, 0.12, Cover::flowers },
        { false, 0, 0.2, Cover::pebble },
        { false, 0, 0.29, Cover::nothing },
        { false, 1, 0.29, Cover::clump },
        { false, 1, 0.35, Cover::flowers },
        { false, 1, 0.395, Cover::nothing }, // the pebble band is crowded out
        { true, 0, 0.05, Cover::pebble },
        { true, 0, 0.07, Cover::nothing }, // dry tufts below 0.1 x 0.5
        { true, 1, 0.07, Cover::dryTuft },
        { true, 1, 0.16, Cover::nothing },
    };
    for (const Case& c : cases) {
        GroundField field(4, 4);
        field.renderer.map.theme.spec.flowers = c.flowers;
        Palette palette = field.palette();
        // Grass with more red than green makes the world a dry one. The change is made to a copy,
        // so the renderer needs a new paint context built from it, and coverOf must be given the
        // same copy.
        if (c.dry)
            palette.grass = { 170, 150, 60, 255 };
        field.renderer.paint = PaintContext { palette, false };
        Canvas canvas = field.blank();
        SeededRNG rng(3);
        field.renderer.scatterItem(canvas, 20, 20, c.roll, rng);
        EXPECT_EQ(coverOf(canvas, palette), c.expected) << c.dry << " " << c.flowers << " " << c.roll;
    }
}

TEST(Scatter, OnlyOpenUnpavedGroundAnchorsCover)
{
    GroundField field(8, 8);
    // With flowers at their fullest the bands are wide, so a blank canvas over 64 tiles is due to
    // the paving and not to unlucky rolls.
    field.renderer.map.theme.spec.flowers = 1;
    for (auto& row : field.renderer.map.cobble)
        row.assign(row.size(), true);
    Canvas canvas = field.blank();
    field.renderer.hdScatter(canvas);
    EXPECT_EQ(canvas, field.blank());
}

TEST(Decals, RollBandsPickThePainter)
{
    // The painter is known by one telling pixel: basalt at (30, 31), the toadstool stem at (30,
    // 28). Rolls may exceed 1, as the last case does.
    struct Case {
        GroundTheme theme;
        double roll;
        RGBA at; // the colour the decal leaves at (x + dx, y + dy); none when nothing is drawn
        int dx, dy;
    } cases[] = {
        { GroundTheme::candy, 0.55, { 255, 246, 246, 255 }, 0, 0 }, // swirl
        { GroundTheme::volcanic, 0.1, { 90, 82, 80, 255 }, 0, 1 }, // basalt
        { GroundTheme::volcanic, 0.35, { 255, 176, 64, 255 }, 0, 0 }, // ember crack
        { GroundTheme::swamp, 0.15, { 232, 224, 200, 255 }, 0, -2 }, // toadstool stem
        { GroundTheme::volcanic, 0.7, {}, 0, 0 },
        { GroundTheme::autumn, 0.8, {}, 0, 0 },
        { GroundTheme::snow, 0.18, {}, 0, 0 },
        { GroundTheme::plain, 0.4, {}, 0, 0 },
        { GroundTheme::candy, 1.44, {}, 0, 0 },
    };
    for (const Case& c : cases) {
        GroundField field(4, 4);
        Canvas canvas = field.blank();
        SeededRNG rng(8);
        field.renderer.decal(canvas, 30, 30, c.theme, c.roll, rng);
        // A case without a colour compares the whole canvas, so a stray pixel anywhere fails it.
        if (c.at.a == 0)
            EXPECT_EQ(canvas, field.blank()) << int(c.theme) << " " << c.roll;
        else
            EXPECT_EQ(canvas.get(30 + c.dx, 30 + c.dy), c.at) << int(c.theme) << " " << c.roll;
    }
}

TEST(Decals, CobblesTakeOneChipOnPlainGround)
{
    GroundField field(8, 8);
    field.renderer.map.theme.spec.name = "quiet meadow";
    for (auto& row : field.renderer.map.cobble)
        row.assign(row.size(), true);
    const Palette& p = field.palette();
    Canvas canvas = field.blank();
    field.renderer.hdDecals(canvas);
    int chips = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            RGBA pixel = canvas.get(x, y);
            if (pixel.a == 0)
                continue;
            // Nothing but the two chip colours may appear on paved ground.
            ASSERT_TRUE(pixel == p.stoneDark || pixel == p.stone) << x << ", " << y;
            chips += pixel == p.stoneDark;
        }
    }
    EXPECT_GT(chips, 0);
    // The field has 8 x 8 = 64 tiles, so dark chip pixels must average less than one per tile.
    EXPECT_LT(chips, 64);
}

TEST(Decals, OnlyBigStonesOnGreenWorldsCarryMoss)
{
    auto moss = [](bool snow, bool big) {
        GroundField field(8, 8, FieldSpec { .snow = snow });
        const Palette& p = field.palette();
        Canvas canvas = field.blank();
        SeededRNG rng(2);
        // Forty stones in rows of eight, 14 pixels apart, the last at (106, 64), well inside the
        // 128-pixel canvas. They share one generator, so their shapes vary.
        for (int i = 0; i < 40; ++i)
            field.renderer.stone(canvas, 8 + (i % 8) * 14, 8 + (i / 8) * 14, rng, big);
        int count = 0;
        // Moss is mixed into whichever stone shade lies beneath it, so each of the four shades has
        // its own mossy colour to count.
        for (RGBA base : { p.stoneTop, p.stone, p.stoneDark, p.edge })
            count += int(std::ranges::count(canvas.px, base.mix(p.moss, 0.6)));
        return count;
    };
    // This case shows that the mossy colours are found at all, which gives the two zeros below
    // their meaning.
    EXPECT_GT(moss(false, true), 0);
    EXPECT_EQ(moss(true, true), 0);
    EXPECT_EQ(moss(false, false), 0);
}
