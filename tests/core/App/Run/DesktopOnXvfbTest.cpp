#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/OwnDesktop.h"
#include "core/App/Scenes/HalfWorldScenes.h"
#include "core/App/Scenes/SideViewScenes.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "platform/desktop/DesktopPositions.h"
#include "platform/desktop/QuotedPath.h"
#include "platform/display/x11/X11Display.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/DebugLogging.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"
#include "tests/support/X11Pointer.h"
#include "tests/support/X11Screenshot.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

// After the test framework, whose names Xlib's macros would change.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

// Inside the namespace, Window and Screen are ours; Xlib's are ::Window and ::Screen.
namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;
// The first grid slots in root pixels (y down): Docs, then notes.txt below it.
constexpr int docsX = 576;
constexpr int docsY = 48;
constexpr int notesY = 152;

// The village with the Desktop over it, on a private X server, on a virtual clock.
struct DesktopOnXvfb : ::testing::Test {
    test::TempFolder home;
    test::ScopedEnv homeVariable { "HOME", home.path().string() };
    test::ScopedEnv dataVariable { "XDG_DATA_HOME", (home / "data").string() };
    test::ScopedEnv pathVariable { "PATH", (home / "bin").string() + ":/usr/bin:/bin" };
    std::optional<test::XvfbServer> server;
    ::Display* observer = nullptr;
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    Defaults defaults { home / "defaults.json" };
    DesktopSortSettings settings { defaults };
    test::CapturedLog log;

    std::unique_ptr<X11Display> display;
    std::unique_ptr<OwnDesktop> desktop;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        if (!test::XvfbServer::available())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
        HalfWorlds::install();
        server.emplace(screenWidth, screenHeight);
        ASSERT_TRUE(server->running()) << server->failure();
        observer = XOpenDisplay(server->name().c_str());
        ASSERT_NE(observer, nullptr);
        fs::create_directories(home / "Desktop" / "Docs");
        writeFile(home / "Desktop" / "notes.txt", "notes");
        // Stands in for the user's opener: notes what it was asked to open. The note is
        // renamed into place so that the test never reads it half written.
        const std::string opened = (home / "opened").string();
        writeScript(home / "bin" / "xdg-open",
            "printf '%s' \"$1\" > " + opened + ".part && mv " + opened + ".part " + opened);
        // Auto sort would move the files under the test; the clicks' errands are allowed.
        settings.turnAutoSortOffThisRun();
        settings.setErrandsAllowed(true);
    }
    void TearDown() override
    {
        stop();
        if (observer)
            XCloseDisplay(observer);
    }
    void start()
    {
        auto opened = X11Display::open(queue, { server->name(), true });
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        display = std::move(*opened);
        desktop = std::make_unique<OwnDesktop>(*display, queue, pool, settings, DesktopFolder(home / "Desktop"));
        DelegateServices services;
        services.desktop = desktop.get();
        LaunchOptions options;
        auto sideView = SideViewScenes::maker(SideViewScenes::settings(Mood::calm, 12.0, defaults, display.get()));
        app = std::make_unique<AppDelegate>(*display, queue, defaults, options, std::move(services), sideView,
            HalfWorldScenes::maker(defaults, HalfWorlds::plugins(), 12.0));
        app->applicationDidFinishLaunching();
        run(10);
    }
    void stop()
    {
        app.reset();
        desktop.reset();
        display.reset();
    }
    // Frames on the virtual clock, the server answering between them.
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            XSync(observer, False);
            queue.advance(1.0 / 30);
            XSync(display->connection(), False);
            display->dispatch();
        }
    }
    void press(int x, int y)
    {
        test::movePointer(observer, x, y);
        test::pressButton(observer, 1, true);
        run(1);
    }
    void release()
    {
        test::pressButton(observer, 1, false);
        run(2);
    }
    // The server dates the presses and a double-click's must be under 0.4 s apart: drawing frames
    // between them, as press() and release() do, takes longer than that on a busy machine.
    void doubleClick(int x, int y)
    {
        test::movePointer(observer, x, y);
        for (bool down : { true, false, true, false })
            test::pressButton(observer, 1, down);
        run(3);
    }
    Image shot() { return test::screenshot(observer, 0, 0, screenWidth, screenHeight); }
    // The folder icon's opaque body, whatever the world shows around it.
    static bool folderAt(const Image& image, int x, int y)
    {
        const std::uint8_t* pixel = image.pixel(x, y + 6);
        return pixel[0] == 98 && pixel[1] == 170 && pixel[2] == 235;
    }
};

}

