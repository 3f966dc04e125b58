/*
 * Paints houses from many seeds and reads canvas size, foot, blocker, glow and smoke back against
 * the painters' own arithmetic. The parameterised tests run once by day and once by night; each
 * recovers the body width by taking the fixed margin off the canvas width, checks its range, then
 * hands the art to expectCommon for the rules that the styles share. A separate test follows
 * European chimneys down to their last rows. The last one paints twice with equal input, under
 * each listed mood with and without snow, and compares the results.
 */
#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Buildings/Houses.h"

#include "DrawingWorld.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace dioravel;

namespace {

constexpr int seedCount = 1000;

struct Size {
    int w, h;
};

// Points are pixel positions, so the upper bounds are exclusive: on a canvas 82 wide, x = 81 is
// inside and x = 82 is not.
bool inside(const PropArt& art, PropArt::Point p)
{
    return p.x >= 0 && p.y >= 0 && p.x < art.canvas->width() && p.y < art.canvas->height();
}

// What holds for every house of every seed, by day and by night.
void expectCommon(const PropArt& art, std::int64_t seed, LightKind mood, std::size_t glowCap)
{
    for (PropArt::Point p : art.glow)
        EXPECT_TRUE(inside(art, p)) << seed;
    for (PropArt::Point p : art.smoke)
        EXPECT_TRUE(inside(art, p)) << seed;
    // The cap is the largest number of glow points the calling test allows for its style, and it
    // applies by day as well as by night.
    EXPECT_LE(art.glow.size(), glowCap) << seed;
    // Only plain daylight demands an empty list. At night no minimum is set here, because a seed
    // may leave few windows lit.
    if (mood == LightKind::day) {
        EXPECT_TRUE(art.glow.empty()) << seed;
    }
    EXPECT_EQ(art.sway, 0);
    EXPECT_FALSE(art.natural);
}

bool even(int v) { return v % 2 == 0; }

class HousePainters : public ::testing::TestWithParam<LightKind> { };

}

TEST_P(HousePainters, EuropeanSizesFeetAndGlowOverSeeds)
{
    // The context is built once, outside the loop, so the seed is the only thing that varies
    // between the houses.
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(GetParam()).spec);
    for (std::int64_t seed = 0; seed < seedCount; ++seed) {
        PropArt town = Houses::european(seed, true, world);
        // The canvas is 26 columns wider than the house body, so bodies of 52 to 62 mean canvases
        // of 78 to 88.
        const int bw = town.canvas->width() - 26;
        EXPECT_TRUE(even(bw) && bw >= 52 && bw <= 62) << seed;
        bool heightFits = false;
        // The storey count can't be read from the art, so each possible one is tried and a single
        // fit is enough. The wall is 41, 60 or 79 rows for 2, 3 or 4 storeys, and what remains
        // after 33 fixed rows must be a believable roof rise. For bw = 52 the rise is 28 to 34, so
        // two storeys give heights 102 to 108 and three give 121 to 127; the ranges don't overlap.
        for (int storeys = 2; storeys <= 4; ++storeys) {
            const int rise = town.canvas->height() - 33 - (22 + 19 * (storeys - 1));
            heightFits |= rise >= bw / 2 + 2 && rise <= bw / 2 + 8;
        }
        EXPECT_TRUE(heightFits) << seed;
        EXPECT_EQ(town.footX, town.canvas->width() / 2);
        EXPECT_EQ(town.footY, town.canvas->height() - 5);
        EXPECT_EQ(town.blocker.w, bw - 4);
        EXPECT_LE(town.smoke.size(), 1u);
        expectCommon(town, seed, GetParam(), 5);

        PropArt cottage = Houses::european(seed, false, world);
        const int cw = cottage.canvas->width() - 26;
        EXPECT_TRUE(even(cw) && cw >= 68 && cw <= 82) << seed;
        EXPECT_EQ(cottage.footY, cottage.canvas->height() - 5);
        // Compared without tolerance, so the painter has to arrive at exactly this product.
        EXPECT_EQ(cottage.shadow.rx, 0.62 * cw);
        EXPECT_LE(cottage.smoke.size(), 1u);
        expectCommon(cottage, seed, GetParam(), 6);
    }
}

TEST_P(HousePainters, DesertSizesFeetAndGlowOverSeeds)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(GetParam()).spec);
    for (std::int64_t seed = 0; seed < seedCount; ++seed) {
        for (bool townhouse : { false, true }) {
            PropArt art = Houses::desert(seed, townhouse, world);
            const int W = art.canvas->width() - 24;
            const int H = art.canvas->height();
            if (townhouse) {
                EXPECT_TRUE(even(W) && W >= 50 && W <= 60) << seed;
                EXPECT_EQ(H, 77) << seed;
            } else {
                EXPECT_TRUE(even(W) && W >= 60 && W <= 74) << seed;
                // A low desert house has one of two heights, 20 rows apart, and the taller equals
                // the townhouse's 77.
                EXPECT_TRUE(H == 57 || H == 77) << seed;
            }
            EXPECT_EQ(art.footX, (W + 24) / 2);
            // This comes to H - 5, which is row 52 for a height of 57 and row 72 for 77.
            EXPECT_EQ(art.footY, H - 37 + 32);
            EXPECT_EQ(art.blocker.w, W - 4);
            EXPECT_TRUE(art.smoke.empty());
            expectCommon(art, seed, GetParam(), 3);
        }
    }
}

