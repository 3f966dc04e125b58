/*
 * Pins the statue recipes down to single materials and pixels. Each case makes a drawing context
 * from a seed, turns it into a sculpted model and reads that model in two ways: the mirror flag
 * and material list show what the seed or the request chose, and the paint step run alone shows
 * fine details at known coordinates. Full renders serve where the shape under the paint matters.
 * Materials are looked up by index, so the order in which a recipe registers them is part of what
 * is held fixed here.
 */
#include "core/HalfWorld/Props/Recipes/Statues.h"
#include "tests/core/HalfWorld/Props/Recipes/RecipeProbe.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

namespace dioravel::PropLibrary {
namespace {

using namespace RecipeProbe;
using SculptProbe::filled;
using SculptProbe::material;

constexpr RGBA statueGold { 212, 175, 55, 255 };

// A request that names gold as the material. It is paired below with seeds that would pick bronze,
// marble or another stone, to show that the named material wins over the seed.
Draw goldenDrawing(std::int64_t seed)
{
    Draw draw = drawing(seed);
    draw.req = Request { .kind = std::nullopt, .noun = "statue", .statue = false, .material = statueGold, .color = std::nullopt, .statueWord = true };
    return draw;
}

// Carries a colour but no material, the counterpart of the golden request.
Draw coloured(std::int64_t seed)
{
    Draw draw = drawing(seed);
    draw.req = Request { .kind = std::nullopt, .noun = "statue", .statue = false, .material = std::nullopt, .color = RGBA { 200, 0, 0, 255 }, .statueWord = false };
    return draw;
}

// The rows fit C++ remainders, which keep the sign of the seed: 2 and 5 leave 2 when divided by 3
// and give bronze, 7 leaves 1 and gives stone, and -1 leaves -1, so it is stone too and, though
// odd, not mirrored. Bronze has no glowing eye. The two glow columns, 38 and 17, add up to 55, so
// mirroring maps x to 55 - x.
TEST(DragonStatue, BronzeStoneOrMaterialBySeed)
{
    const Palette pal;
    RGBA stone = statueStone(pal);
    RGBA bronze { 140, 106, 62, 255 };
    struct Case {
        std::int64_t seed;
        bool mirrored;
        RGBA body;
        PropMat::Tex tex;
        std::vector<PropArt::Point> glow;
    };
    const Case cases[] = {
        { 2, false, bronze.mix(pal.moss, 0.25), PropMat::Tex::metal, {} },
        { 5, true, bronze.mix(pal.moss, 0.25), PropMat::Tex::metal, {} },
        { 7, true, stone, PropMat::Tex::scales, { { 38, 9 } } },
        { -1, false, stone, PropMat::Tex::scales, { { 17, 9 } } },
    };
    for (const Case& c : cases) {
        Draw draw = drawing(c.seed);
        Sculpted dragon = dragonStatueModel(draw);
        EXPECT_EQ(dragon.model->mirror, c.mirrored) << c.seed;
        EXPECT_EQ(dragon.model->mats()[0].ramp[2], c.body) << c.seed;
        EXPECT_EQ(dragon.model->mats()[0].tex, c.tex) << c.seed;
        EXPECT_EQ(dragonStatue(draw).glow, c.glow) << c.seed;
    }
    // Bronze wings and ribs come from the unmixed bronze.
    EXPECT_EQ(dragonStatueModel(drawing(2)).model->mats()[1].ramp[2], bronze.scaled(0.92));

    // Seeds 2 and 5 would be bronze by themselves. With gold requested the body keeps the scales
    // texture and the glow, so the bronze branch must not run when a material is given.
    for (std::int64_t seed : { 2, 5 }) {
        Draw draw = goldenDrawing(seed);
        Sculpted dragon = dragonStatueModel(draw);
        EXPECT_EQ(dragon.model->mats()[0].ramp[2], statueGold);
        EXPECT_EQ(dragon.model->mats()[0].tex, PropMat::Tex::scales);
        EXPECT_EQ(dragon.model->mats()[1].ramp[2], statueGold.scaled(0.92));
        EXPECT_FALSE(dragonStatue(draw).glow.empty());
    }
    // A colour word changes nothing.
    EXPECT_EQ(dragonStatue(*std::make_unique<Draw>(coloured(3))).canvas->px, dragonStatue(*std::make_unique<Draw>(drawing(3))).canvas->px);
}

TEST(DragonStatue, PaintsEyeRibsAndPlaque)
{
    // Each column swaps with its partner under x to 55 - x: eye 38 and 17, pupil 37 and 18, rib 17
    // and 38.
    for (auto [seed, eye, pupil, rib] : { std::tuple { 5, 38, 37, 17 }, { 2, 17, 18, 38 } }) {
        Draw draw = drawing(seed);
        Sculpted dragon = dragonStatueModel(draw);
        // The ribs need the finished wing under them, so they are read from the full render; the
        // eye and pupil are read from the paint alone, where no shading can supply the colour.
        Canvas canvas = dragon.render(seed, PaintContext {});
        Canvas painted = paintAlone(dragon);
        EXPECT_EQ(painted.get(eye, 9), (RGBA { 232, 176, 74, 255 })) << seed;
        EXPECT_EQ(painted.get(pupil, 9), (RGBA { 58, 36, 24, 255 })) << seed;
        // The first rib point (38.6, 6.5) lies on the wing.
        RGBA ink = RGBA { 140, 106, 62, 255 }.scaled(0.6);
        EXPECT_EQ(canvas.get(rib, 6), ink) << seed;
        // The plaque does not mirror.
        EXPECT_EQ(canvas.get(22, 48), draw.pal.stoneDark);
        EXPECT_EQ(canvas.get(24, 51), draw.pal.stoneDark);
        EXPECT_EQ(canvas.get(29, 51), draw.pal.stone.scaled(0.85));
    }
    // Ribs never reach past the wing: on a blank canvas they draw nothing.
    Sculpted dragon = dragonStatueModel(drawing(0));
    Canvas clear(dragon.model->w, dragon.model->h);
    dragon.paint(clear);
    EXPECT_EQ(clear.get(38, 6).a, 0);
}

// Seeds 1 and 4 leave 1 when divided by 3 and give bronze; -2 leaves -2, not 1, and stays stone.
TEST(LionStatue, FaceMirrorsAndColourFollowsTheSeed)
{
    const Palette pal;
    RGBA bronze { 154, 122, 72, 255 };
    for (auto [seed, mirrored, colour] : { std::tuple { 1, true, bronze }, { 4, false, bronze }, { -2, false, statueStone(pal) }, { 3, true, statueStone(pal) } }) {
        Sculpted lion = lionStatueModel(drawing(seed));
        EXPECT_EQ(lion.model->mirror, mirrored) << seed;
        EXPECT_EQ(lion.model->mats()[0].ramp[2], colour) << seed;
        EXPECT_EQ(lion.model->mats()[0].tex, PropMat::Tex::stone) << seed;
        EXPECT_EQ(lion.model->mats()[1].tex, PropMat::Tex::fur) << seed;
    }
    // Seed 1 is both mirrored and bronze, so these coordinates belong to the mirrored face and the
    // inks are shares of the bronze.
    Canvas face = paintAlone(lionStatueModel(drawing(1)));
    RGBA dark = bronze.scaled(0.45);
    for (auto [x, y] : { std::pair { 33, 16 }, { 32, 16 }, { 37, 19 }, { 36, 19 }, { 36, 22 }, { 35, 22 }, { 34, 21 } })
        EXPECT_EQ(face.get(x, y), dark) << x << "," << y;
    EXPECT_EQ(face.get(33, 15), bronze.scaled(0.6));

    Sculpted goldLion = lionStatueModel(goldenDrawing(1));
    EXPECT_EQ(goldLion.model->mats()[1].ramp[2], statueGold.scaled(0.95));
    EXPECT_EQ(goldLion.model->mats()[3].ramp[2], statueGold.scaled(0.9)); // the sphere, registered last
}

// Seeds 2 and 5 leave 2 when divided by 3 and give marble. Seed -1 leaves -1 in C++, so it falls
// to plain stone; a non-negative remainder would have made it marble.
TEST(AngelStatue, MarbleBySeedAndRobeByTheConeRule)
{
    const Palette pal;
    RGBA marble { 230, 226, 216, 255 };
    for (auto [seed, stone] : { std::pair { 2, marble }, { 5, marble }, { 0, statueStone(pal) }, { 4, statueStone(pal) }, { -1, statueStone(pal) } })
        EXPECT_EQ(angelStatueModel(drawing(seed)).model->mats()[0].ramp[2], stone) << seed;
    EXPECT_EQ(angelStatueModel(goldenDrawing(2)).model->mats()[0].ramp[2], statueGold);

    Sculpted angel = angelStatueModel(drawing(0));
    const Sculpt& m = *angel.model;
    // Stops the test here if the count is wrong, since index 4 is read next.
    ASSERT_EQ(m.mats().size(), 5u);
    EXPECT_EQ(m.mats()[4].tex, PropMat::Tex::fur); // hair last
    EXPECT_EQ(m.mats()[3].tex, PropMat::Tex::masonry);
    // The robe (material 1) keeps its 9.5 half-width below row 49, within its elliptic hem.
    EXPECT_EQ(material(m, 13, 50), 1);
    EXPECT_EQ(material(m, 30, 50), 1);
    // Other materials may show on row 53; what is ruled out is the robe reaching that far down.
    for (int x = 12; x <= 32; ++x)
        EXPECT_FALSE(filled(m, x, 53) && material(m, x, 53) == 1);
}

TEST(AngelStatue, FeathersAndHalo)
{
    Sculpted angel = angelStatueModel(drawing(0));
    Canvas painted = paintAlone(angel);
    RGBA feather = statueStone(Palette()).scaled(0.72);
    EXPECT_EQ(painted.get(16, 22), feather); // the first line of the left wing
    EXPECT_EQ(painted.get(6, 15), feather);
    RGBA upper = Palette().emblem.mix(RGBA { 255, 242, 192, 255 }, 0.4);
    EXPECT_EQ(painted.get(22, 8), upper); // top of the halo: 10 + round(-1.6)
    // The lower arc only lands where nothing is drawn yet.
    Canvas rendered = angel.render(0, PaintContext {});
    // The lower arc mirrors the top: 10 + round(1.6) = 12. The model already covers that pixel, so
    // the emblem colour must not show there.
    EXPECT_NE(rendered.get(22, 12), Palette().emblem);
}

// The flag picks the figure: false gives the knight, true the hero. Seeds 1 and 4 leave 1 when
// divided by 3 and give bronze, while -2 leaves -2 and stays stone.
TEST(FigureStatue, BronzeStoneAndMetalRule)
{
    const Palette pal;
    RGBA bronze { 140, 110, 68, 255 };
    for (auto [seed, stone, tex] : { std::tuple { 1, bronze, PropMat::Tex::metal }, { 4, bronze, PropMat::Tex::metal }, { 2, statueStone(pal), PropMat::Tex::stone }, { -2, statueStone(pal), PropMat::Tex::stone } }) {
        Sculpted knight = figureStatueModel(drawing(seed), false);
        EXPECT_EQ(knight.model->mats()[0].ramp[2], stone) << seed;
        EXPECT_EQ(knight.model->mats()[0].tex, tex) << seed;
    }
    EXPECT_EQ(figureStatueModel(goldenDrawing(2), true).model->mats()[0].tex, PropMat::Tex::metal);
    // Same seed and request, but with the palette's stone as the material. The texture follows
    // which material is named, not merely that one is named.
    Draw stoneWord = goldenDrawing(2);
    stoneWord.req->material = pal.stone;
    EXPECT_EQ(figureStatueModel(stoneWord, true).model->mats()[0].tex, PropMat::Tex::stone);

    EXPECT_EQ(figureStatueModel(drawing(0), true).model->mats().size(), 4u);
    // The knight's extra, fifth material is its shield, which the next test finds at index 4.
    EXPECT_EQ(figureStatueModel(drawing(0), false).model->mats().size(), 5u);
}

TEST(FigureStatue, MirroredKnightCarriesItsShieldOnTheRight)
{
    Sculpted knight = figureStatueModel(drawing(3), false);
    const Sculpt& m = *knight.model;
    EXPECT_EQ(material(m, 23, 30), 4); // shield from x 23 to 31
    EXPECT_EQ(material(m, 30, 30), 4);
    EXPECT_NE(material(m, 10, 30), 4);
    Canvas painted = paintAlone(knight);
    RGBA emblem = Palette().emblem;
    // The cross is centred on the shield: column 27 is midway between 23 and 31. Its upright is
    // probed at rows 27 and 36, its arms at columns 25 and 29 of row 30.
    EXPECT_EQ(painted.get(27, 27), emblem);
    EXPECT_EQ(painted.get(27, 36), emblem);
    EXPECT_EQ(painted.get(25, 30), emblem);
    EXPECT_EQ(painted.get(29, 30), emblem);
    RGBA visor = Palette().stoneDark.scaled(0.5);
    for (int x = 18; x <= 21; ++x)
        EXPECT_EQ(painted.get(x, 17), visor);
    // The hero has no cross.
    EXPECT_EQ(countColour(paintAlone(figureStatueModel(drawing(3), true)), emblem), 0);
}

TEST(Obelisk, GlyphsFollowTheirOwnGenerator)
{
    // Glyph pairs per row from row 18, as the shapes they leave: the first pixel of each shape.
    auto glyphs = [](std::int64_t seed) {
        // Repeats the recipe's draws: the top two bits of each output give a shape from 0 to 3,
        // sixteen in all. The literal lists below catch a change in the generator itself.
        SeededRNG rng(seedBits(seed));
        std::vector<int> shapes;
        for (int i = 0; i < 16; ++i)
            shapes.push_back(int(rng.next() >> 62));
        return shapes;
    };
    EXPECT_EQ(glyphs(0), (std::vector<int> { 1, 0, 3, 0, 1, 0, 3, 0, 3, 1, 3, 2, 2, 2, 2, 1 }));
    EXPECT_EQ(glyphs(1), (std::vector<int> { 2, 3, 1, 1, 3, 3, 2, 1, 3, 1, 2, 1, 2, 1, 0, 2 }));

    // Seed 0: row 18 holds a block with a foot at column 10 and a bar at column 13.
    Canvas painted = paintAlone(obeliskModel(drawing(0)));
    // The ink is 0.55 of the stone's colour, here the tinted stone of seed 0. Seed 0 starts with
    // shapes 1 and 0, which are the block with a foot and the bar.
    RGBA ink = Palette().stone.mix(RGBA { 216, 180, 122, 255 }, 0.5).scaled(0.55);
    for (auto [x, y] : { std::pair { 10, 18 }, { 11, 18 }, { 10, 19 }, { 11, 19 }, { 11, 20 }, { 13, 18 }, { 13, 19 }, { 13, 20 } })
        EXPECT_EQ(painted.get(x, y), ink) << x << "," << y;
    EXPECT_EQ(painted.get(10, 20), blank);

    EXPECT_EQ(obeliskModel(drawing(1)).model->mats()[0].ramp[2], Palette().stoneLight);
    EXPECT_EQ(obeliskModel(drawing(-3)).model->mats()[0].ramp[2], Palette().stoneLight);
    Sculpted goldObelisk = obeliskModel(goldenDrawing(1));
    EXPECT_EQ(goldObelisk.model->mats()[0].ramp[2], statueGold);
    EXPECT_EQ(goldObelisk.model->mats()[2].tex, PropMat::Tex::metal);
    // Seed 1 mirrors the lion, but the obelisk stays unmirrored.
    EXPECT_FALSE(goldObelisk.model->mirror);
    // A negative seed draws its glyphs from the seed's bit pattern.
    std::vector<int> negative = glyphs(-5);
    Canvas negativeGlyphs = paintAlone(obeliskModel(drawing(-5)));
    RGBA negativeInk = Palette().stoneLight.scaled(0.55);
    // Pixel offsets from the glyph's origin, indexed by shape number.
    const std::vector<std::pair<int, int>> shapes[] = {
        { { 0, 0 }, { 0, 1 }, { 0, 2 } },
        { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, 2 } },
        { { -1, 1 }, { 0, 1 }, { 1, 1 }, { 0, 0 } },
        { { 0, 0 }, { 1, 1 }, { 0, 2 } },
    };
    int inked = 0;
    // Shape 2 reaches one column left of the origin, so the window starts at 9, not 10. The window
    // stops short of the second glyph at column 13. A matching count together with a match on each
    // listed pixel proves that the shape has no stray ink.
    for (int y = 18; y <= 20; ++y) {
        for (int x = 9; x <= 11; ++x)
            inked += negativeGlyphs.get(x, y) == negativeInk;
    }
    EXPECT_EQ(inked, int(shapes[negative[0]].size()));
    for (auto [dx, dy] : shapes[negative[0]])
        EXPECT_EQ(negativeGlyphs.get(10 + dx, 18 + dy), negativeInk);
}

}
}
