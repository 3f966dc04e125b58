/*
 * Checks the chest, torch, beehive, snowman, totem and pumpkin recipes by sampling fixed pixels.
 * Each test makes a context for its kind and runs the model function. Faces, bees, buttons and
 * other small marks are read from the canvas of the paint step, while flames, arms and lobes are
 * read from the model's materials and heights. Where a total count follows the samples, it proves
 * that nothing else was painted in that colour.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "tests/core/HalfWorld/Props/Recipes/VillageTestContext.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace dioravel::PropLibrary {
namespace {

using VillageTest::context;
using VillageTest::paintOnly;

// The keyhole and its glint are painted on the lock plate, which the lid's curve overhangs.
TEST(SeasonalRecipes, ChestKeyholeAndGlint)
{
    Draw draw = context(Kind::chest);
    Canvas paint = paintOnly(chestModel(draw));
    EXPECT_EQ(paint.get(11, 12), (RGBA { 42, 32, 32, 255 }));
    EXPECT_EQ(paint.get(12, 11), (RGBA { 255, 242, 192, 255 }));
    // The canvas starts out transparent, so counting pixels with any alpha counts all that was
    // painted: the keyhole and the glint, one pixel each.
    EXPECT_EQ(VillageTest::countPixels(paint, [](int, int, RGBA p) { return p.a != 0; }), 2);
}

// The two flames are unlit glow materials, the core drawn in front of the outer flame.
TEST(SeasonalRecipes, TorchFlameGlows)
{
    Draw draw = context(Kind::torch);
    Sculpted sculpted = torchModel(draw);
    const Sculpt& model = *sculpted.model;
    constexpr int flame = 2, core = 3;
    for (int m : { flame, core }) {
        EXPECT_TRUE(model.mats()[std::size_t(m)].flat);
        EXPECT_EQ(model.mats()[std::size_t(m)].tex, PropMat::Tex::glow);
    }
    // The core hides the outer flame only in the middle; beside it at (9, 6) and above it at (8,
    // 1) the outer flame still shows.
    EXPECT_EQ(SculptProbe::material(model, 7, 6), core);
    EXPECT_EQ(SculptProbe::material(model, 9, 6), flame);
    EXPECT_EQ(SculptProbe::material(model, 8, 1), flame);
}

TEST(SeasonalRecipes, BeehiveEntranceAndBees)
{
    Draw draw = context(Kind::beehive);
    Canvas paint = paintOnly(beehiveModel(draw));
    constexpr RGBA dark { 42, 32, 24, 255 };
    constexpr RGBA gold { 240, 192, 48, 255 };
    for (int y = 15; y <= 16; ++y) {
        for (int x = 9; x <= 11; ++x)
            EXPECT_EQ(paint.get(x, y), dark);
    }
    for (auto [x, y] : std::array<std::pair<int, int>, 3> { { { 3, 6 }, { 18, 9 }, { 16, 3 } } }) {
        EXPECT_EQ(paint.get(x, y), gold);
        EXPECT_EQ(paint.get(x + 1, y), dark);
    }
    EXPECT_EQ(VillageTest::countColour(paint, gold), 3);
    // The entrance is 3 by 2 pixels and each of the three bees adds one dark pixel to the right of
    // its gold one. A bee that overlapped the entrance would lower this count.
    EXPECT_EQ(VillageTest::countColour(paint, dark), 6 + 3);
}

// The stick arms taper to their tips at (1, 12) and (23, 13), inside the canvas.
TEST(SeasonalRecipes, SnowmanArmsStayOnTheCanvas)
{
    Draw draw = context(Kind::snowman);
    Sculpted sculpted = snowmanModel(draw);
    const Sculpt& model = *sculpted.model;
    constexpr int arms = 3;
    EXPECT_EQ(SculptProbe::material(model, 1, 12), arms);
    EXPECT_EQ(SculptProbe::material(model, 22, 13), arms);
    // The right tip at 23 is a coordinate on the far edge of pixel column 22, so 22 is the last
    // column filled.
    EXPECT_EQ(SculptProbe::rowSpan(model, 13).second, 22);
    Canvas paint = paintOnly(sculpted);
    for (auto [x, y] : std::array<std::pair<int, int>, 2> { { { 10, 8 }, { 14, 8 } } })
        EXPECT_EQ(paint.get(x, y), (RGBA { 26, 26, 32, 255 }));
    for (int y : { 17, 20, 25 })
        EXPECT_EQ(paint.get(12, y), (RGBA { 42, 40, 48, 255 }));
}

// One face per segment, eyes on rows 51, 39, 27 and 15; teeth under the first and third.
TEST(SeasonalRecipes, TotemFacesByRow)
{
    Draw draw = context(Kind::totem);
    Canvas paint = paintOnly(totemModel(draw));
    constexpr RGBA eyeWhite { 240, 232, 216, 255 };
    constexpr RGBA pupil { 26, 20, 24, 255 };
    constexpr RGBA mouth { 42, 26, 24, 255 };
    constexpr RGBA teeth { 232, 224, 208, 255 };
    // The faces repeat every 12 rows, and each mark is found by its offset from the eye row. The
    // whites are sampled at opposite corners of the two eyes, in columns 13 and 21, which mirror
    // each other about column 17 as the pupils in 14 and 20 do.
    for (int eyes : { 51, 39, 27, 15 }) {
        SCOPED_TRACE(eyes);
        EXPECT_EQ(paint.get(13, eyes), eyeWhite);
        EXPECT_EQ(paint.get(21, eyes + 1), eyeWhite);
        EXPECT_EQ(paint.get(14, eyes + 1), pupil);
        EXPECT_EQ(paint.get(20, eyes + 1), pupil);
        EXPECT_EQ(paint.get(14, eyes + 5), mouth);
        EXPECT_EQ(paint.get(20, eyes + 5), mouth);
    }
    // The teeth lie six rows below the eyes: 51 + 6 = 57 and 27 + 6 = 33. The second count gives
    // the same ten over the whole canvas, so the other two faces have none.
    EXPECT_EQ(VillageTest::countPixels(paint, [&](int, int y, RGBA p) { return p == teeth && (y == 57 || y == 33); }), 10);
    EXPECT_EQ(VillageTest::countColour(paint, teeth), 10);
}

TEST(SeasonalRecipes, PumpkinMiddleLobeStandsForward)
{
    Draw draw = context(Kind::pumpkins);
    Sculpted sculpted = pumpkinsModel(draw);
    const Sculpt& model = *sculpted.model;
    constexpr int flesh = 0;
    // The largest pumpkin at (10, 13), r 6.5: its middle lobe's crest against a side lobe's.
    EXPECT_EQ(SculptProbe::material(model, 10, 13), flesh);
    double middle = SculptProbe::height(model, 10, 13);
    // The base height is 3, the extra 1 brings the middle lobe forward, and a lobe is 0.6 of the
    // radius deep, which makes 7.9 against 6.9 for a side lobe. The tolerance allows for pixel
    // centres lying beside the crest, yet stays well below that difference of 1.
    EXPECT_NEAR(middle, 3 + 1 + 0.6 * 6.5, 0.2);
    double side = SculptProbe::height(model, 7, 13); // centre 10 - 2.73
    EXPECT_NEAR(side, 3 + 0.6 * 6.5, 0.2);
}

}
}