TEST_P(HousePainters, AsianSizesFeetAndGlowOverSeeds)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(GetParam()).spec);
    for (std::int64_t seed = 0; seed < seedCount; ++seed) {
        for (bool townhouse : { false, true }) {
            PropArt art = Houses::asian(seed, townhouse, world);
            const int W = art.canvas->width() - 46;
            const int H = art.canvas->height();
            if (townhouse) {
                EXPECT_TRUE(even(W) && W >= 48 && W <= 56) << seed;
                EXPECT_EQ(H, 87) << seed;
            } else {
                EXPECT_TRUE(even(W) && W >= 64 && W <= 76) << seed;
                // Heights follow 26 rows a storey plus 35 fixed ones: 61 for one storey, 87 for
                // two.
                EXPECT_TRUE(H == 61 || H == 87) << seed;
            }
            // Half the 46 column margin plus half the body, which is the canvas centre because W
            // is even: W = 48 gives 47 on a canvas of 94.
            EXPECT_EQ(art.footX, W / 2 + 23);
            EXPECT_EQ(art.footY, H - 5);
            EXPECT_EQ(art.blocker.w, W - 2);
            // Ground windows stop at 3 points, upper ones at 4; the door and two lanterns always add.
            expectCommon(art, seed, GetParam(), 7);
        }
    }
}

TEST_P(HousePainters, CitySizesFeetAndGlowOverSeeds)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(GetParam()).spec);
    for (std::int64_t seed = 0; seed < seedCount; ++seed) {
        for (bool tall : { false, true }) {
            PropArt art = Houses::city(seed, tall, world);
            const int W = art.canvas->width() - 20;
            const int H = art.canvas->height();
            // Integer division drops any remainder, so the next check multiplies back to prove
            // that the height is a whole number of floors. A height of 110 gives 6 and passes; 115
            // would also give 6 but fail, as 13 * 6 + 32 is 110.
            const int floors = (H - 32) / 13;
            EXPECT_EQ(H, 13 * floors + 32) << seed;
            if (tall) {
                EXPECT_TRUE(even(W) && W >= 48 && W <= 60) << seed;
                EXPECT_TRUE(floors >= 6 && floors <= 9) << seed;
            } else {
                EXPECT_TRUE(even(W) && W >= 42 && W <= 52) << seed;
                EXPECT_TRUE(floors >= 2 && floors <= 4) << seed;
            }
            EXPECT_EQ(art.footX, (W + 20) / 2);
            EXPECT_EQ(art.footY, H - 4);
            expectCommon(art, seed, GetParam(), 6);
        }
    }
}

TEST_P(HousePainters, LandmarksSizesFeetAndGlowOverSeeds)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(GetParam()).spec);
    std::set<int> pagodaHeights;
    for (std::int64_t seed = 0; seed < seedCount; ++seed) {
        PropArt pagoda = Houses::pagoda(seed, world);
        const int H = pagoda.canvas->height();
        pagodaHeights.insert(H);
        EXPECT_EQ(pagoda.canvas->width(), 82);
        EXPECT_EQ(pagoda.footX, 41);
        EXPECT_EQ(pagoda.footY, H - 4);
        // Each tier takes 22 rows on top of 32 fixed ones, so heights 98, 120 and 142 mean 3, 4
        // and 5 tiers.
        const std::size_t tiers = std::size_t(H - 32) / 22;
        // One window point a tier, always; lantern points only while the list holds fewer than 6.
        expectCommon(pagoda, seed, GetParam(), tiers + 6);
        // Column 41 is the middle, where the window points lie; a point in another column belongs
        // to a lantern. Since lanterns are added only to a list shorter than 6, such a point can't
        // have an index of 6 or more.
        for (std::size_t i = 0; i < pagoda.glow.size(); ++i)
            if (pagoda.glow[i].x != 41) {
                EXPECT_LT(i, 6u) << seed;
            }

        PropArt hall = Houses::hall(seed, world);
        EXPECT_EQ(hall.canvas->width(), 120);
        EXPECT_EQ(hall.canvas->height(), 79);
        EXPECT_EQ(hall.footX, 60);
        EXPECT_EQ(hall.footY, 75);
        expectCommon(hall, seed, GetParam(), 5);
        if (GetParam() == LightKind::night) {
            // Stops the test before the index below, where size() - 2 would wrap around on a
            // shorter list.
            ASSERT_GE(hall.glow.size(), 2u);
            // The two fixed points come last and mirror each other across the 120 columns, as 22 +
            // 97 = 119.
            EXPECT_EQ(hall.glow[hall.glow.size() - 2], (PropArt::Point { 22, 49 }));
            EXPECT_EQ(hall.glow.back(), (PropArt::Point { 97, 49 }));
            // Adding 2 to i, rather than subtracting from the unsigned size, leaves out the two
            // fixed points without wrapping. Bays are 12 wide from column 22: x = 34 to 45 is bay
            // 1 and passes, while 46 to 57 is bay 2 and fails.
            for (std::size_t i = 0; i + 2 < hall.glow.size(); ++i)
                EXPECT_EQ(((hall.glow[i].x - 22) / 12) % 2, 1) << seed; // only odd bays
        }

        PropArt stall = Houses::stall(seed, world);
        EXPECT_EQ(stall.canvas->width(), 44);
        EXPECT_EQ(stall.canvas->height(), 40);
        EXPECT_EQ(stall.footX, 22);
        EXPECT_EQ(stall.footY, 37);
        expectCommon(stall, seed, GetParam(), 2);
    }
    // Comparing whole sets proves two things over the seeds: no other height turns up, and each of
    // the three does.
    EXPECT_EQ(pagodaHeights, (std::set<int> { 98, 120, 142 }));
}

