#include "core/App/Run/AppDelegate.h"
#include "core/App/Studio/StudioHost.h"
#include "core/App/Studio/StudioTray.h"
#include "platform/display/TrayIcon.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/display/x11/X11Display.h"
#include "platform/display/x11/X11Menu.h"
#include "platform/display/x11/X11Tray.h"
#include "platform/files/Defaults.h"
#include "platform/files/EnvFile.h"
#include "platform/image/Image.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/stage/Scene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrayerProcess.h"
#include "tests/support/X11Pointer.h"
#include "tests/support/X11Screenshot.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

// After the test framework, whose names Xlib's macros would change.
#include <X11/Xlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>

// Inside the namespace, Window and Screen are ours; Xlib's are ::Window and ::Screen.
namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int screenWidth = 400;
constexpr int screenHeight = 260;
// The sky of the icon's picture.
constexpr std::uint8_t skyBlue[3] = { 126, 200, 240 };

// The tray icon on an X server with trayer as the tray, with the wallpaper's studio host; the
// user clicks through the tray's menu as a mouse would.
class StudioTrayOnXvfb : public ::testing::Test, public StudioControl {
protected:
    void makeHost(AppDelegate& app, bool) override
    {
        StudioHost::Services studioServices;
        studioServices.keyFile = &keys;
        studioServices.selectionFile = folder / "selection.json";
        host = std::make_unique<StudioHost>(queue, defaults, app, folder / "root", std::nullopt, std::nullopt, studioServices);
        tray = std::make_unique<StudioTray>(*display, *host, app, StudioTray::Services {});
    }
    void showWorld(const WallpaperWorld& world) override { host->applyWorld(world); }

    void SetUp() override
    {
        if (!test::XvfbServer::available() || !test::TrayerProcess::available())
            GTEST_SKIP() << "the tray tests need Xvfb and trayer (scripts/setup installs them)";
        server = std::make_unique<test::XvfbServer>(screenWidth, screenHeight);
        ASSERT_TRUE(server->running()) << server->failure();
        observer = XOpenDisplay(server->name().c_str());
        ASSERT_NE(observer, nullptr);
        auto opened = X11Display::open(queue, { server->name(), true });
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        display = std::move(*opened);

        SceneRule::SideViewMaker sideView = [](const Screen&, Size size, const WorldPlanes&, const AvatarSet&, bool) {
            return ReadyScene { std::make_shared<Scene>(size), 0, {}, nullptr };
        };
        SceneRule::HalfWorldMaker halfWorld = [this](const Screen&, Size size, const AvatarSet&, const Theme& theme, bool) {
            shownThemes.push_back(theme.id());
            auto scene = std::make_shared<Scene>(size);
            scene->backgroundColor = theme.id() == "village" ? Color { 0.2, 0.6, 0.2, 1 } : Color { 0.7, 0.85, 0.95, 1 };
            return ReadyScene { scene, 0, {}, nullptr };
        };
        DelegateServices services;
        services.studio = this;
        delegate = std::make_unique<AppDelegate>(wallpaperDisplay, queue, defaults, LaunchOptions {}, services, sideView,
            halfWorld);
        delegate->applicationDidFinishLaunching();
        ASSERT_NE(tray->icon(), nullptr);
        trayer = std::make_unique<test::TrayerProcess>(server->name(), observer);
        ASSERT_TRUE(trayer->running()) << trayer->failure();
    }

    void TearDown() override
    {
        tray.reset();
        host.reset();
        delegate.reset();
        display.reset();
        trayer.reset();
        if (observer)
            XCloseDisplay(observer);
        WallpaperWindow::userPaused = false;
    }

    const X11Tray& icon() { return static_cast<const X11Tray&>(*tray->icon()); }

    // Turns the queue until `done` holds; events come through the connection's socket.
    bool runUntil(const std::function<bool()>& done, int maxTurns = 200)
    {
        for (int turn = 0; turn < maxTurns && !done(); ++turn) {
            XSync(observer, False);
            queue.runOnce(0.05);
        }
        return done();
    }

    // Docked, and its picture on screen where the tray put it: its sky shows.
    bool iconShown()
    {
        XWindowAttributes attributes {};
        if (!icon().docked() || !XGetWindowAttributes(observer, icon().iconWindow(), &attributes)
            || attributes.map_state != IsViewable)
            return false;
        int x = 0;
        int y = 0;
        ::Window child = None;
        XTranslateCoordinates(observer, icon().iconWindow(), DefaultRootWindow(observer), 0, 0, &x, &y, &child);
        // Until the tray has placed its panel, the icon may reach past the screen's edge.
        if (x < 0 || y < 0 || x + attributes.width > screenWidth || y + attributes.height > screenHeight)
            return false;
        Image shot = test::screenshot(observer, x, y, attributes.width, attributes.height);
        for (int i = 0; i < shot.width * shot.height; ++i) {
            const std::uint8_t* pixel = &shot.pixels[std::size_t(i) * 4];
            if (pixel[0] == skyBlue[0] && pixel[1] == skyBlue[1] && pixel[2] == skyBlue[2])
                return true;
        }
        return false;
    }

