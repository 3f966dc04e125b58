/*
 * Checks how a world's description is turned into a building culture, and the colour ramps and
 * window-light chances that houses draw on. A table feeds style, prompt, name and features through
 * culture and eastern, which are separate answers and may disagree. The ramp tests compare exact
 * colours, so a change in the mixing or rounding shows at once.
 */
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include "DrawingWorld.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>

using namespace dioravel;
using Houses::Culture;
using Kind = WorldSpec::Feature::Kind;

namespace {

// One world description with both expected answers. An unset style differs from a style that is
// set but not recognised, and what is printed when a row fails.
struct CultureCase {
    const char* what;
    std::optional<std::string> style;
    std::optional<std::string> prompt;
    std::string name;
    std::vector<WorldSpec::Feature> features;
    Culture culture;
    bool eastern;
};

// The rows fix the order of the rules. A recognised style settles the culture; otherwise words,
// light and features decide, with city words ahead of east-Asian ones. In the rows that set a
// style, eastern is true only for the two east-Asian spellings: "Medieval" with "kyoto" is asian
// by its words, yet not eastern. Words match inside longer ones, as "Velocity" shows.
const CultureCase cultureCases[] = {
    { "the style wins over words", "adobe", "neon tokyo", "Town", {}, Culture::desert, false },
    { "city words before east-Asian words", std::nullopt, "tokyo temple", "Town", {}, Culture::city, true },
    { "zen is east-Asian but not eastern", std::nullopt, "a zen garden", "Town", {}, Culture::asian, false },
    { "a tower makes a city", std::nullopt, "kyoto", "Town", { { Kind::tower, 1 } }, Culture::city, true },
    { "adobe words", std::nullopt, "moroccan bazaar", "Town", {}, Culture::desert, false },
    { "a hall makes it east-Asian", std::nullopt, "a quiet town", "Town", { { Kind::hall, 1 } }, Culture::asian, false },
    { "a capital style is not recognised", "Medieval", "kyoto", "Town", {}, Culture::asian, false },
    { "an empty style ends the eastern test", "", "kyoto", "Town", {}, Culture::asian, false },
    { "the name is lower-cased: velocity holds city", std::nullopt, std::nullopt, "Velocity", {}, Culture::city, false },
    { "the planners' spelling", "eastasian", "a market town", "Town", {}, Culture::asian, true },
    { "the old spelling", "eastasia", "a market town", "Town", {}, Culture::asian, true },
    { "medieval", "medieval", "neon tokyo", "Town", {}, Culture::european, false },
    { "modern", "modern", "a village", "Town", {}, Culture::city, false },
    { "an unknown style goes on to the words", "nordic", "a souk", "Town", {}, Culture::desert, false },
    { "arid light makes a desert", std::nullopt, "a sahara camp", "Town", {}, Culture::desert, false },
    { "neon is eastern and city", std::nullopt, "a neon strip", "Town", {}, Culture::city, true },
    { "torii makes it eastern but not asian", std::nullopt, "a village", "Town", { { Kind::torii, 2 } }, Culture::european, true },
    { "a pagoda makes both", std::nullopt, "a village", "Town", { { Kind::pagoda, 1 } }, Culture::asian, true },
    { "nothing known", std::nullopt, "a village", "Town", {}, Culture::european, false },
};

}

TEST(HouseCulture, CultureAndEasternFollowTheirRules)
{
    for (const CultureCase& c : cultureCases) {
        WorldSpec spec;
        spec.style = c.style;
        spec.prompt = c.prompt;
        spec.name = c.name;
        if (!c.features.empty())
            spec.features = c.features;
        // Culture also takes the light kind, worked out from the same spec; this is how the sahara
        // row becomes a desert.
        EXPECT_EQ(Houses::culture(spec, Light::kind(spec)), c.culture) << c.what;
        EXPECT_EQ(Houses::eastern(spec), c.eastern) << c.what;
    }
}

