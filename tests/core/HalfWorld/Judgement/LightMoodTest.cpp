/*
 * Runs a table of worlds through Light::mood and compares the result with a Light::Mood. The
 * inputs are chosen so that two or more hints compete, which makes the order of the rules visible
 * as well as the word lists. The last test looks at Light::plannedMood and Light::promptTime on
 * their own, changing one spec step by step.
 */
#include "core/HalfWorld/Judgement/LightMood.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>

using namespace dioravel;
using Light::Mood;

namespace {

// Rows are filled by position, so a new field in the middle would shift the values of every row
// after it.
struct MoodCase {
    const char* what;
    WorldSpec::Layout layout;
    const char* prompt; // nullptr: no prompt
    const char* name;
    // The flag of the world itself, separate from snow words in the prompt or name. A row can have
    // either without the other.
    bool snow;
    bool planned;
    const char* light; // plan fields; nullptr: absent
    const char* biome;
    Mood expected;
};

// Layout, name and snow are copied as they are. The plan is put together first and then stored
// whole, so a row with planned set has a plan even if neither of its fields is given.
WorldSpec specOf(const MoodCase& c)
{
    WorldSpec spec;
    spec.layout = c.layout;
    if (c.prompt)
        spec.prompt = c.prompt;
    spec.name = c.name;
    spec.snow = c.snow;
    if (c.planned) {
        LayoutPlan plan;
        if (c.light)
            plan.light = c.light;
        if (c.biome)
            plan.biome = c.biome;
        spec.plan = plan;
    }
    return spec;
}

constexpr auto generated = WorldSpec::Layout::generated;
// Stands for the built-in worlds in the table, whose prompt words still count in the fallback
// although their time of day is not asked for.
constexpr auto village = WorldSpec::Layout::village;

// Words are found inside longer ones and in either case: "Nice Town" is snow because of "ice", and
// "SAHARA" is arid. A plan's light is compared as written, so "Dawn" is not dawn and the world
// ends at day. Where two words compete the order of the lists decides, not their place in the
// text: "sunset after sunrise" is dawn, and "lagoon in the desert" with a plan is tropical.
const MoodCase moodCases[] = {
    { "prompt time wins over snow words", generated, "a snowy village at sunrise", "Town", false, false, nullptr, nullptr, Mood::dawn },
    { "built-in worlds are not asked their prompt time", village, "a snowy village at sunrise", "Town", false, false, nullptr, nullptr, Mood::snow },
    { "dawn words before dusk words", generated, "sunset after sunrise", "Town", false, false, nullptr, nullptr, Mood::dawn },
    { "dusk words before night words", generated, "an evening into the night", "Town", false, false, nullptr, nullptr, Mood::dusk },
    { "plan light night in snow", generated, "a harbour", "Town", true, true, "night", nullptr, Mood::night },
    { "plan light overcast in snow", generated, "a harbour", "Town", true, true, "overcast", nullptr, Mood::snow },
    { "plan light overcast without snow", generated, "a harbour", "Town", false, true, "overcast", nullptr, Mood::gloom },
    { "plan light foggy without snow", generated, "a harbour", "Town", false, true, "foggy", nullptr, Mood::gloom },
    { "plan biome autumn", generated, "a harbour", "Town", false, true, "noon", "autumn", Mood::dusk },
    { "planned words: coral in the name", generated, "a harbour", "Coral Bay", false, true, nullptr, nullptr, Mood::tropical },
    { "neon is no prompt time, plan says day", generated, "a neon harbour", "Town", false, true, "day", nullptr, Mood::day },
    { "ice inside nice", generated, nullptr, "Nice Town", false, false, nullptr, nullptr, Mood::snow },
    { "night words before the snow flag", generated, "a neon city", "Town", true, false, nullptr, nullptr, Mood::night },
    { "capitalised Dawn is no plan dawn", generated, "a harbour", "Town", false, true, "Dawn", nullptr, Mood::day },
    { "plan dawn light", village, "a harbour", "Town", false, true, "dawn", nullptr, Mood::dawn },
    { "plan snow flag before biome", generated, "a harbour", "Town", true, true, nullptr, "desert", Mood::snow },
    { "plan biome volcanic", generated, "a harbour", "Town", false, true, nullptr, "volcanic", Mood::arid },
    { "plan biome swamp", generated, "a harbour", "Town", false, true, nullptr, "swamp", Mood::gloom },
    { "plan biome beach", generated, "a harbour", "Town", false, true, nullptr, "beach", Mood::tropical },
    { "planned lists lack beach", generated, "a beach town", "Town", false, true, nullptr, nullptr, Mood::day },
    { "planned tropical before arid", generated, "lagoon in the desert", "Town", false, true, nullptr, nullptr, Mood::tropical },
    { "planned gloom words", generated, "a haunted hill", "Town", false, true, nullptr, nullptr, Mood::gloom },
    { "fallback gloom", generated, "a foggy bog", "Town", false, false, nullptr, nullptr, Mood::gloom },
    { "fallback dusk before snow", village, "autumn snow", "Town", false, false, nullptr, nullptr, Mood::dusk },
    { "fallback arid", village, "a canyon", "Town", false, false, nullptr, nullptr, Mood::arid },
    { "fallback tropical", village, "palm shore", "Town", false, false, nullptr, nullptr, Mood::tropical },
    { "upper-case words are lowered", village, "SAHARA", "Town", false, false, nullptr, nullptr, Mood::arid },
    { "nothing known", generated, "a market town", "Town", false, false, nullptr, nullptr, Mood::day },
};

}

TEST(LightMood, FollowsThePrecedenceAndWordLists)
{
    // The loop uses EXPECT, so one broken rule does not hide the others, and the streamed text
    // tells which row failed.
    for (const MoodCase& c : moodCases)
        EXPECT_EQ(Light::mood(specOf(c)), c.expected) << c.what;
}

TEST(LightMood, PlannedMoodIsNoneExactlyWithoutAPlan)
{
    WorldSpec spec;
    // A name with a gloomy word shows that the name alone gives no planned mood. It stays set for
    // the next check, where the empty plan still yields day.
    spec.name = "Swamp";
    EXPECT_FALSE(Light::plannedMood(spec));
    spec.plan = LayoutPlan {};
    EXPECT_EQ(Light::plannedMood(spec), Mood::day);
    spec.prompt = "moonlit dusk";
    // The function is called directly on a prompt with two hints of time, and dusk is the one that
    // wins.
    EXPECT_EQ(Light::promptTime(spec), Mood::dusk);
}
