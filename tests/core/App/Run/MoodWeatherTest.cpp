/*
 * Checks how a chat mood and its score become weather: the intensity told in the log, and which of
 * the scenes handed over take on the mood. Both tests read the captured log line and the returned
 * number of scenes; the second also looks at the weather of the scenes themselves.
 */
#include "core/App/Run/MoodWeather.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dioravel;

namespace {

std::shared_ptr<HalfWorldScene> topDown(bool presented, std::optional<MoodReading> fixed = {})
{
    Theme theme = Theme::arctic();
    theme.spec.layout = WorldSpec::Layout::generated;
    auto map = std::make_shared<WorldMap>(theme, 16, 20, 15);
    map->spawn = { 160, 120 };
    auto scene = std::make_shared<HalfWorldScene>(Size { 160, 120 }, theme, map);
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    // A reading given here pins the scene's weather, so moods applied later pass it by.
    scene->weatherOverride = fixed;
    if (presented)
        scene->didMove();
    return scene;
}

TEST(MoodWeather, IntensityFromTheScore)
{
    struct Case {
        double score;
        const char* shown;
    };
    // The sign is dropped and the result held between 0.35 and 1: -0.2 becomes 0.2 and is raised
    // to 0.35, -1.5 becomes 1.5 and is cut to 1.00. A score that is not a number gives 0.60.
    for (Case c : { Case { 0, "0.35" }, Case { -0.2, "0.35" }, Case { 0.9, "0.90" }, Case { -1.5, "1.00" },
             Case { std::numeric_limits<double>::quiet_NaN(), "0.60" } }) {
        test::CapturedLog log;
        EXPECT_EQ(MoodWeather::apply(ChatMood::happy, c.score, {}), 0);
        EXPECT_EQ(log.lines, (std::vector<std::string> { std::string("[voice] weather happy intensity ") + c.shown + " in 0 scene(s)" }));
    }
}

TEST(MoodWeather, FadesOnlyTheScenesThatFollowMoods)
{
    auto first = topDown(true);
    auto second = topDown(true);
    auto fixed = topDown(true, MoodReading { ChatMood::calm, 0.6 });
    auto notShown = topDown(false);
    auto other = std::make_shared<WallpaperScene>();
    test::CapturedLog log;
    // Two of the five count: `other` is a different kind of scene, `fixed` has its own reading,
    // and `notShown` never had didMove() called and so has no weather.
    EXPECT_EQ(MoodWeather::apply(ChatMood::angry, -0.8, { first, other, fixed, notShown, second }), 2);
    EXPECT_EQ(log.lines, (std::vector<std::string> { "[voice] weather angry intensity 0.80 in 2 scene(s)" }));
    for (const auto& scene : { first, second }) {
        EXPECT_EQ(scene->weather->mood(), ChatMood::angry);
        EXPECT_EQ(scene->weather->fade(), 0);
    }
    EXPECT_EQ(fixed->weather->mood(), ChatMood::calm);
    EXPECT_FALSE(notShown->weather);
}

}
