#include "tests/platform/display/X11DesktopFixture.h"

#include <X11/extensions/Xcomposite.h>

// Inside the namespace, Window and Screen are ours; Xlib's are ::Window and ::Screen.
namespace dioravel {

using test::CountingScene;
using test::frameInterval;
using test::X11Desktop;
using test::XvfbServer;

namespace {

// A change to the desktop and whether our window shows after it.
struct Step {
    const char* what;
    std::function<void()> change;
    bool visible;
};

// The observer plays a window manager that keeps a stacking list. Its windows lie below ours in
// the server's own order, so the server sees ours uncovered and sends no FullyObscured, as
// under a compositing manager: only the list can tell that they cover ours.
class X11Stacking : public X11Desktop {
protected:
    ::Window coverBelow(int x, int y, int width, int height)
    {
        ::Window cover = XCreateSimpleWindow(observer, root, x, y, unsigned(width), unsigned(height), 0, 0, 0);
        XLowerWindow(observer, cover);
        XMapWindow(observer, cover);
        return cover;
    }

    // Bottom to top.
    void listStacking(std::vector<::Window> order)
    {
        XChangeProperty(observer, root, atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(order.data()), int(order.size()));
    }

    void setType(::Window window, const char* type)
    {
        Atom value = atom(type);
        XChangeProperty(observer, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&value), 1);
    }

    // The rule the application keeps, from its first look on: a window nobody can see draws
    // nothing.
    std::shared_ptr<CountingScene> animate(Window& wallpaper)
    {
        auto scene = std::make_shared<CountingScene>(Size { wallpaper.frame().width, wallpaper.frame().height });
        wallpaper.view().presentScene(scene);
        auto apply = [&wallpaper] { wallpaper.view().setPaused(!wallpaper.isVisible()); };
        apply();
        wallpaper.onOcclusionChanged(apply);
        return scene;
    }
};

}

TEST_F(X11Stacking, TheStackingListAlonePausesAndResumes)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    Window& wallpaper = *windows[0];
    auto scene = animate(wallpaper);
    ::Window ours = window(0).id();

    ::Window cover = coverBelow(0, 0, 320, 240);
    listStacking({ ours, cover });
    settle();
    EXPECT_FALSE(wallpaper.isVisible());
    queue.advance(1);
    EXPECT_EQ(scene->updates, 0);

    const Step steps[] = {
        { "shrunk, the window leaves a strip", [&] { XResizeWindow(observer, cover, 320, 200); }, true },
        { "maximized again", [&] { XResizeWindow(observer, cover, 320, 240); }, false },
        { "typed as a panel", [&] { setType(cover, "_NET_WM_WINDOW_TYPE_DOCK"); }, true },
        { "typed as a normal window", [&] { setType(cover, "_NET_WM_WINDOW_TYPE_NORMAL"); }, false },
        { "unmapped", [&] { XUnmapWindow(observer, cover); }, true },
        { "mapped", [&] { XMapWindow(observer, cover); }, false },
        { "sent below ours", [&] { listStacking({ cover, ours }); }, true },
    };
    int updates = 0;
    for (const Step& step : steps) {
        step.change();
        settle();
        EXPECT_EQ(wallpaper.isVisible(), step.visible) << step.what;
        // Uncovered, the very next frame draws.
        queue.advance(frameInterval);
        updates += step.visible ? 1 : 0;
        EXPECT_EQ(scene->updates, updates) << step.what;
    }
}

TEST_F(X11Stacking, MonitorsPauseApart)
{
    ASSERT_NO_FATAL_FAILURE(start(640, 240));
    test::setMonitor(observer, "LEFT", 0, 0, 320, 240, false);
    test::setMonitor(observer, "RIGHT", 320, 0, 320, 240, true);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    ASSERT_EQ(windows.size(), 2u);
    ::Window cover = coverBelow(0, 0, 320, 240);
    listStacking({ window(0).id(), window(1).id(), cover });
    settle();
    EXPECT_FALSE(windows[0]->isVisible());
    EXPECT_TRUE(windows[1]->isVisible());

    XMoveWindow(observer, cover, 320, 0);
    settle();
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_FALSE(windows[1]->isVisible());

    // Across the middle, it covers half of each.
    XMoveWindow(observer, cover, 160, 0);
    settle();
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(windows[1]->isVisible());
}