TEST_F(DesktopOnXvfb, IconsShowOverTheVillageAndTakeClicksDragsAndDoubleClicks)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Image first = shot();
    (void)ImageIO::writePng(home / "1-icons.png", first);
    EXPECT_TRUE(folderAt(first, docsX, docsY));

    // A click selects notes.txt: its label gets its highlight.
    press(docsX, notesY);
    release();
    EXPECT_EQ(desktop->desktop().selected(), "notes.txt");
    Image selected = shot();
    (void)ImageIO::writePng(home / "2-selected.png", selected);
    // Somewhere across the label's row, between the letters: the name's width is the font's.
    bool highlighted = false;
    for (int x = docsX - 45; x <= docsX + 45 && !highlighted; ++x) {
        const std::uint8_t* label = selected.pixel(x, notesY + 36 + 4);
        highlighted = label[2] > 150 && label[0] < 120;
    }
    EXPECT_TRUE(highlighted);

    // A drag carries Docs to the left; its place is kept.
    press(docsX, docsY);
    for (int step = 1; step <= 10; ++step) {
        test::movePointer(observer, docsX - 30 * step, docsY + 20 * step);
        run(1);
    }
    release();
    Image dragged = shot();
    (void)ImageIO::writePng(home / "3-dragged.png", dragged);
    EXPECT_FALSE(folderAt(dragged, docsX, docsY));
    EXPECT_TRUE(folderAt(dragged, docsX - 300, docsY + 200));
    EXPECT_EQ(DesktopPositions(home / "data" / "dioravel" / "desktop-positions.json").position("Docs"),
        (Point { docsX - 300, screenHeight - docsY - 200 }));

    // ... and after a restart Docs is still there.
    stop();
    ASSERT_NO_FATAL_FAILURE(start());
    Image restarted = shot();
    (void)ImageIO::writePng(home / "4-restarted.png", restarted);
    EXPECT_TRUE(folderAt(restarted, docsX - 300, docsY + 200));
    EXPECT_FALSE(folderAt(restarted, docsX, docsY));

    // A double-click opens notes.txt with the user's opener.
    doubleClick(docsX, notesY);
    for (int wait = 0; wait < 200 && !fs::exists(home / "opened"); ++wait)
        queue.runOnce(0.05);
    EXPECT_EQ(readFile(home / "opened"), (home / "Desktop" / "notes.txt").string());

    if (const char* keep = std::getenv("DIORAVEL_KEEP_SHOTS")) {
        for (const char* name : { "1-icons.png", "2-selected.png", "3-dragged.png", "4-restarted.png" })
            fs::copy_file(home / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    }
}

// The desktop's scaling goes to 200 %: the 640x400-pixel screen is 320x200 points, and the icons the
// grid put at x = 576 points come back onto it, each on a slot of its own, drawn at twice the size.
TEST_F(DesktopOnXvfb, AScaleChangeBringsTheIconsBackOntoTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(desktop->desktop().position("Docs"), (Point { docsX, screenHeight - docsY }));
    const std::string resources = "Xft.dpi:\t192\n";
    XChangeProperty(observer, DefaultRootWindow(observer), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
    for (int frame = 0; frame < 100 && display->screens().front().backingScaleFactor != 2; ++frame)
        run(1);
    ASSERT_EQ(display->screens().front().frame, (Rect { 0, 0, 320, 200 }));
    run(10);

    // The slots of the top row, right to left: (256, 152) and (160, 152) points.
    EXPECT_EQ(desktop->desktop().position("Docs"), (Point { 256, 152 }));
    EXPECT_EQ(desktop->desktop().position("notes.txt"), (Point { 160, 152 }));
    Image scaled = shot();
    (void)ImageIO::writePng(home / "8-scale-2.png", scaled);
    EXPECT_TRUE(folderAt(scaled, 512, 96));
    if (const char* keep = std::getenv("DIORAVEL_KEEP_SHOTS"))
        fs::copy_file(home / "8-scale-2.png", fs::path(keep) / "8-scale-2.png", fs::copy_options::overwrite_existing);
}

// Clicks sent through the server: the avatar carries notes.txt to an empty spot, then into Docs.
TEST_F(DesktopOnXvfb, AClickThenADoubleClickSendsTheAvatarWithTheFile)
{
    // The end of each errand is told in a debug run.
    test::DebugLogging debug;
    ASSERT_NO_FATAL_FAILURE(start());
    auto said = [&](const std::string& text) {
        return std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(said("Fishing on (lake): loose Desktop files get hooked and flung into Docs, Images, Music on the Desktop."));
    auto click = [&](int x, int y) {
        press(x, y);
        release();
    };
    // Runs frames until the errand is done, taking a picture on the way once the file has moved.
    auto errand = [&](const std::string& moved, const fs::path& picture) {
        bool taken = false;
        for (int frame = 0; frame < 3000 && !said("errand: done"); ++frame) {
            run(1);
            if (!taken && said(moved)) {
                run(20);
                (void)ImageIO::writePng(picture, shot());
                taken = true;
            }
        }
        EXPECT_TRUE(taken) << moved << "\n"
                           << ::testing::PrintToString(log.lines);
        EXPECT_TRUE(said("errand: done"));
        log.lines.clear();
    };

    // notes.txt, then a double-click on an empty spot: the icon goes there and stays there.
    const int spotX = 200;
    const int spotY = 300;
    click(docsX, notesY);
    doubleClick(spotX, spotY);
    errand("moved the icon of " + quotedPath(home / "Desktop" / "notes.txt") + " to (", home / "5-carrying-to-spot.png");
    auto kept = DesktopPositions(home / "data" / "dioravel" / "desktop-positions.json").position("notes.txt");
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->x, spotX, 1);
    EXPECT_NEAR(kept->y, screenHeight - spotY - 1, 1);

    // Then into Docs: the file moves, its icon goes, and the folder does not open. The click on
    // the icon is off the spot of the last double-click, which the server's clock (not ours)
    // would count as its third click.
    click(spotX + 10, spotY - 10);
    doubleClick(docsX, docsY);
    errand("desktop: moved " + quotedPath(home / "Desktop" / "notes.txt") + " to " + quotedPath(home / "Desktop" / "Docs" / "notes.txt"),
        home / "6-carrying-into-docs.png");
    EXPECT_TRUE(fs::exists(home / "Desktop" / "Docs" / "notes.txt"));
    EXPECT_FALSE(fs::exists(home / "Desktop" / "notes.txt"));
    EXPECT_FALSE(fs::exists(home / "opened"));
    run(30);
    Image after = shot();
    (void)ImageIO::writePng(home / "7-after.png", after);
    EXPECT_TRUE(folderAt(after, docsX, docsY));

    if (const char* keep = std::getenv("DIORAVEL_KEEP_SHOTS")) {
        for (const char* name : { "5-carrying-to-spot.png", "6-carrying-into-docs.png", "7-after.png" })
            fs::copy_file(home / name, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    }
}

}
