#include "X11DesktopFixture.h"

#include "platform/display/TrayArt.h"
#include "platform/display/TrayIcon.h"
#include "platform/display/x11/X11Menu.h"
#include "platform/display/x11/X11Tray.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TrayerProcess.h"

#include <algorithm>
#include <filesystem>

namespace dioravel::test {
namespace {

constexpr int screenWidth = 480;
constexpr int screenHeight = 200;
constexpr std::string_view noTrayLine = "Tray: no system tray is running, so there is no tray icon; --studio opens the studio.";

MenuItem entry(std::string title, std::vector<std::string>& ran)
{
    MenuItem item;
    item.title = title;
    item.action = [&ran, title] { ran.push_back(title); };
    return item;
}

// The root pixels of a window of ours, as the user sees it.
PixelRect areaOf(::Display* observer, ::Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes(observer, window, &attributes);
    int x = 0;
    int y = 0;
    ::Window child = None;
    XTranslateCoordinates(observer, window, DefaultRootWindow(observer), 0, 0, &x, &y, &child);
    return { x, y, attributes.map_state == IsViewable ? attributes.width : 0,
        attributes.map_state == IsViewable ? attributes.height : 0 };
}

void saveShot(::Display* observer, const PixelRect& area, const std::string& name)
{
    std::filesystem::path folder = std::filesystem::path(DIORAVEL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(ImageIO::writePng(folder / name, screenshot(observer, area.x, area.y, area.width, area.height)).ok());
}

bool holds(const Image& image, std::array<std::uint8_t, 3> rgb)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            if (p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2])
                return true;
        }
    }
    return false;
}

class X11TrayTest : public X11Desktop {
protected:
    void SetUp() override
    {
        X11Desktop::SetUp();
        if (IsSkipped())
            return;
        if (!TrayerProcess::available())
            GTEST_SKIP() << "trayer is not installed (scripts/setup installs it)";
        ASSERT_NO_FATAL_FAILURE(start(screenWidth, screenHeight));
        ASSERT_NO_FATAL_FAILURE(open());
    }

    void TearDown() override
    {
        icon.reset();
        trayer.reset();
        X11Desktop::TearDown();
    }

    void startTray()
    {
        trayer = std::make_unique<TrayerProcess>(server->name(), observer);
        ASSERT_TRUE(trayer->running()) << trayer->failure();
    }

    X11Tray& tray() { return static_cast<X11Tray&>(*icon); }

    // Docked and shown by the tray.
    void waitForIcon()
    {
        // Placed by the tray inside the screen, which may take it a moment.
        ASSERT_TRUE(runQueueUntil([&] {
            PixelRect area = areaOf(observer, tray().iconWindow());
            return tray().docked() && !area.empty() && area.x >= 0 && area.y >= 0
                && area.x + area.width <= screenWidth && area.y + area.height <= screenHeight;
        }));
        settle();
    }

    void click(int x, int y)
    {
        movePointer(observer, x, y);
        pressButton(observer, 1, true);
        pressButton(observer, 1, false);
    }

    static std::pair<int, int> centre(const PixelRect& area) { return { area.x + area.width / 2, area.y + area.height / 2 }; }

    void openMenu()
    {
        // A menu closed just before let go of the pointer on the display's connection: the server
        // may serve this connection first, and a click there would still go to the closed menu.
        settle();
        auto [x, y] = centre(areaOf(observer, tray().iconWindow()));
        click(x, y);
        ASSERT_TRUE(runQueueUntil([&] { return tray().menu() != nullptr; }));
        settle();
    }

    std::vector<MenuItem> items()
    {
        MenuItem world;
        world.title = "World";
        world.submenu = [this] { return std::vector<MenuItem> { entry("Village", ran), entry("Arctic", ran) }; };
        MenuItem off = entry("Quit Other Wallpapers", ran);
        off.enabled = false;
        return { entry("Open Studio", ran), MenuItem::line(), world, off, entry("Quit", ran) };
    }

    std::unique_ptr<TrayerProcess> trayer;
    std::unique_ptr<TrayIcon> icon;
    std::vector<std::string> ran;
};