    void click(const PixelRect& area)
    {
        int x = area.x + area.width / 2;
        int y = area.y + area.height / 2;
        test::movePointer(observer, x, y);
        test::pressButton(observer, 1, true);
        test::pressButton(observer, 1, false);
    }

    void openMenu()
    {
        ASSERT_TRUE(runUntil([&] { return iconShown(); }));
        // The tray may still move its panel after the icon first shows, and a click then lands
        // where the icon was: click again where it is now, as a person would.
        constexpr int attempts = 4;
        constexpr int turnsPerAttempt = 60;
        for (int attempt = 0; attempt < attempts && !icon().menu(); ++attempt) {
            int x = 0;
            int y = 0;
            ::Window child = None;
            XTranslateCoordinates(observer, icon().iconWindow(), DefaultRootWindow(observer), 0, 0, &x, &y, &child);
            click({ x, y, 8, 8 });
            runUntil([&] { return icon().menu() != nullptr; }, turnsPerAttempt);
        }
        ASSERT_NE(icon().menu(), nullptr);
    }

    std::size_t indexOf(std::size_t level, std::string_view title)
    {
        const std::vector<MenuItem>& items = icon().menu()->items(level);
        auto found = std::ranges::find(items, title, &MenuItem::title);
        EXPECT_NE(found, items.end()) << title;
        return std::size_t(found - items.begin());
    }

    void saveShot(const std::string& name)
    {
        XSync(observer, False);
        queue.drain();
        fs::path shots = fs::path(DIORAVEL_BINARY_DIR) / "screenshots";
        fs::create_directories(shots);
        ASSERT_TRUE(ImageIO::writePng(shots / name, test::screenshot(observer, 0, 0, screenWidth, screenHeight)).ok());
    }

    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    EnvFile keys { folder / "root" / ".env" };
    VirtualClock clock;
    MainQueue queue { clock };
    test::CapturedLog log;
    std::unique_ptr<test::XvfbServer> server;
    ::Display* observer = nullptr;
    std::unique_ptr<test::TrayerProcess> trayer;
    std::unique_ptr<X11Display> display;
    // The wallpaper's windows are drawn off screen: with no window manager to keep them under the
    // tray, they would cover it.
    HeadlessDisplay wallpaperDisplay { queue, HeadlessScreens::parse("64x40@1,32x20@1").value() };
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<StudioHost> host;
    std::unique_ptr<StudioTray> tray;
    std::vector<std::string> shownThemes;
};

// "Pause" from the tray's menu pauses every wallpaper window; the menu then offers "Resume".
TEST_F(StudioTrayOnXvfb, PauseFromTheMenuPausesTheWallpaper)
{
    ASSERT_NO_FATAL_FAILURE(openMenu());
    ASSERT_NO_FATAL_FAILURE(saveShot("tray-studio-menu.png"));
    click(icon().menu()->itemArea(0, indexOf(0, "Pause")));
    ASSERT_TRUE(runUntil([&] { return WallpaperWindow::userPaused; }));
    for (const auto& window : delegate->windows())
        EXPECT_TRUE(window->skView().isPaused());
    EXPECT_EQ(icon().menu(), nullptr);

    ASSERT_NO_FATAL_FAILURE(openMenu());
    click(icon().menu()->itemArea(0, indexOf(0, "Resume")));
    ASSERT_TRUE(runUntil([&] { return !WallpaperWindow::userPaused; }));
}

// A world from the World submenu becomes the wallpaper: stored, and every window shows it.
TEST_F(StudioTrayOnXvfb, AWorldFromTheSubmenuSwitchesTheWallpaper)
{
    ASSERT_NO_FATAL_FAILURE(openMenu());
    click(icon().menu()->itemArea(0, indexOf(0, "World")));
    ASSERT_TRUE(runUntil([&] { return icon().menu() && icon().menu()->levels() == 2; }));
    ASSERT_NO_FATAL_FAILURE(saveShot("tray-world-menu.png"));
    const std::vector<MenuItem>& worlds = icon().menu()->items(1);
    EXPECT_TRUE(worlds[indexOf(1, "Village")].checked);
    shownThemes.clear();
    click(icon().menu()->itemArea(1, indexOf(1, "Arctic")));
    ASSERT_TRUE(runUntil([&] { return defaults.string(WallpaperWorld::worldKey) == "arctic"; }));
    EXPECT_EQ(shownThemes, std::vector<std::string>(delegate->windows().size(), "arctic"));
    EXPECT_EQ(icon().menu(), nullptr);
}

}
}
