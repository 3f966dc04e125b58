/*
 * Exports a wallpaper to an image file without a display, reads the file back and compares its
 * size, some pixels, the returned status and the log. The fixture tests hand WallpaperRender::run
 * their own screens and scene rule, and vary the settings and the world folder to see which world
 * gets drawn. A further test goes through Export::renderWallpaper, where screens and settings come
 * from the environment. The last two look at SideViewScenes alone: which hour its clock is pinned
 * to, and at what scale its scene is made.
 */
#include "core/App/Tools/WallpaperRender.h"
#include "core/App/Run/RunFlags.h"
#include "core/App/Scenes/HalfWorldScenes.h"
#include "core/App/Scenes/SideViewScenes.h"
#include "core/App/Tools/Export.h"
#include "core/SideView/AvatarSource.h"
#include "core/SideView/WorldSource.h"
#include "platform/image/Image.h"
#include "tests/core/App/Run/WallpaperFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class WallpaperRenderWithRule : public WallpaperTest {
protected:
    // Built after the base class, whose `defaults` it takes. The scene holds one red column, which
    // gives the pixel checks something to find.
    SceneRule rule { defaults, plainScenes([](Scene& scene) { scene.addChild(column({ 1, 0, 0, 1 }, 0, 4, 10)); }) };
};

TEST_F(WallpaperRenderWithRule, WritesTheMainScreensWallpaperAtItsPixelSize)
{
    // Neither `new` nor `folder` exists yet, so the export has to create both on its way to the
    // file.
    fs::path output = folder / "new" / "folder" / "wall.png";
    // The first screen sets the size: 20x10 points at scale 2 make 40x20 pixels. The 8x8 screen
    // must not influence it.
    EXPECT_EQ(WallpaperRender::run(headlessScreens("20x10@2,8x8@1"), queue, rule, output, {}, {}), 0);
    auto image = ImageIO::read(output);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 20);
    EXPECT_EQ(image->pixel(0, 0)[0], 255);
    // Pixel 10 is point 5 at scale 2. It has its third channel full where pixel 0 has its first,
    // so the two samples tell the red column from what lies beside it.
    EXPECT_EQ(image->pixel(10, 0)[2], 255);
    EXPECT_EQ(log.lines.back(), "Exported side-view placeholder world 40x20 to " + output.string());
}

TEST_F(WallpaperRenderWithRule, ATopDownWorldIsShownWhenNoFolderWorldIsLoaded)
{
    defaults.setString("wallpaperWorld", "arctic");
    // The setting is stored before this rule is built. The third argument supplies the top-down
    // scenes that the fixture's own rule lacks.
    SceneRule topDown { defaults, plainScenes({}), HalfWorldScenes::maker(defaults, {}) };
    fs::path output = folder / "arctic.png";
    EXPECT_EQ(WallpaperRender::run(headlessScreens("20x10@2"), queue, topDown, output, {}, {}), 0);
    auto image = ImageIO::read(output);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(log.lines.back(), "Exported top-down world " + Theme::arctic().spec.name + " 40x20 to " + output.string());
}

// A world folder that does not load says "Using the placeholder world.", and that world is shown,
// not the top-down world the settings choose.
TEST_F(WallpaperRenderWithRule, ABadWorldFolderShowsThePlaceholderWorldItNames)
{
    defaults.setString("wallpaperWorld", "arctic");
    // Hides the fixture's rule. Its last argument is true, and the placeholder is drawn although
    // the settings still say arctic; the test above leaves that argument out and gets the arctic
    // world.
    SceneRule rule { defaults, plainScenes({}), HalfWorldScenes::maker(defaults, {}), true };
    fs::path output = folder / "bad.png";
    fs::path bad = folder / "no-such-world";
    EXPECT_EQ(WallpaperRender::run(headlessScreens("20x10@2"), queue, rule, output, bad, {}), 0);
    // The first and last lines are checked as two different messages, the load failure and the
    // export, so at least two must exist.
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines.front().starts_with("Could not load world from " + bad.string() + ": ")) << log.lines.front();
    EXPECT_TRUE(log.lines.front().ends_with(". Using the placeholder world.")) << log.lines.front();
    EXPECT_EQ(log.lines.back(), "Exported side-view placeholder world 40x20 to " + output.string());
}