// The tray embeds the icon and shows its picture; a click opens the menu beside it, inside the
// screen; clicking an entry closes the menu and then runs the entry's action.
TEST_F(X11TrayTest, TheIconDocksAndItsMenuRunsTheChosenEntry)
{
    ASSERT_NO_FATAL_FAILURE(startTray());
    icon = display->makeTrayIcon([this] { return items(); });
    ASSERT_NE(icon, nullptr);
    ASSERT_NO_FATAL_FAILURE(waitForIcon());
    PixelRect iconArea = areaOf(observer, tray().iconWindow());
    EXPECT_GE(iconArea.width, TrayArt::side);
    EXPECT_TRUE(holds(screenshot(observer, iconArea.x, iconArea.y, iconArea.width, iconArea.height), { 126, 200, 240 }));
    ASSERT_NO_FATAL_FAILURE(saveShot(observer, { screenWidth - 64, 0, 64, 28 }, "tray-icon.png"));

    ASSERT_NO_FATAL_FAILURE(openMenu());
    const X11Menu& menu = *tray().menu();
    PixelRect area = menu.area(0);
    EXPECT_EQ(area, areaOf(observer, menu.window(0)));
    EXPECT_GE(area.x, 0);
    EXPECT_LE(area.x + area.width, screenWidth);
    EXPECT_GE(area.y, iconArea.y + iconArea.height);
    ASSERT_NO_FATAL_FAILURE(saveShot(observer, { 0, 0, screenWidth, screenHeight }, "tray-menu.png"));
    // The disabled entry does nothing and leaves the menu open.
    auto [offX, offY] = centre(menu.itemArea(0, 3));
    click(offX, offY);
    settle();
    ASSERT_NE(tray().menu(), nullptr);

    auto [x, y] = centre(tray().menu()->itemArea(0, 0));
    click(x, y);
    ASSERT_TRUE(runQueueUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(tray().menu(), nullptr);
    EXPECT_EQ(ran, std::vector<std::string> { "Open Studio" });
}

// Pointing at an entry with a submenu opens it beside its row, built as it opens; pointing at
// another row closes it again. A click outside every menu closes it without running anything.
TEST_F(X11TrayTest, SubmenusOpenBesideTheirRowAndAClickElsewhereCloses)
{
    ASSERT_NO_FATAL_FAILURE(startTray());
    icon = display->makeTrayIcon([this] { return items(); });
    ASSERT_NO_FATAL_FAILURE(waitForIcon());
    ASSERT_NO_FATAL_FAILURE(openMenu());
    auto [worldX, worldY] = centre(tray().menu()->itemArea(0, 2));
    movePointer(observer, worldX, worldY);
    ASSERT_TRUE(runQueueUntil([&] { return tray().menu()->levels() == 2; }));
    settle();
    ASSERT_NO_FATAL_FAILURE(saveShot(observer, { 0, 0, screenWidth, screenHeight }, "tray-submenu.png"));
    EXPECT_EQ(tray().menu()->items(1).size(), 2u);
    PixelRect row = tray().menu()->itemArea(0, 2);
    PixelRect sub = tray().menu()->area(1);
    EXPECT_TRUE(sub.x + sub.width <= row.x || sub.x >= row.x + row.width) << "beside the row";

    auto [openX, openY] = centre(tray().menu()->itemArea(0, 0));
    movePointer(observer, openX, openY);
    ASSERT_TRUE(runQueueUntil([&] { return tray().menu()->levels() == 1; }));
    movePointer(observer, worldX, worldY);
    ASSERT_TRUE(runQueueUntil([&] { return tray().menu()->levels() == 2; }));
    auto [arcticX, arcticY] = centre(tray().menu()->itemArea(1, 1));
    click(arcticX, arcticY);
    ASSERT_TRUE(runQueueUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, std::vector<std::string> { "Arctic" });

    ASSERT_NO_FATAL_FAILURE(openMenu());
    click(5, 190);
    ASSERT_TRUE(runQueueUntil([&] { return tray().menu() == nullptr; }));
    queue.drain();
    EXPECT_EQ(ran.size(), 1u);
}

// With no tray the program says so once and goes on; a tray that starts later takes the icon,
// and so does the next one after it ended.
TEST_F(X11TrayTest, WithoutATrayItSaysSoOnceAndDocksWhenOneStarts)
{
    CapturedLog log;
    icon = display->makeTrayIcon([this] { return items(); });
    ASSERT_NE(icon, nullptr);
    settle();
    EXPECT_FALSE(icon->docked());
    EXPECT_EQ(std::ranges::count(log.lines, noTrayLine), 1);

    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(waitForIcon());
    trayer->stop();
    ASSERT_TRUE(runQueueUntil([&] { return !icon->docked(); }));
    settle();
    EXPECT_TRUE(areaOf(observer, tray().iconWindow()).empty()) << "out of sight without a tray";
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_NO_FATAL_FAILURE(waitForIcon());
    EXPECT_EQ(std::ranges::count(log.lines, noTrayLine), 1);
}

// A menu opens under its anchor, over it where the monitor ends below; a submenu to the right
// of its row, to the left where the monitor ends; always inside the monitor.
TEST(X11MenuPlace, StaysBesideItsAnchorAndInsideTheMonitor)
{
    const PixelRect monitor { 100, 0, 400, 300 };
    struct Case {
        const char* what;
        PixelRect anchor;
        bool beside;
        PixelRect placed;
    };
    const Case cases[] = {
        { "under a top tray", { 300, 0, 24, 24 }, false, { 300, 24, 120, 80 } },
        { "over a bottom tray", { 300, 276, 24, 24 }, false, { 300, 196, 120, 80 } },
        { "kept from the right edge", { 470, 0, 24, 24 }, false, { 380, 24, 120, 80 } },
        { "submenu to the right", { 200, 50, 100, 20 }, true, { 300, 50, 120, 80 } },
        { "submenu to the left", { 350, 50, 100, 20 }, true, { 230, 50, 120, 80 } },
        { "submenu kept above the bottom", { 200, 280, 100, 20 }, true, { 300, 220, 120, 80 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(X11Menu::place(c.anchor, 120, 80, monitor, c.beside), c.placed) << c.what;
    EXPECT_EQ(X11Menu::place({ 120, 10, 10, 10 }, 600, 400, monitor, false), (PixelRect { 100, 0, 600, 400 }))
        << "larger than the monitor: from its top-left corner";
}

}
}
