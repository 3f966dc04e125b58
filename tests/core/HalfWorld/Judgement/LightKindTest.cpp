/*
 * Checks which light a world is given when its prompt, name, snow flag and plan disagree. Each row
 * of moodCases is turned into a WorldSpec by specOf and judged by Light::kind, and the row's text
 * names the rule that broke. A second test asks the two partial judgements, Light::plannedKind and
 * Light::promptTime, directly.
 */
#include "core/HalfWorld/Judgement/LightKind.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

// The unnamed namespace matters here: LightMoodTest.cpp defines a different MoodCase, and the two
// would clash if both were linked into one program.
struct MoodCase {
    const char* what;
    WorldSpec::Layout layout;
    const char* prompt; // nullptr: no prompt
    const char* name;
    bool snow;
    // The light and biome of a row are read only when this is true. True with both null gives an
    // empty plan, which is judged differently from no plan.
    bool planned;
    const char* light; // plan fields; nullptr: absent
    const char* biome;
    LightKind expected;
};

// Null fields are left unset instead of becoming empty strings, so a row can tell an absent
// prompt, light or biome from a given one.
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

// The layout decides whether the prompt's time of day is asked for: "a snowy village at sunrise"
// is dawn in a generated world but snow in a village.
constexpr auto generated = WorldSpec::Layout::generated;
constexpr auto village = WorldSpec::Layout::village;

// Neighbouring rows usually differ in one input, so a failure points at one rule. For instance, a
// plan light of "overcast" gives gloom, but snow once the snow flag is set, whereas "night" stays
// night in snow. A biome of "beach" is tropical, yet the word "beach" in a planned world's prompt
// leaves it at day.
const MoodCase moodCases[] = {
    { "prompt time wins over snow words", generated, "a snowy village at sunrise", "Town", false, false, nullptr, nullptr, LightKind::dawn },
    { "built-in worlds are not asked their prompt time", village, "a snowy village at sunrise", "Town", false, false, nullptr, nullptr, LightKind::snow },
    { "dawn words before dusk words", generated, "sunset after sunrise", "Town", false, false, nullptr, nullptr, LightKind::dawn },
    { "dusk words before night words", generated, "an evening into the night", "Town", false, false, nullptr, nullptr, LightKind::dusk },
    { "plan light night in snow", generated, "a harbour", "Town", true, true, "night", nullptr, LightKind::night },
    { "plan light overcast in snow", generated, "a harbour", "Town", true, true, "overcast", nullptr, LightKind::snow },
    { "plan light overcast without snow", generated, "a harbour", "Town", false, true, "overcast", nullptr, LightKind::gloom },
    { "plan light foggy without snow", generated, "a harbour", "Town", false, true, "foggy", nullptr, LightKind::gloom },
    { "plan biome autumn", generated, "a harbour", "Town", false, true, "noon", "autumn", LightKind::dusk },
    { "planned words: coral in the name", generated, "a harbour", "Coral Bay", false, true, nullptr, nullptr, LightKind::tropical },
    { "neon is no prompt time, plan says day", generated, "a neon harbour", "Town", false, true, "day", nullptr, LightKind::day },
    { "ice inside nice", generated, nullptr, "Nice Town", false, false, nullptr, nullptr, LightKind::snow },
    { "night words before the snow flag", generated, "a neon city", "Town", true, false, nullptr, nullptr, LightKind::night },
    { "capitalised Dawn is no plan dawn", generated, "a harbour", "Town", false, true, "Dawn", nullptr, LightKind::day },
    { "plan dawn light", village, "a harbour", "Town", false, true, "dawn", nullptr, LightKind::dawn },
    { "plan snow flag before biome", generated, "a harbour", "Town", true, true, nullptr, "desert", LightKind::snow },
    { "plan biome volcanic", generated, "a harbour", "Town", false, true, nullptr, "volcanic", LightKind::arid },
    { "plan biome swamp", generated, "a harbour", "Town", false, true, nullptr, "swamp", LightKind::gloom },
    { "plan biome beach", generated, "a harbour", "Town", false, true, nullptr, "beach", LightKind::tropical },
    { "planned lists lack beach", generated, "a beach town", "Town", false, true, nullptr, nullptr, LightKind::day },
    { "planned tropical before arid", generated, "lagoon in the desert", "Town", false, true, nullptr, nullptr, LightKind::tropical },
    { "planned gloom words", generated, "a haunted hill", "Town", false, true, nullptr, nullptr, LightKind::gloom },
    { "fallback gloom", generated, "a foggy bog", "Town", false, false, nullptr, nullptr, LightKind::gloom },
    { "fallback dusk before snow", village, "autumn snow", "Town", false, false, nullptr, nullptr, LightKind::dusk },
    { "fallback arid", village, "a canyon", "Town", false, false, nullptr, nullptr, LightKind::arid },
    { "fallback tropical", village, "palm shore", "Town", false, false, nullptr, nullptr, LightKind::tropical },
    { "upper-case words are lowered", village, "SAHARA", "Town", false, false, nullptr, nullptr, LightKind::arid },
    { "nothing known", generated, "a market town", "Town", false, false, nullptr, nullptr, LightKind::day },
};

}

TEST(LightKind, FollowsThePrecedenceAndWordLists)
{
    for (const MoodCase& c : moodCases)
        EXPECT_EQ(Light::kind(specOf(c)), c.expected) << c.what;
}

TEST(LightKind, PlannedKindIsNoneExactlyWithoutAPlan)
{
    WorldSpec spec;
    spec.name = "Swamp";
    // Without a plan the answer is empty, whatever the name says. An empty plan is enough to get
    // an answer, and it is day because "Swamp" is not among the words looked for in planned
    // worlds.
    EXPECT_FALSE(Light::plannedKind(spec));
    spec.plan = LayoutPlan {};
    EXPECT_EQ(Light::plannedKind(spec), LightKind::day);
    spec.prompt = "moonlit dusk";
    // The optional equals a bare value only when it holds that value, so this also proves that a
    // time was found.
    EXPECT_EQ(Light::promptTime(spec), LightKind::dusk);
}
