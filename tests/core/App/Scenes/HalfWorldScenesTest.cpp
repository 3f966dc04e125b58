/*
 * Builds a top-down scene through HalfWorldScenes::maker for each combination of stored settings
 * and clock hour, then checks whether it has a sky and at which hour. The settings go into a
 * temporary defaults file before the maker is called, and the sky is examined only after
 * didMove().
 */
#include "core/App/Scenes/HalfWorldScenes.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/World/AvatarSet.h"
#include "core/World/SkyDefaults.h"
#include "platform/display/Screen.h"
#include "platform/files/Defaults.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace dioravel::testing {
namespace {

// The top-down scene's sky keeps the run's switch and clock: none when "havrelle.skyEnabled" is
// false; the --clock hour; 13:00 when it does not follow the clock and nothing pins it.
TEST(HalfWorldScenes, TheSkyTakesTheSwitchAndTheClockOfTheRun)
{
    // The hour is compared only when a sky is expected, so the 0 in the switched-off case is a
    // filler.
    struct Case {
        const char* what;
        nlohmann::json enabled, follows;
        std::optional<double> clockHour;
        bool sky;
        double hour;
    };
    // A value that is not a boolean, such as "no", does not switch the sky off.
    const Case cases[] = {
        { "switched off", false, true, 23, false, 0 },
        { "a night clock", true, true, 23, true, 23 },
        { "a word for the switch", "no", true, 6.5, true, 6.5 },
        { "a still sky", true, false, std::nullopt, true, 13 },
        { "a clock beats the still sky", true, false, 23, true, 23 },
    };
    // Keeps hours set in the surrounding environment from deciding the result.
    test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", nullptr);
    test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", nullptr);
    test::TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    const Screen screen { { 0, 0, 320, 200 }, { 0, 0, 320, 200 }, 1, "test" };
    for (const Case& c : cases) {
        // Both keys are written for each case, since the defaults object is shared and would keep
        // the previous values.
        defaults.setValue(SkyDefaults::enabledKey, c.enabled);
        defaults.setValue(SkyDefaults::followsClockKey, c.follows);
        ReadyScene made = HalfWorldScenes::maker(defaults, {}, c.clockHour)(screen, { 320, 200 }, AvatarSet {}, Theme::arctic(), false);
        auto& scene = dynamic_cast<HalfWorldScene&>(*made.scene);
        // No view presents this scene, so the test makes the call itself.
        scene.didMove();
        ASSERT_EQ(scene.sky != nullptr, c.sky) << c.what;
        if (scene.sky) {
            EXPECT_DOUBLE_EQ(scene.sky->hour(), c.hour) << c.what;
        }
    }
}

}
}