// A European house's chimney, for each kind of roof, down to its last row: its bricks and mortar
// read as indices into its own ramp, taken from its cap (4 above the top row, 1 on it) and from
// the row below the top (3 left, 2 right).
TEST(HousePainters, EuropeanChimneyKeepsItsLastRows)
{
    struct Case {
        const char* roof;
        std::int64_t seed;
        bool townhouse;
        int rows; // from the top row T down
        const char* lastTwo[2];
    };
    // The seeds are picked for the roofs they give. The labels only feed the failure trace, so a
    // change in the painter's random draws may call for new seeds here.
    const Case cases[] = {
        { "front-gabled townhouse", 1, true, 10, { "111111", "413321" } },
        { "front-gabled cottage", 2, false, 10, { "111111", "413321" } },
        { "side-roofed cottage", 14, false, 14, { "433122", "433122" } },
        { "hipped cottage", 0, false, 14, { "433122", "433122" } },
    };
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    for (const Case& house : cases) {
        SCOPED_TRACE(testing::Message() << house.roof << ", seed " << house.seed);
        const PropArt art = Houses::european(house.seed, house.townhouse, world);
        // The smoke point is the only clue to where the chimney stands, so without it there is
        // nothing to measure from.
        ASSERT_EQ(art.smoke.size(), 1u);
        const Canvas& canvas = *art.canvas;
        const int left = art.smoke[0].x - 3;
        const int top = art.smoke[0].y + 4;
        // Entry 0 is a filler that lets the digits 1 to 4 in lastTwo index the array directly.
        // Sampling the colours from the chimney itself keeps the test independent of the ramp a
        // seed picks.
        const RGBA ramp[] = { {}, canvas.get(left, top), canvas.get(left + 4, top + 1), canvas.get(left + 1, top + 1),
            canvas.get(left, top - 1) };
        for (int k = 0; k < 2; ++k) {
            // With 10 rows the two checked are top + 8 and top + 9; with 14 they are top + 12 and
            // top + 13.
            const int y = top + house.rows - 2 + k;
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(canvas.get(left + j, y), ramp[house.lastTwo[k][j] - '0']) << "row T + " << y - top << ", column c + " << j;
        }
    }
}

// The name function calls everything but day "night". Test names must be unique within a suite, so
// a further light kind needs its own name here.
INSTANTIATE_TEST_SUITE_P(DayAndNight, HousePainters, ::testing::Values(LightKind::day, LightKind::night),
    [](const ::testing::TestParamInfo<LightKind>& info) { return info.param == LightKind::day ? "day" : "night"; });

TEST(HousePaintersAllMoods, TheSameSeedGivesTheSamePixels)
{
    // The lambdas fix the flags of each painter, giving them all one signature so that the loops
    // below can treat them alike.
    const std::function<PropArt(std::int64_t, const WorldPaintContext&)> painters[] = {
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, false, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, true, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::desert(s, false, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::asian(s, true, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::city(s, true, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::stall(s, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::pagoda(s, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Houses::hall(s, world); },
        [](std::int64_t s, const WorldPaintContext& world) { return Buildings::cottage(s, Buildings::Wall::stone, false, true, RGBA { 1, 2, 3, 255 }, world); },
    };
    for (LightKind mood : test::allMoods) {
        for (bool snow : { false, true }) {
            const WorldPaintContext world = WorldPaintContext::of(test::worldIn(mood, snow).spec);
            for (const auto& paint : painters) {
                for (std::int64_t seed : { 0, 7, 12345 }) {
                    // Two calls in a row with the same arguments would differ if a painter kept
                    // state between calls or drew on anything but its seed and world.
                    PropArt first = paint(seed, world);
                    PropArt second = paint(seed, world);
                    EXPECT_EQ(*first.canvas, *second.canvas);
                    EXPECT_EQ(first.glow, second.glow);
                    EXPECT_EQ(first.smoke, second.smoke);
                }
            }
        }
    }
}