TEST(HouseCulture, RampsGradeFromDarkVioletToWarmLight)
{
    using Ramp = Houses::Ramp;
    // An odd count has the base colour itself in the middle, with darker shades before it and
    // lighter ones after.
    EXPECT_EQ(Houses::ramp({ 100, 100, 100, 255 }, 5),
        (Ramp { { 53, 48, 61, 255 }, { 77, 74, 81, 255 }, { 100, 100, 100, 255 }, { 135, 132, 123, 255 }, { 170, 163, 145, 255 } }));
    // With six shades the middle falls between two entries, 91 and 114 in red, so the base colour
    // does not appear.
    EXPECT_EQ(Houses::ramp({ 100, 100, 100, 255 }, 6),
        (Ramp { { 53, 48, 61, 255 }, { 72, 69, 77, 255 }, { 91, 90, 92, 255 }, { 114, 113, 109, 255 }, { 142, 138, 127, 255 },
            { 170, 163, 145, 255 } }));
    Ramp translucent = Houses::ramp({ 128, 128, 128, 128 }, 5);
    std::vector<int> alphas;
    for (RGBA shade : translucent)
        alphas.push_back(shade.a);
    // Alpha is mixed like the colours, toward opaque ends, so it rises both ways from the base:
    // 128 + 0.65 * 127 gives 211 at the dark end and 128 + 0.45 * 127 gives 185 at the light end.
    EXPECT_EQ(alphas, (std::vector<int> { 211, 169, 128, 157, 185 }));
    EXPECT_TRUE(Houses::ramp({ 1, 2, 3, 255 }, 0).empty());
    // One shade would divide 0 by 0; it is the colour itself.
    EXPECT_EQ(Houses::ramp({ 1, 2, 3, 255 }, 1), (Ramp { { 1, 2, 3, 255 } }));
}

TEST(HouseCulture, SnowRampReadsThePaletteOfTheMoment)
{
    Theme theme = test::worldIn(LightKind::day);
    theme.spec.palette.snowShade = { 100, 110, 120, 255 };
    theme.spec.palette.cap = { 1, 2, 3, 255 };
    theme.spec.palette.capTop = { 4, 5, 6, 255 };
    theme.spec.palette.grassTip = { 7, 8, 9, 255 };
    const WorldPaintContext world = WorldPaintContext::of(theme.spec);
    // The order is a dark shade, snowShade, cap, capTop, grassTip and two whites. The first is
    // 0.72 of snowShade in each channel: 100, 110, 120 become 72, 79, 86.
    EXPECT_EQ(Houses::snowRamp(world),
        (Houses::Ramp { { 72, 79, 86, 255 }, { 100, 110, 120, 255 }, { 1, 2, 3, 255 }, { 4, 5, 6, 255 }, { 7, 8, 9, 255 },
            { 255, 255, 255, 255 }, { 255, 255, 255, 255 } }));
    // A second context with a new cap must show it at index 2, so nothing may be kept from the
    // first ramp.
    theme.spec.palette.cap = { 10, 20, 30, 255 };
    const WorldPaintContext changed = WorldPaintContext::of(theme.spec);
    EXPECT_EQ(Houses::snowRamp(changed)[2], (RGBA { 10, 20, 30, 255 }));
}

TEST(HouseCulture, LitChanceByMood)
{
    // Indexed by the number of the light kind, so the order has to follow the enum; inserting a
    // kind would shift the values after it.
    const double expected[] = { 0, 0.85, 0.7, 0.5, 0, 0, 0.6, 0.35 };
    for (LightKind mood : test::allMoods) {
        EXPECT_EQ(Houses::litChance(mood), expected[int(mood)]);
        const WorldPaintContext paint = WorldPaintContext::of(test::worldIn(mood).spec);
        // Asks again with the light judged from a whole world, so the judgement must return the
        // mood the world was built with.
        EXPECT_EQ(Houses::litChance(paint.judgement.light), expected[int(mood)]) << int(mood);
    }
}
