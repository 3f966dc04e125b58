/*
 * Checks how a world's liquid, palette and light follow from the prompt, the biome and the
 * planner's optional word. The tests call the free functions directly, mostly row by row through a
 * table. applyLight writes into a spec, so each of its rows starts from a new one.
 */
#include "core/HalfWorld/WorldBuild/WorldLight.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;

namespace {

TEST(WorldLight, TheLiquidFollowsThePlannerThenTheBiomeThenTheWords)
{
    struct Case {
        std::string biome;
        std::string prompt;
        std::optional<std::string> planned;
        std::string liquid;
    };
    // "river" gives a pond although the beach alone gives the sea, so a known planned word
    // outranks the biome. "Sea" is not known, and the harbour in the prompt decides instead.
    const Case cases[] = {
        { "meadow", "a quiet meadow", "ocean", "sea" },
        { "meadow", "a quiet meadow", "magma", "lava" },
        { "meadow", "a quiet meadow", "bog", "swamp" },
        { "beach", "a quiet meadow", "river", "pond" },
        { "meadow", "a quiet meadow", "Sea", "pond" }, // the planner's word is taken in its exact case
        { "meadow", "a harbour town", "Sea", "sea" },
        { "volcanic", "a village", std::nullopt, "lava" },
        { "meadow", "rivers of magma", std::nullopt, "lava" },
        { "meadow", "a misty bayou", std::nullopt, "swamp" },
        { "beach", "a village", std::nullopt, "sea" },
        { "meadow", "a lighthouse at night", std::nullopt, "sea" },
        { "meadow", "a quiet meadow", std::nullopt, "pond" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt + " / " + c.planned.value_or("-"));
        EXPECT_EQ(liquid(c.biome, c.prompt, c.planned), c.liquid);
    }
}

TEST(WorldLight, GradingTintsEveryColourButTheInks)
{
    const Palette palette;
    // Day and a word without a grade must act like no light at all.
    for (std::optional<std::string_view> light : { std::optional<std::string_view>(), std::optional<std::string_view>("day"), std::optional<std::string_view>("stormy") })
        EXPECT_EQ(graded(palette, light), palette);

    // For the red of the grass, 138 * 0.94 = 129.72, and a tenth of the way from there to 42 gives
    // 120.95, rounded to 121.
    const Palette night = graded(palette, "night");
    EXPECT_EQ(night.shadowInk, palette.shadowInk);
    EXPECT_EQ(night.coldShadow, palette.coldShadow);
    EXPECT_EQ(night.glassShine, palette.glassShine);
    // grass (138, 150, 48) times 0.94, then 0.1 of the way toward (42, 58, 120).
    EXPECT_EQ(night.grass, (RGBA { 121, 133, 53, 255 }));
    EXPECT_LT(night.leaves[0].g, palette.leaves[0].g);
    EXPECT_NE(night.leaves[5], palette.leaves[5]);
    EXPECT_EQ(night.cloudInk, palette.cloudInk);

    // The variable makes the grade stronger, so it is set only after the normal night palette has
    // been taken for comparison.
    test::ScopedEnv strong("HAVRELLE_NO_POSTFX", "");
    const Palette strongNight = graded(palette, "night");
    EXPECT_LT(strongNight.grass.g, night.grass.g);
}

TEST(WorldLight, TheLightOfThePromptWinsOverThePlannedOne)
{
    struct Case {
        std::string prompt;
        std::optional<std::string> planned;
        std::optional<std::string> time;
        std::optional<double> fog;
        bool paletteGraded;
    };
    // Of these lights only night changes the palette. Dawn and dusk set the time alone, and
    // overcast sets a fog of 0.5 but no time.
    const Case cases[] = {
        { "a harbour at dawn", "night", "dawn", std::nullopt, false },
        { "a quiet harbour", "dusk", "dusk", std::nullopt, false },
        { "a quiet harbour", "overcast", std::nullopt, 0.5, false },
        { "a quiet harbour", "day", std::nullopt, std::nullopt, false },
        { "a harbour at night", std::nullopt, "night", std::nullopt, true },
        { "a quiet harbour", std::nullopt, std::nullopt, std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt + " / " + c.planned.value_or("-"));
        WorldSpec spec;
        applyLight(spec, c.prompt, c.planned);
        EXPECT_EQ(spec.time, c.time);
        EXPECT_EQ(spec.fog, c.fog);
        EXPECT_TRUE(spec.ambience);
        EXPECT_EQ(spec.palette != Palette(), c.paletteGraded);
    }
}

}