namespace {

// Ways the server shows none of its screens: it blanks them with its saver (as it also does when it
// powers the monitors down), or it is switched to another virtual terminal.
struct Hiding {
    const char* name;
    void (*hide)(::Display*);
    void (*show)(::Display*);
};

void setHasTerminal(::Display* display, long value)
{
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "XFree86_has_VT", False), XA_INTEGER, 32,
        PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
}

const Hiding hidings[] = {
    { "Blanked", [](::Display* display) { XForceScreenSaver(display, ScreenSaverActive); },
        [](::Display* display) { XForceScreenSaver(display, ScreenSaverReset); } },
    { "SwitchedAway", [](::Display* display) { setHasTerminal(display, 0); },
        [](::Display* display) { setHasTerminal(display, 1); } },
};

void PrintTo(const Hiding& hiding, std::ostream* out)
{
    *out << hiding.name;
}

class X11HiddenScreens : public X11Stacking, public testing::WithParamInterface<Hiding> { };

}

// Nothing shows, on any monitor, until the server shows its screens again, and then what covered
// a window still does.
TEST_P(X11HiddenScreens, PauseEveryWindowUntilTheyShowAgain)
{
    const Hiding& hiding = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(640, 240));
    test::setMonitor(observer, "LEFT", 0, 0, 320, 240, true);
    test::setMonitor(observer, "RIGHT", 320, 0, 320, 240, false);
    // Hidden before the program starts.
    hiding.hide(observer);
    XSync(observer, False);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    ASSERT_EQ(windows.size(), 2u);
    auto left = animate(*windows[0]);
    auto right = animate(*windows[1]);
    auto visible = [&] { return std::pair { windows[0]->isVisible(), windows[1]->isVisible() }; };
    EXPECT_EQ(visible(), std::pair(false, false));
    queue.advance(1);
    EXPECT_EQ(left->updates + right->updates, 0);

    hiding.show(observer);
    settle();
    EXPECT_EQ(visible(), std::pair(true, true));
    queue.advance(1);
    EXPECT_GT(left->updates, 0);
    EXPECT_GT(right->updates, 0);

    ::Window cover = coverBelow(0, 0, 320, 240);
    listStacking({ window(0).id(), window(1).id(), cover });
    hiding.hide(observer);
    settle();
    EXPECT_EQ(visible(), std::pair(false, false));
    int shown = right->updates;
    queue.advance(1);
    EXPECT_EQ(right->updates, shown);

    hiding.show(observer);
    settle();
    EXPECT_EQ(visible(), std::pair(false, true));
}

INSTANTIATE_TEST_SUITE_P(Ways, X11HiddenScreens, testing::ValuesIn(hidings),
    [](const testing::TestParamInfo<Hiding>& info) { return info.param.name; });

// Switched away, the server also wakes the monitors and resets its saver: the screens stay hidden
// until it is switched back.
TEST_F(X11Stacking, TheScreensShowOnlyOnceNoWayHidesThem)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    XForceScreenSaver(observer, ScreenSaverActive);
    setHasTerminal(observer, 0);
    settle();
    EXPECT_FALSE(windows[0]->isVisible());
    XForceScreenSaver(observer, ScreenSaverReset);
    settle();
    EXPECT_FALSE(windows[0]->isVisible());
    setHasTerminal(observer, 1);
    settle();
    EXPECT_TRUE(windows[0]->isVisible());
}

