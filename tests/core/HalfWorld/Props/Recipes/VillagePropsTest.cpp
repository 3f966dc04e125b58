/*
 * Checks what individual village recipes paint and how they vary with the seed. Most cases run a
 * recipe's paint step on a blank canvas, so that each coloured pixel is known to come from the
 * paint and not from the shaded model. Exact pixel counts go with the listed coordinates, which
 * catches stray pixels as well as missing ones. The signpost case calls the word picker directly,
 * and one tent case reads the model's materials and mirror flag instead of pixels.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "tests/core/HalfWorld/Props/Recipes/VillageTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

namespace dioravel::PropLibrary {
namespace {

using VillageTest::context;
using VillageTest::countPixels;
using VillageTest::paintOnly;

TEST(VillageProps, WellWaterFillsTheShaft)
{
    Draw draw = context(Kind::well);
    Canvas paint = paintOnly(wellModel(draw));
    const Palette& pal = draw.pal;
    RGBA dark = pal.seaDeep.scaled(0.6);
    // First and last water column for rows 28 to 32. The widths 9, 15, 17, 15 and 9 add up to the
    // 65 pixels counted below.
    constexpr std::array<std::pair<int, int>, 5> rowSpans { { { 16, 24 }, { 13, 27 }, { 12, 28 }, { 13, 27 }, { 16, 24 } } };
    for (int y = 28; y <= 32; ++y) {
        auto [first, last] = rowSpans[std::size_t(y - 28)];
        for (int x = 0; x < paint.width(); ++x)
            EXPECT_EQ(paint.get(x, y).a != 0, x >= first && x <= last) << x << "," << y;
    }
    EXPECT_EQ(countPixels(paint, [](int, int, RGBA p) { return p.a != 0; }), 65);
    // 24 is 9 + 15, the whole of rows 28 and 29. With the next check this places the dark water in
    // the top two rows and nowhere lower.
    EXPECT_EQ(VillageTest::countColour(paint, dark), 24);
    EXPECT_EQ(countPixels(paint, [&](int, int y, RGBA p) { return p == dark && y > 29; }), 0);
    // A three-pixel highlight on the widest row.
    for (int x = 16; x <= 18; ++x)
        EXPECT_EQ(paint.get(x, 30), pal.seaLight);
}

TEST(VillageProps, FountainPoolKeepsTheColumnFootDry)
{
    Draw draw = context(Kind::fountain);
    Canvas paint = paintOnly(fountainModel(draw));
    const Palette& pal = draw.pal;
    RGBA sparkle = pal.seaLight.mix(VillageTest::white, 0.4);
    RGBA spray = pal.seaLight.mix(VillageTest::white, 0.3);
    // Limits the count to the pool's rows, because the jets and most droplets are painted above
    // them.
    auto inPool = [](int, int y, RGBA p) { return y >= 30 && y <= 40 && p.a != 0; };
    EXPECT_EQ(countPixels(paint, inPool), 332);
    // Columns 23 to 29 of rows 30 to 36, a block of 7 by 7, must stay unpainted so that the
    // column's foot is not covered by water.
    EXPECT_EQ(countPixels(paint, [](int x, int y, RGBA p) { return y >= 30 && y <= 36 && std::abs(x - 26) <= 3 && p.a != 0; }), 0);
    EXPECT_EQ(VillageTest::countColour(paint, sparkle), 80);
    // Two droplets fall into the far pool, on pixels that were seaDeep.
    EXPECT_EQ(countPixels(paint, [&](int, int y, RGBA p) { return y >= 30 && p == spray; }), 2);
    // The deep colour would fill 68 pixels. The droplets at (8, 31) and (43, 31), listed in the
    // next test, each replace one, so the water must be painted before the droplets.
    EXPECT_EQ(VillageTest::countColour(paint, pal.seaDeep), 68 - 2);
    EXPECT_EQ(countPixels(paint, [&](int, int y, RGBA p) { return p == pal.seaDeep && y > 32; }), 0);
}

TEST(VillageProps, FountainJetsArcToEitherSide)
{
    Draw draw = context(Kind::fountain);
    Canvas paint = paintOnly(fountainModel(draw));
    const Palette& pal = draw.pal;
    RGBA jet = pal.iceLight.mix(VillageTest::white, 0.4);
    RGBA spray = pal.seaLight.mix(VillageTest::white, 0.3);
    // Droplets may land on a jet and recolour it, so a jet point passes in either colour.
    auto isWater = [&](RGBA p) { return p == jet || p == spray; };
    using Points = std::vector<std::pair<int, int>>;
    const Points leftJet { { 26, 6 }, { 25, 5 }, { 24, 5 }, { 24, 4 }, { 23, 4 }, { 12, 20 } };
    const Points rightJet { { 26, 6 }, { 26, 5 }, { 27, 5 }, { 27, 4 }, { 28, 4 }, { 39, 20 } };
    // Both sides are written out because they are not exact mirrors. Pairs such as 16 and 35 or 8
    // and 43 add up to 51, but (17, 18) has no partner in the right-hand list.
    const Points droplets { { 17, 18 }, { 16, 18 }, { 15, 18 }, { 14, 18 }, { 14, 19 }, { 13, 20 }, { 12, 21 }, { 11, 22 }, { 11, 24 }, { 10, 25 }, { 9, 27 }, { 9, 29 }, { 8, 31 },
        { 35, 18 }, { 36, 18 }, { 37, 18 }, { 37, 19 }, { 38, 20 }, { 39, 21 }, { 40, 22 }, { 40, 24 }, { 41, 25 }, { 42, 27 }, { 42, 29 }, { 43, 31 } };
    for (const Points* points : { &leftJet, &rightJet }) {
        for (auto [x, y] : *points)
            EXPECT_TRUE(isWater(paint.get(x, y))) << x << "," << y;
    }
    for (auto [x, y] : droplets)
        EXPECT_EQ(paint.get(x, y), spray) << x << "," << y;
    // The crown between the jets is pure white, and its neighbours one row lower must be plain jet
    // colour, not droplets.
    EXPECT_EQ(paint.get(26, 4), VillageTest::white);
    EXPECT_EQ(paint.get(25, 5), jet);
    EXPECT_EQ(paint.get(27, 5), jet);
}

TEST(VillageProps, SignpostNamesTwoPlacesBySeed)
{
    // The upper words for seeds 0 to 5 spell out the list, and the lower word stands two places
    // further on, wrapping round: seed 4 gives WELL, then INN. The extremes follow the
    // non-negative remainder by 6, which is 4 for the smallest seed and 1 for the largest.
    struct Case {
        std::int64_t seed;
        std::string_view upper, lower;
    };
    constexpr std::array cases {
        Case { 0, "INN", "TOWN" },
        Case { 1, "MKT", "PORT" },
        Case { 2, "TOWN", "WELL" },
        Case { 3, "PORT", "HILL" },
        Case { 4, "WELL", "INN" },
        Case { 5, "HILL", "MKT" },
        Case { 6, "INN", "TOWN" },
        // Negative seeds count back from the end of the list.
        Case { -1, "HILL", "MKT" },
        Case { -6, "INN", "TOWN" },
        Case { std::numeric_limits<std::int64_t>::min(), "WELL", "INN" },
        Case { std::numeric_limits<std::int64_t>::max(), "MKT", "PORT" },
    };
    for (Case c : cases) {
        auto [upper, lower] = signpostWords(c.seed);
        EXPECT_EQ(upper, c.upper) << c.seed;
        EXPECT_EQ(lower, c.lower) << c.seed;
    }
}

TEST(VillageProps, TentSideAndClothFollowTheSeed)
{
    const Palette& pal = Palette::village;
    RGBA bannerCloth = pal.banner.mix(pal.flower, 0.35);
    RGBA flowerCloth = pal.flower.mix({ 216, 200, 168, 255 }, 0.5);
    struct Case {
        std::int64_t seed;
        bool mirrored;
        RGBA cloth;
    };
    // Seeds 0 and 3 divide evenly by 3 and take the banner cloth; the others take the flower
    // cloth. Seeds 1 and 3 are mirrored, but -1 is not, although it is odd.
    for (Case c : { Case { 0, false, bannerCloth }, Case { 1, true, flowerCloth }, Case { 2, false, flowerCloth }, Case { 3, true, bannerCloth }, Case { -1, false, flowerCloth } }) {
        SCOPED_TRACE(c.seed);
        Draw draw = context(Kind::tent, c.seed);
        Sculpted sculpted = tentModel(draw);
        EXPECT_EQ(sculpted.model->mirror, c.mirrored);
        EXPECT_EQ(sculpted.model->mats()[0].ramp[2], c.cloth);
        // The second material is a darker shade of the same cloth, so it must change along with
        // the first.
        EXPECT_EQ(sculpted.model->mats()[1].ramp[2], c.cloth.scaled(0.85));
    }
}

TEST(VillageProps, TentPennantAndRopeFollowTheMirror)
{
    using Points = std::vector<std::pair<int, int>>;
    struct Case {
        std::int64_t seed;
        Points pennant, rope;
    };
    // The pennant moves 11 columns but still points right, while the rope truly mirrors: its
    // columns 3, 2 and 1 become 49, 50 and 51. Column 0 would become 52, one past the last column
    // of the 52-wide canvas.
    const std::array cases {
        Case { 0, { { 20, 1 }, { 21, 1 }, { 22, 2 } }, { { 3, 36 }, { 2, 37 }, { 1, 37 }, { 0, 38 } } },
        // The last rope pixel falls off the mirrored canvas.
        Case { 1, { { 31, 1 }, { 32, 1 }, { 33, 2 } }, { { 49, 36 }, { 50, 37 }, { 51, 37 } } },
    };
    for (const Case& c : cases) {
        Draw draw = context(Kind::tent, c.seed);
        Canvas paint = paintOnly(tentModel(draw));
        for (auto [x, y] : c.pennant)
            EXPECT_EQ(paint.get(x, y), draw.pal.banner) << x << "," << y;
        for (auto [x, y] : c.rope)
            EXPECT_EQ(paint.get(x, y), draw.pal.woodDark) << x << "," << y;
        // Pennant and rope are the whole paint step: 7 pixels for seed 0 and 6 for seed 1.
        EXPECT_EQ(countPixels(paint, [](int, int, RGBA p) { return p.a != 0; }), int(c.pennant.size() + c.rope.size()));
    }
}

}
}
