/*
 * Checks the wagon, haystack, fence, scarecrow and windmill recipes pixel by pixel. Each test
 * builds a context from a kind and sometimes a seed, and passes it to the recipe's model function,
 * which returns a sculpted model together with its paint step. Shapes are read from the model
 * through SculptProbe, as row spans, filled pixels or material indices. Painted details such as
 * hubs and tines are read from the canvas that paintOnly returns. The expected numbers come from
 * each recipe's geometry, so moving a part means working them out again.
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

// Positive odd seeds mirror the wagon; the body, the shaft and both wheels change sides.
TEST(FarmRecipes, WagonFollowsTheMirror)
{
    struct Case {
        std::int64_t seed;
        bool mirrored;
        std::pair<int, int> bed; // the bed's front face on row 25
        int shaftEnd; // a column only the shaft's far end covers, on row 33
        std::array<int, 2> hubs;
    };
    // Pixel columns mirror as 55 - x, so the bed's 8 to 43 becomes 12 to 47 and the shaft's 53
    // becomes 2. Hub centres are coordinates between pixels and mirror as 56 - x: 14 becomes 42
    // and 37 becomes 19. Seed -3 is odd but negative, so it keeps the unmirrored numbers.
    constexpr std::array cases {
        Case { 3, true, { 12, 47 }, 2, { 42, 19 } },
        Case { 4, false, { 8, 43 }, 53, { 14, 37 } },
        Case { -3, false, { 8, 43 }, 53, { 14, 37 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Draw draw = context(Kind::wagon, c.seed);
        Sculpted sculpted = wagonModel(draw);
        const Sculpt& model = *sculpted.model;
        EXPECT_EQ(model.mirror, c.mirrored);
        EXPECT_EQ(SculptProbe::rowSpan(model, 25), c.bed);
        EXPECT_TRUE(SculptProbe::filled(model, c.shaftEnd, 33));
        EXPECT_FALSE(SculptProbe::filled(model, 55 - c.shaftEnd, 33));
        Canvas paint = paintOnly(sculpted);
        // The shine sits one pixel left of the hub centre on both sides: it follows the hub but is
        // not itself flipped.
        for (int hub : c.hubs)
            EXPECT_EQ(paint.get(hub - 1, 31), VillageTest::hubShine(draw.pal)) << hub;
    }
}

TEST(FarmRecipes, WagonCoverStaysAboveTheBedAndEachHoopHasItsMaterial)
{
    Draw draw = context(Kind::wagon);
    Sculpted sculpted = wagonModel(draw);
    const Sculpt& model = *sculpted.model;
    constexpr int cover = 2;
    // Rows are scanned from the top down, so the last match is the lowest cover row; -1 would mean
    // that no pixel has the cover material.
    int lowestCover = -1;
    for (int y = 0; y < model.h; ++y) {
        for (int x = 0; x < model.w; ++x) {
            if (SculptProbe::material(model, x, y) == cover)
                lowestCover = y;
        }
    }
    EXPECT_EQ(lowestCover, 21);
    EXPECT_EQ(SculptProbe::material(model, 12, 15), 3);
    EXPECT_EQ(SculptProbe::material(model, 26, 10), 4);
    EXPECT_EQ(SculptProbe::material(model, 40, 15), 5);
}

TEST(FarmRecipes, HaystackTinesAndClippedBase)
{
    Draw draw = context(Kind::haystack, 11);
    Sculpted sculpted = haystackModel(draw);
    EXPECT_EQ(sculpted.model->bottom(), 31);
    Canvas paint = paintOnly(sculpted);
    constexpr std::array<std::pair<int, int>, 9> tines { { { 29, 2 }, { 29, 3 }, { 29, 4 }, { 30, 1 }, { 30, 2 }, { 30, 3 }, { 31, 2 }, { 31, 3 }, { 31, 4 } } };
    // Three prongs of three pixels each, the middle one a row higher than its neighbours. The
    // total count below rules out stray pixels in the same colour.
    for (auto [x, y] : tines)
        EXPECT_EQ(paint.get(x, y), draw.pal.hoop) << x << "," << y;
    EXPECT_EQ(VillageTest::countColour(paint, draw.pal.hoop), 9);
}

TEST(FarmRecipes, FenceRailsHaveTheirOwnMaterials)
{
    Draw draw = context(Kind::fence);
    Sculpted sculpted = fenceModel(draw);
    const Sculpt& model = *sculpted.model;
    EXPECT_EQ(SculptProbe::material(model, 25, 7), 1);
    EXPECT_EQ(SculptProbe::material(model, 25, 13), 2);
    // The rails have equal materials under separate indices, so a rendered colour could not tell
    // them apart; only the material map can.
    EXPECT_EQ(model.mats()[1], model.mats()[2]);
}

// The hat's crown: nothing on row 1, a tip of two pixels on row 2, widest on rows 6 to 8.
TEST(FarmRecipes, ScarecrowHatCrownFollowsTheConeRule)
{
    Draw draw = context(Kind::scarecrow);
    Sculpted sculpted = scarecrowModel(draw);
    const Sculpt& model = *sculpted.model;
    constexpr int hat = 4;
    EXPECT_EQ(SculptProbe::rowSpan(model, 1), std::make_pair(-1, -1));
    EXPECT_EQ(SculptProbe::rowSpan(model, 2), std::make_pair(15, 16));
    for (int y = 2; y <= 5; ++y) {
        auto [first, last] = SculptProbe::rowSpan(model, y);
        for (int x = first; x <= last; ++x)
            EXPECT_EQ(SculptProbe::material(model, x, y), hat) << x << "," << y;
    }
    // A bare cone over an empty model reaches the rows and columns of the crown.
    Sculpt bare(32, 50);
    // Centre column 16, apex at 1, rim at 8, radius 4.5. Row 1 has radius 4.5 * 0.5 / 7 = 0.32,
    // short of the nearest pixel centre 0.5 away, so it stays empty. Row 2 has 4.5 * 1.5 / 7 =
    // 0.96 and takes columns 15 and 16.
    cone(bare, 16, 1, 8, 4.5, 1.8, 6, 0);
    // The entries for rows 3 to 5 are placeholders that the loop skips, not a claim that those
    // rows are empty.
    constexpr std::array<std::pair<int, int>, 10> crownRows { { { -1, -1 }, { -1, -1 }, { 15, 16 }, { -1, -1 }, { -1, -1 }, { -1, -1 }, { 12, 19 }, { 12, 19 }, { 12, 19 }, { 14, 17 } } };
    for (int y = 0; y <= 9; ++y) {
        if (y >= 3 && y <= 5)
            continue;
        EXPECT_EQ(SculptProbe::rowSpan(bare, y), crownRows[std::size_t(y)]) << y;
    }
    EXPECT_EQ(SculptProbe::rowSpan(bare, 10), std::make_pair(-1, -1));
}

// The sails turn by (seed mod 5) tenths of a radian, the remainder keeping the seed's sign.
TEST(FarmRecipes, WindmillSailsTurnBySeed)
{
    // Returns a copy of the material map, since the model it is read from ends with the call.
    auto materials = [](std::int64_t seed) {
        Draw draw = context(Kind::windmill, seed);
        Sculpted sculpted = windmillModel(draw);
        auto m = sculpted.model->m();
        return std::vector<std::int16_t>(m.begin(), m.end());
    };
    // Seed 0: the first arm points down and right, ending near (53.21, 55.21).
    Draw draw = context(Kind::windmill, 0);
    Sculpted first = windmillModel(draw);
    constexpr int timber = 2;
    EXPECT_EQ(SculptProbe::material(*first.model, 53, 55), timber);
    EXPECT_EQ(materials(2), materials(7));
    EXPECT_EQ(materials(0), materials(5));
    // The remainders are 2 and -2, so the sails turn 0.2 radian in opposite directions.
    EXPECT_NE(materials(2), materials(-2));
    EXPECT_NE(materials(2), materials(3));
}

}
}