TEST_F(WallpaperRenderWithRule, FailuresSaySoAndEndWithOne)
{
    // Storing a value makes defaults.json exist as a plain file, which the second case then uses
    // as if it were a folder.
    defaults.setBoolean("written", true);
    struct Case {
        const char* name;
        std::vector<Screen> screens;
        fs::path output;
        // Only the start of the line is compared, which leaves the reason after the colon in the
        // second case open.
        std::string line;
    } cases[] = {
        { "no screen", {}, folder / "wall.png", "No screen to size the export for." },
        { "a file for a folder", headlessScreens("20x10@1"), folder / "defaults.json" / "wall.png",
            "Could not write " + (folder / "defaults.json" / "wall.png").string() + ":" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WallpaperRender::run(c.screens, queue, rule, c.output, {}, {}), 1);
        EXPECT_TRUE(log.lines.back().starts_with(c.line)) << log.lines.back();
        EXPECT_FALSE(fs::exists(c.output));
    }
}

TEST(WallpaperRender, ExportRendersTheTopDownVillageOnThisMachinesMainScreen)
{
    test::TempFolder folder;
    test::ScopedEnv display("DISPLAY", std::nullopt);
    test::ScopedEnv screens("HAVRELLE_SCREENS", "448x256@2,100x100@1");
    // Points the settings at a file in the temporary folder, so those of the user running the
    // tests cannot change which world is drawn.
    test::ScopedEnv defaultsFile("HAVRELLE_DEFAULTS_FILE", (folder / "defaults.json").string());
    test::CapturedLog log;
    // The upper-case ending checks that the image format is recognised whatever the case of the
    // extension.
    fs::path output = folder / "wall.PNG";
    EXPECT_EQ(Export::renderWallpaper(output, RunFlags()), 0);
    auto image = ImageIO::read(output);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->width, 896);
    EXPECT_EQ(image->height, 512);
    EXPECT_EQ(log.lines, (Lines { "Exported top-down world Village 896x512 to " + output.string() }));
}

TEST(SideViewScenes, TheSkyHourPinsTheClockBeforeTheClockFlag)
{
    struct Case {
        std::optional<double> clockHour;
        std::optional<std::string> skyHour;
        double hour;
    } cases[] = {
        { 12.0, {}, 12.0 },
        { 19.5, "3", 3.0 },
        { {}, "7.5", 7.5 },
        { 19.5, "late", 19.5 },
        // Neither: the sky set not to follow the clock holds the still hour.
        { {}, " 7", 13.0 },
        { {}, {}, 13.0 },
    };
    test::TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    defaults.setBoolean("havrelle.skyFollowsClock", false);
    // Cleared so that an hour set in the surrounding environment cannot stand in for the hour each
    // case passes.
    test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", std::nullopt);
    test::CapturedLog log;
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so a case without a sky hour does not inherit the
        // previous one.
        test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", c.skyHour);
        WorldSceneSettings settings = SideViewScenes::settings(Mood::calm, c.clockHour, defaults, nullptr);
        ASSERT_NE(settings.clock, nullptr);
        EXPECT_DOUBLE_EQ(settings.clock->hourNow(), c.hour) << c.clockHour.value_or(-1) << " " << c.skyHour.value_or("-");
    }
    // The two sky hours that do not read are named, each once.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].starts_with("HAVRELLE_SKY_HOUR is \"late\"")) << log.lines[0];
    EXPECT_TRUE(log.lines[1].starts_with("HAVRELLE_SKY_HOUR is \" 7\"")) << log.lines[1];
}

TEST(SideViewScenes, MakesAWorldScenePresentedAtItsPixelScale)
{
    test::TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    auto make = SideViewScenes::maker(SideViewScenes::settings(Mood::calm, 12.0, defaults, nullptr));
    WorldPlanes world = WorldSource::placeholders();
    AvatarSet avatar = AvatarSource::placeholder();
    auto screens = headlessScreens("1440x900@2");
    ReadyScene made = make(screens[0], { 1440, 900 }, world, avatar, false);
    // The maker returns a general scene; the cast gives null for another kind, which the assertion
    // catches before the scale is read.
    auto* scene = dynamic_cast<WorldScene*>(made.scene.get());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(made.zoom, 4);
    EXPECT_EQ(scene->pixelScale(), 4);
}

}
}