// A lock screen is an override-redirect window over everything, which no window manager lists;
// under a compositor (here the root's windows redirected as one does) the server says nothing of
// what it hides either.
TEST_F(X11Stacking, AnOverrideRedirectWindowAboveOursCoversIt)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    XCompositeRedirectSubwindows(observer, root, CompositeRedirectManual);
    auto overlay = [&] {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        return XCreateWindow(observer, root, 0, 0, 320, 240, 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect, &attributes);
    };
    // Locked before the program starts, under a window manager's list that holds another window.
    ::Window other = coverBelow(0, 0, 100, 100);
    listStacking({ other });
    ::Window lock = overlay();
    XMapWindow(observer, lock);
    XSync(observer, False);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    Window& wallpaper = *windows[0];
    auto scene = animate(wallpaper);
    EXPECT_FALSE(wallpaper.isVisible());
    queue.advance(1);
    EXPECT_EQ(scene->updates, 0);
    XDestroyWindow(observer, lock);
    settle();
    EXPECT_TRUE(wallpaper.isVisible());

    lock = overlay();
    const Step steps[] = {
        { "mapped over ours", [&] { XMapWindow(observer, lock); }, false },
        { "shrunk, it leaves a strip", [&] { XResizeWindow(observer, lock, 320, 200); }, true },
        { "grown again", [&] { XResizeWindow(observer, lock, 320, 240); }, false },
        { "unmapped", [&] { XUnmapWindow(observer, lock); }, true },
        { "mapped again", [&] { XMapWindow(observer, lock); }, false },
        { "lowered below ours", [&] { XLowerWindow(observer, lock); }, true },
        { "raised", [&] { XRaiseWindow(observer, lock); }, false },
        { "gone", [&] { XDestroyWindow(observer, lock); }, true },
    };
    for (const Step& step : steps) {
        step.change();
        settle();
        EXPECT_EQ(wallpaper.isVisible(), step.visible) << step.what;
    }
}

TEST_F(X11Stacking, ARaisedWallpaperGoesBackBelow)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    ::Window ours = window(0).id();
    ::Window other = XCreateSimpleWindow(observer, root, 0, 0, 100, 100, 0, 0, 0);
    XMapWindow(observer, other);
    auto bottom = [&] {
        ::Window ignored, *children = nullptr;
        unsigned count = 0;
        XQueryTree(observer, root, &ignored, &ignored, &children, &count);
        ::Window first = count > 0 ? children[0] : None;
        XFree(children);
        return first;
    };

    XRaiseWindow(observer, ours);
    settle();
    EXPECT_EQ(bottom(), ours);

    // Where a window manager runs, it keeps the desktop down; we leave the stacking to it.
    XChangeProperty(observer, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&other), 1);
    XRaiseWindow(observer, ours);
    settle();
    EXPECT_EQ(bottom(), other);
}

TEST_F(X11Stacking, WindowsOverAPointAndTheActiveWindowComeFromTheStacking)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    ::Window ours = window(0).id();
    ::Window cover = coverBelow(0, 0, 100, 100);
    listStacking({ ours, cover });
    settle();
    // Root pixel (50, 50) is the global point (50, 189): y up from the bottom row.
    const Point inside { 50, 189 };
    const Point beside { 200, 100 };
    EXPECT_TRUE(display->isOverWindow(inside));
    EXPECT_FALSE(display->isOverWindow(beside));
    EXPECT_FALSE(display->isOverWindow({ 100, 189 })); // the window's right edge is outside it

    struct Step {
        const char* what;
        std::function<void()> change;
        bool over;
    };
    const Step steps[] = {
        { "typed as a desktop window", [&] { setType(cover, "_NET_WM_WINDOW_TYPE_DESKTOP"); }, false },
        { "typed as a normal window", [&] { setType(cover, "_NET_WM_WINDOW_TYPE_NORMAL"); }, true },
        { "unmapped", [&] { XUnmapWindow(observer, cover); }, false },
        { "mapped", [&] { XMapWindow(observer, cover); }, true },
    };
    for (const Step& step : steps) {
        step.change();
        settle();
        EXPECT_EQ(display->isOverWindow(inside), step.over) << step.what;
    }

    auto activate = [&](::Window active) {
        XChangeProperty(observer, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&active), 1);
        XSync(observer, False);
    };
    EXPECT_TRUE(display->desktopActive()) << "no active window is known";
    activate(cover);
    EXPECT_FALSE(display->desktopActive());
    activate(ours);
    EXPECT_TRUE(display->desktopActive());
    activate(0);
    EXPECT_TRUE(display->desktopActive());
    setType(cover, "_NET_WM_WINDOW_TYPE_DESKTOP");
    activate(cover);
    EXPECT_TRUE(display->desktopActive());
}

}
