#include "core/App/Scenes/SideViewScenes.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/Placeholders.h"
#include "platform/display/x11/X11Display.h"
#include "platform/image/Image.h"
#include "tests/core/App/Run/WallpaperFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"
#include "tests/support/X11Monitor.h"
#include "tests/support/X11Screenshot.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

// After the test framework, whose names Xlib's macros would change.
#include <X11/Xlib.h>

#include <cstdio>
#include <sys/wait.h>

// Inside the namespace, Window and Screen are ours; Xlib's are ::Window and ::Screen.
namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int monitorWidth = 448;
constexpr int monitorHeight = 256;

// A folder world drawn from the placeholder planes.
void writeWorld(const fs::path& folder)
{
    Image ground = Placeholders::groundPlane();
    GroundProfile profile(ground);
    ASSERT_TRUE(ImageIO::writePng(folder / "far.png", Placeholders::farHills()).ok());
    ASSERT_TRUE(ImageIO::writePng(folder / "ground.png", ground).ok());
    ASSERT_TRUE(ImageIO::writePng(folder / "front.png", Placeholders::foreground(profile.surfaces())).ok());
    writeFile(folder / "manifest.json",
        R"({"id": "fixture", "sky": ["#7ec8f0", "#d8f0ff"],
            "planes": {"far": "far.png", "ground": "ground.png", "front": "front.png"}})");
}

// The program's run on an X server of two monitors with a folder world, a fixed clock and a
// snapshot: what the first monitor shows when the snapshot is written is the snapshot.
TEST(WallpaperOnXvfb, TheSnapshotIsWhatTheScreenShows)
{
    if (!test::XvfbServer::available())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    test::XvfbServer server(2 * monitorWidth, monitorHeight);
    ASSERT_TRUE(server.running()) << server.failure();
    ::Display* observer = XOpenDisplay(server.name().c_str());
    ASSERT_NE(observer, nullptr);
    test::setMonitor(observer, "LEFT", 0, 0, monitorWidth, monitorHeight, false);
    test::setMonitor(observer, "RIGHT", monitorWidth, 0, monitorWidth, monitorHeight, true);

    test::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(writeWorld(folder / "world"));
    Defaults defaults(folder / "defaults.json");
    VirtualClock clock;
    MainQueue queue(clock);
    test::CapturedLog log;
    {
        auto opened = X11Display::open(queue, { server.name(), true });
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        std::unique_ptr<X11Display> display = std::move(*opened);
        LaunchOptions options;
        options.flags.startWorldFolder = (folder / "world").string();
        options.snapshot = folder / "shot.png";
        auto sideView = SideViewScenes::maker(
            SideViewScenes::settings(Mood::calm, 12.0, defaults, display.get()));
        AppDelegate app(*display, queue, defaults, options, {}, sideView);
        app.applicationDidFinishLaunching();
        ASSERT_EQ(app.windows().size(), 2u);
        EXPECT_TRUE(app.world()->generated);

        // Frames run on the virtual clock; the server answers between them.
        for (int step = 0; step < 100 && !app.exitStatus(); ++step) {
            queue.advance(1.0 / 30);
            XSync(display->connection(), False);
            display->dispatch();
        }
        ASSERT_EQ(app.exitStatus(), 0);
        EXPECT_GT(app.windows()[0]->skView().frameCount(), 30u);
        XSync(display->connection(), False);

        auto snapshot = ImageIO::read(folder / "shot.png");
        ASSERT_TRUE(snapshot.ok());
        ASSERT_EQ(snapshot->width, monitorWidth);
        ASSERT_EQ(snapshot->height, monitorHeight);
        EXPECT_TRUE(*snapshot == test::screenshot(observer, 0, 0, monitorWidth, monitorHeight));
    }
    XCloseDisplay(observer);
    EXPECT_EQ(log.lines.back(), "wrote " + (folder / "shot.png").string());
}

// The program itself: `dioravel-core --world <folder> --clock 12:00 --snapshot <png>` on a
// display, in a home of its own.
TEST(WallpaperOnXvfb, TheProgramWritesItsSnapshotAndEndsWithZero)
{
    fs::path program = fs::path(DIORAVEL_BINARY_DIR) / "bin" / "dioravel-core";
    if (!test::XvfbServer::available() || !fs::exists(program))
        GTEST_SKIP() << "needs Xvfb and a built dioravel-core";
    test::XvfbServer server(monitorWidth, monitorHeight);
    ASSERT_TRUE(server.running()) << server.failure();
    test::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(writeWorld(folder / "world"));
    fs::path shot = folder / "shot.png";
    std::string home = folder.path().string();
    // A program that never writes its snapshot must fail the test, not hang it.
    std::string command = "timeout 30 env -i PATH=/usr/bin:/bin HAVRELLE_LAUNCHED=1 HOME=" + home + " XDG_CONFIG_HOME=" + home
        + "/config DISPLAY=" + server.name() + " " + program.string() + " --world " + (folder / "world").string()
        + " --clock 12:00 --snapshot " + shot.string() + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, child))
        output += buffer;
    int status = pclose(child);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The avatar is the fox the repository ships, found above the program's folder.
    const std::string fox = (fs::path(DIORAVEL_SOURCE_DIR) / "avatars" / "fox-01").string();
    EXPECT_EQ(output, "Loaded world from " + (folder / "world").string() + "\nLoaded avatar \"fox-01\" from " + fox + " (80x64 cell)\nDioravel running.\nwrote " + shot.string() + "\n");
    auto image = ImageIO::read(shot);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->width, monitorWidth);
    EXPECT_EQ(image->height, monitorHeight);
}

}
}
