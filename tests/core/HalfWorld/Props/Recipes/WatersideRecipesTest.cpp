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
using VillageTest::countPixels;
using VillageTest::paintOnly;

// The hull is symmetric; mirroring moves the seats and swings the oar to the other side.
TEST(WatersideRecipes, RowboatSeatsAndOarFollowTheMirror)
{
    struct Case {
        std::int64_t seed;
        bool mirrored;
        std::array<int, 2> seatTops; // a column of each seat's top face, row 8
        std::pair<int, int> oarTip; // the oar alone reaches row 5
    };
    constexpr std::array cases {
        Case { 5, true, { 25, 14 }, { 31, 31 } },
        Case { 6, false, { 16, 27 }, { 12, 12 } },
        Case { -5, false, { 16, 27 }, { 12, 12 } },
    };
    constexpr int fittings = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Draw draw = context(Kind::rowboat, c.seed);
        Sculpted sculpted = rowboatModel(draw);
        const Sculpt& model = *sculpted.model;
        EXPECT_EQ(model.mirror, c.mirrored);
        for (int x : c.seatTops)
            EXPECT_EQ(SculptProbe::material(model, x, 8), fittings) << x;
        EXPECT_EQ(SculptProbe::rowSpan(model, 5), c.oarTip);
        EXPECT_EQ(model.bottom(), 16); // the hull's clipped ellipse holds no pixel centre on row 17
    }
}

// A ripple dot under every third column from 3 to 39 whose row 18 is drawn.
TEST(WatersideRecipes, RowboatRipplesFollowTheKeel)
{
    Draw draw = context(Kind::rowboat);
    Sculpted sculpted = rowboatModel(draw);
    EXPECT_EQ(countPixels(paintOnly(sculpted), [](int, int, RGBA p) { return p.a != 0; }), 0);
    Canvas paint(44, 22);
    paint.hline(0, 18, 44, { 10, 10, 10, 255 });
    sculpted.paint(paint);
    for (int x = 0; x < 44; ++x)
        EXPECT_EQ(paint.get(x, 19) == draw.pal.seaLight, x >= 3 && x <= 39 && x % 3 == 0) << x;
}

TEST(WatersideRecipes, DockGlintsOnlyOnTheWaterLine)
{
    Draw draw = context(Kind::dock, 21);
    Canvas paint = paintOnly(dockModel(draw));
    RGBA glint = draw.pal.seaLight.mix(VillageTest::white, 0.4);
    int glints = countPixels(paint, [&](int x, int y, RGBA p) { return p == glint && y == 26 && x % 3 == 0 && x >= 3 && x <= 51; });
    EXPECT_GT(glints, 0);
    EXPECT_LT(glints, 17);
    EXPECT_EQ(countPixels(paint, [](int, int, RGBA p) { return p.a != 0; }), glints);
    Draw again = context(Kind::dock, 21);
    EXPECT_EQ(paintOnly(dockModel(again)), paint);
}

// Sixteen planks follow the arch, crowned at column 32, alternating in height.
TEST(WatersideRecipes, BridgePlanksFollowTheArch)
{
    constexpr std::array<std::pair<int, int>, 16> planks { {
        { 2, 22 },
        { 6, 20 },
        { 10, 19 },
        { 13, 17 },
        { 17, 16 },
        { 21, 15 },
        { 25, 15 },
        { 28, 14 },
        { 32, 14 },
        { 36, 14 },
        { 40, 15 },
        { 43, 15 },
        { 47, 16 },
        { 51, 17 },
        { 55, 19 },
        { 58, 20 },
    } };
    Draw draw = context(Kind::bridge);
    Sculpted sculpted = bridgeModel(draw);
    const Sculpt& model = *sculpted.model;
    constexpr int plank = 1;
    for (std::size_t i = 0; i < planks.size(); ++i) {
        auto [x, y] = planks[i];
        EXPECT_EQ(SculptProbe::material(model, x + 1, y + 1), plank) << i;
        EXPECT_EQ(SculptProbe::height(model, x + 1, y + 1), double(i % 2)) << i;
        EXPECT_NE(SculptProbe::material(model, x + 1, y + 4), plank) << i; // four rows of front face
    }
}

}
}
