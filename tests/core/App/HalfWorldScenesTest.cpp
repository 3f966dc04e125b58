/*
 * Checks how HalfWorldScenes joins the top-down scenes to the rest of the program. One test
 * installs the shared scene neighbours, builds a small generated world and follows its items from
 * prop placement into dressing. The other writes sky settings to a temporary defaults file, has
 * the maker build a scene for each case, and reads the sky back once the scene has been told it
 * moved.
 */
#include "core/App/HalfWorldScenes.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/SceneNeighbours.h"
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

// The program hands the scene its neighbours once; a generated world then stands furnished, and
// its set dressing keeps the placed props first and in order.
TEST(HalfWorldScenes, GeneratedWorldsGetTheirPropsAndDressingOnceInstalled)
{
    HalfWorldScenes::installNeighbours();
    const SceneNeighbours& neighbours = SceneNeighbours::shared();
    ASSERT_TRUE(neighbours.placeProps);
    ASSERT_TRUE(neighbours.dress);
    ASSERT_TRUE(neighbours.placeVillageProps);

    WorldSpec spec;
    spec.id = "wired";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 7;
    spec.treeCount = 12;
    spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::cottage, 6 } };
    // The map below is built from Theme::current, so the switch to the generated theme has to come
    // first.
    ThemeSwitch drawing(Theme { spec });
    const WorldMap map(Theme::current);
    std::vector<PlacedItem> placed = neighbours.placeProps(map);
    ASSERT_FALSE(placed.empty());

    std::vector<PlacedItem> dressed = neighbours.dress(placed, map);
    // Stops the test if dressing dropped items, because the loop indexes dressed up to
    // placed.size().
    ASSERT_GE(dressed.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(dressed[i].x, placed[i].x) << i;
        EXPECT_EQ(dressed[i].y, placed[i].y) << i;
        EXPECT_EQ(dressed[i].art.canvas, placed[i].art.canvas) << i;
    }
}

// The top-down scene's sky keeps the run's switch and clock: none when "havrelle.skyEnabled" is
// false; the --clock hour; 13:00 when it does not follow the clock and nothing pins it.
TEST(HalfWorldScenes, TheSkyTakesTheSwitchAndTheClockOfTheRun)
{
    struct Case {
        const char* what;
        nlohmann::json enabled, follows;
        std::optional<std::string> clock;
        bool sky;
        // Hours as a fraction of the day: "06:30" gives 6 + 30/60 = 6.5. Where no sky is expected
        // the value is not compared.
        double hour;
    };
    const Case cases[] = {
        { "switched off", false, true, "23:00", false, 0 },
        { "a night clock", true, true, "23:00", true, 23 },
        { "a word for the switch", "no", true, "06:30", true, 6.5 },
        { "a still sky", true, false, std::nullopt, true, 13 },
        { "a clock beats the still sky", true, false, "23:00", true, 23 },
    };
    // The expected hours have to come from the cases alone, so both variables are overridden for
    // the whole test.
    test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", nullptr);
    test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", nullptr);
    test::TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    const Screen screen { { 0, 0, 320, 200 }, { 0, 0, 320, 200 }, 1, "test" };
    for (const Case& c : cases) {
        defaults.setValue(SkyDefaults::enabledKey, c.enabled);
        defaults.setValue(SkyDefaults::followsClockKey, c.follows);
        // The maker is called anew for each case, after that case's settings are stored, so no
        // scene is built from the previous row's values.
        WallpaperScene made = HalfWorldScenes::maker(defaults, c.clock)(screen, { 320, 200 }, AvatarSet {}, Theme::arctic(), false);
        auto& scene = dynamic_cast<HalfWorldScene&>(*made.scene);
        scene.didMove();
        // A mismatch ends the test here; past this point a non-null sky is one the case expects.
        ASSERT_EQ(scene.sky != nullptr, c.sky) << c.what;
        if (scene.sky) {
            EXPECT_DOUBLE_EQ(scene.sky->hour(), c.hour) << c.what;
        }
    }
}

}
}
