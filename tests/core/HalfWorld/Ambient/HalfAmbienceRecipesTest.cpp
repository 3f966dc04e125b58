/*
 * Checks the rules that turn a world description into a set of recipes, along with the helpers
 * they go with: darkness, share of water and the line for the timing log. These are static
 * functions of a WorldSpec and a WorldMap, so no stage is built and no time passes. Each case
 * starts from the same plain spec and changes only what it is about, which makes the plain result,
 * birds, smoke, butterflies and rabbits, the baseline for reading the others.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>

#include <sstream>

namespace dioravel {
namespace {

using Recipe = HalfAmbience::Recipe;

std::string names(const HalfAmbience::Recipes& recipes)
{
    std::string text;
    // The text follows the order of the set and not the order in which recipes were added, so the
    // expected strings have to be written in that order.
    for (Recipe recipe : recipes)
        text += std::string(text.empty() ? "" : " ") + std::string(rawValue(recipe));
    return text;
}

WorldSpec generated()
{
    WorldSpec spec;
    spec.id = "t";
    spec.name = "Test";
    spec.layout = WorldSpec::Layout::generated;
    // With no trees the forest rule stays quiet unless a case asks for it.
    spec.trees = WorldSpec::Trees::none;
    return spec;
}

// A dry 10 x 10 field, or one with a pond of 6 tiles (6 %).
WorldMap field(bool pond = false)
{
    WorldMap map(Theme {}, 16, 10, 10);
    if (pond)
        map.fill(2, 2, 3, 2, Tile::water);
    return map;
}

TEST(AmbienceRecipes, ChosenByLayoutWordsLiquidTreesAndNames)
{
    struct Case {
        const char* what;
        std::function<void(WorldSpec&)> setUp;
        bool sky;
        bool pond;
        std::optional<std::vector<std::string>> names;
        const char* expected;
    };
    auto village = [](WorldSpec& s) { s.layout = WorldSpec::Layout::village; };
    // With the sky on, day and night both come round, so the village gets birds and fireflies
    // together. With the sky off the time word fixes the hour: night drops birds and dragonflies,
    // and dusk in the desert drops the hawk and the heat shimmer but keeps the birds. Words are
    // matched without regard to case, as "Night" and "Sahara" show. The village gets its ducks and
    // ripples even on a dry map, while lava gets none in spite of both the word lake and a pond.
    const Case cases[] = {
        { "village, sky on", village, true, false, std::nullopt, "birds fireflies rabbits ducks ripples dragonflies" },
        { "village at night, no sky",
            [&](WorldSpec& s) {
                village(s);
                s.time = "Night";
            },
            false, false, std::nullopt, "fireflies rabbits ducks ripples" },
        { "arctic", [](WorldSpec& s) { s.layout = WorldSpec::Layout::arctic; }, true, false, std::nullopt, "birds hares snowGusts" },
        { "pre-rendered: nothing, even named", [](WorldSpec& s) { s.layout = WorldSpec::Layout::baked; }, true, false,
            std::vector<std::string> { "birds" }, "" },
        { "sahara by day", [](WorldSpec& s) { s.prompt = "Sahara crossing"; }, false, false, std::nullopt,
            "birds hawk smoke dust heatShimmer tumbleweed" },
        { "sahara at dusk, no sky",
            [](WorldSpec& s) {
                s.prompt = "sahara";
                s.time = "dusk";
            },
            false, false, std::nullopt, "birds smoke dust tumbleweed" },
        { "lava: no water life though it says lake",
            [](WorldSpec& s) {
                s.prompt = "a lake of fire";
                s.liquid = "lava";
            },
            true, true, std::nullopt, "birds smoke butterflies rabbits" },
        { "pond water over 5 %", [](WorldSpec&) {}, false, true, std::nullopt, "birds smoke butterflies rabbits ducks ripples dragonflies" },
        { "eight leafy trees make a forest",
            [](WorldSpec& s) {
                s.trees = WorldSpec::Trees::leafy;
                s.treeCount = 8;
            },
            false, false, std::nullopt, "birds smoke butterflies rabbits deer" },
        { "seven trees do not",
            [](WorldSpec& s) {
                s.trees = WorldSpec::Trees::leafy;
                s.treeCount = 7;
            },
            false, false, std::nullopt, "birds smoke butterflies rabbits" },
        { "a forest clearing skeleton", [](WorldSpec& s) { s.skeleton = "forestClearing"; }, false, false, std::nullopt,
            "birds smoke butterflies rabbits deer" },
        { "snowy mountain pass",
            [](WorldSpec& s) {
                s.snow = true;
                s.prompt = "mountain pass";
            },
            false, false, std::nullopt, "birds hawk smoke hares snowGusts" },
        { "named recipes add, unknown names are skipped", [](WorldSpec&) {}, false, false,
            std::vector<std::string> { "hawk", "Birds", "dust" }, "birds hawk smoke butterflies rabbits dust" },
        { "the world's own list when no names are given", [](WorldSpec& s) { s.ambience = std::vector<std::string> { "tumbleweed" }; },
            false, false, std::nullopt, "birds smoke butterflies rabbits tumbleweed" },
    };
    for (const Case& c : cases) {
        // Each case gets a fresh spec, so nothing set by one can reach the next.
        WorldSpec spec = generated();
        c.setUp(spec);
        WorldMap map = field(c.pond);
        EXPECT_EQ(names(HalfAmbience::recipes(spec, map, c.names, c.sky)), c.expected) << c.what;
    }
}

TEST(AmbienceRecipes, DarknessFromTheTimeWordOrTheLight)
{
    struct Case {
        std::optional<std::string> time;
        std::optional<std::string> prompt;
        bool night;
        bool dark;
    };
    // Night counts as dark too, but dusk is dark without being night. The prompt is searched only
    // when there is no time word, so "noon" makes the night market a day scene.
    const Case cases[] = {
        { "NIGHT", std::nullopt, true, true },
        { "dusk", std::nullopt, false, true },
        { "noon", "a night market", false, false }, // the time word wins over the prompt
        { std::nullopt, "a night market", true, true },
        { std::nullopt, "a town at dusk", false, true },
        { std::nullopt, "a sunny meadow", false, false },
    };
    for (const Case& c : cases) {
        WorldSpec spec = generated();
        spec.time = c.time;
        spec.prompt = c.prompt;
        auto [night, dark] = HalfAmbience::isDark(spec);
        EXPECT_EQ(night, c.night) << c.time.value_or("-") << " " << c.prompt.value_or("-");
        EXPECT_EQ(dark, c.dark) << c.time.value_or("-") << " " << c.prompt.value_or("-");
    }
}

TEST(AmbienceRecipes, WaterShareAndTheTimingLine)
{
    EXPECT_DOUBLE_EQ(HalfAmbience::waterFraction(field(true)), 0.06);
    // A map without tiles has to give 0; dividing 0 by 0 would give a value that equals nothing,
    // and the check would fail.
    EXPECT_DOUBLE_EQ(HalfAmbience::waterFraction(WorldMap(Theme {}, 16, 0, 0)), 0);

    // The names are sorted alphabetically here, unlike in the set, where rabbits come before
    // ducks.
    EXPECT_EQ(HalfAmbience::timingLine({ Recipe::rabbits, Recipe::birds, Recipe::ducks }, 0.6), "ambience: birds, ducks, rabbits at density 0.6");
    // With no recipes the two spaces around the empty list remain, and the density keeps one
    // decimal, so 1 is written as 1.0.
    EXPECT_EQ(HalfAmbience::timingLine({}, 1), "ambience:  at density 1.0");
}

}
}
