#include "TestScene.h"

#include "platform/display/View.h"
#include "platform/display/Window.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/display/headless/HeadlessWindow.h"
#include "platform/display/x11/X11Display.h"
#include "platform/display/x11/X11Window.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/X11Monitor.h"
#include "tests/support/X11Pointer.h"
#include "tests/support/X11Screenshot.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

// After the test framework, whose names Xlib's macros would change.
#include "platform/display/x11/FrameBuffer.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/Xrandr.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Inside the namespace, Window and Screen are ours; Xlib's are ::Window and ::Screen.
namespace dioravel {

using test::CountingScene;
using test::XvfbServer;

namespace {

constexpr double frameInterval = 1.0 / View::maxFramesPerSecond;

// Each test runs against its own Xvfb, seen through a second connection (the "observer") that
// plays the user, the window manager and the monitors.
class X11Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::available())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    }

    // Helpers that assert: call them through ASSERT_NO_FATAL_FAILURE.
    void start(int width, int height)
    {
        server = std::make_unique<XvfbServer>(width, height);
        ASSERT_TRUE(server->running()) << server->failure();
        observer = XOpenDisplay(server->name().c_str());
        ASSERT_NE(observer, nullptr);
        root = DefaultRootWindow(observer);
    }

    void open(bool useShm = true)
    {
        auto opened = X11Display::open(queue, { server->name(), useShm });
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        display = std::move(*opened);
    }

    void TearDown() override
    {
        windows.clear();
        display.reset();
        if (observer)
            XCloseDisplay(observer);
    }

    // Lets the server handle everything both connections asked for, then hands the display
    // every event that this caused. The second round collects what the display's own answers
    // caused, such as the completion of a frame repainted on exposure.
    void settle()
    {
        XSync(observer, False);
        for (int round = 0; round < 2; ++round) {
            XSync(display->connection(), False);
            display->dispatch();
        }
    }

    // Runs the queue until `done` holds, as the program does: events come through the
    // connection's socket. Waits only for the server, never for a fixed time.
    bool runQueueUntil(const std::function<bool()>& done)
    {
        XSync(observer, False);
        constexpr int maxTurns = 100;
        for (int turn = 0; turn < maxTurns && !done(); ++turn)
            queue.runOnce(0.1);
        return done();
    }

    X11Window& window(std::size_t index) { return static_cast<X11Window&>(*windows.at(index)); }

    void showWindows()
    {
        for (const Screen& screen : display->screens()) {
            windows.push_back(display->makeWindow(screen));
            ASSERT_NE(windows.back(), nullptr);
            windows.back()->orderFront();
        }
        settle();
    }

    std::vector<unsigned long> property(::Window window, const char* name, Atom type)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(observer, window, XInternAtom(observer, name, False), 0, 64, False, type, &actual, &format,
            &count, &remaining, &data);
        std::vector<unsigned long> values;
        // Format 32 arrives as longs, sign-extended.
        if (data && format == 32) {
            auto* longs = reinterpret_cast<unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(longs[i] & 0xFFFFFFFFul);
        }
        XFree(data);
        return values;
    }

    void setResources(std::string_view resources)
    {
        XChangeProperty(observer, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        XSync(observer, False);
    }

    Atom atom(const char* name) { return XInternAtom(observer, name, False); }

    // A scene whose mover goes a pixel a frame at least, so that every frame is put.
    static std::shared_ptr<CountingScene> changingScene(Size size)
    {
        auto scene = std::make_shared<CountingScene>(size);
        scene->mover->run(Action::repeatForever(Action::moveBy(1, 0, frameInterval)));
        return scene;
    }

    // One small screen drawn through shared memory, showing a changing scene.
    void showChangingScene()
    {
        ASSERT_NO_FATAL_FAILURE(start(64, 48));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(showWindows());
        ASSERT_TRUE(window(0).sharesMemory());
        windows[0]->view().presentScene(changingScene({ 64, 48 }));
    }

    // Turns the queue `frames` frames on while the observer holds a grab, which keeps what the
    // display sends at the server, so the queue cannot learn that it is done, however fast the
    // server is. The grab stays.
    void framesUnderGrab(int frames)
    {
        XGrabServer(observer);
        XSync(observer, False);
        for (int frame = 0; frame < frames; ++frame)
            queue.advance(frameInterval);
    }

    VirtualClock clock { 50 };
    MainQueue queue { clock };
    std::unique_ptr<XvfbServer> server;
    ::Display* observer = nullptr;
    ::Window root = 0;
    std::unique_ptr<X11Display> display;
    std::vector<std::unique_ptr<Window>> windows;
};

}

TEST_F(X11Desktop, OneDesktopWindowPerMonitor)
{
    ASSERT_NO_FATAL_FAILURE(start(640, 240));
    // Two monitors side by side: the one on the right takes over the output's own monitor.
    test::setMonitor(observer, "LEFT", 0, 0, 320, 240, false);
    test::setMonitor(observer, "RIGHT", 320, 0, 320, 240, true);
    ASSERT_NO_FATAL_FAILURE(open());
    std::vector<Screen> screens = display->screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].name, "LEFT");
    EXPECT_EQ(screens[0].frame, (Rect { 0, 0, 320, 240 }));
    EXPECT_EQ(screens[1].name, "RIGHT");
    EXPECT_EQ(screens[1].frame, (Rect { 320, 0, 320, 240 }));
    ASSERT_NO_FATAL_FAILURE(showWindows());

    const std::vector<unsigned long> expectedState { atom("_NET_WM_STATE_BELOW"), atom("_NET_WM_STATE_SKIP_TASKBAR"),
        atom("_NET_WM_STATE_SKIP_PAGER"), atom("_NET_WM_STATE_STICKY") };
    for (std::size_t i = 0; i < screens.size(); ++i) {
        ::Window id = window(i).id();
        EXPECT_EQ(property(id, "_NET_WM_WINDOW_TYPE", XA_ATOM),
            std::vector<unsigned long> { atom("_NET_WM_WINDOW_TYPE_DESKTOP") });
        EXPECT_EQ(property(id, "_NET_WM_DESKTOP", XA_CARDINAL), std::vector<unsigned long> { 0xFFFFFFFF });
        EXPECT_EQ(property(id, "_NET_WM_STATE", XA_ATOM), expectedState);
        // Motif hints: only the decorations field is set, and it is empty.
        std::vector<unsigned long> motif = property(id, "_MOTIF_WM_HINTS", atom("_MOTIF_WM_HINTS"));
        ASSERT_EQ(motif.size(), 5u);
        EXPECT_EQ(motif[0], 2u);
        EXPECT_EQ(motif[2], 0u);

        XWindowAttributes attributes;
        XGetWindowAttributes(observer, id, &attributes);
        EXPECT_EQ(attributes.map_state, IsViewable);
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(observer, id, root, 0, 0, &x, &y, &child);
        EXPECT_EQ(x, int(screens[i].frame.x));
        EXPECT_EQ(y, 0);
        EXPECT_EQ(attributes.width, 320);
        EXPECT_EQ(attributes.height, 240);
        EXPECT_TRUE(windows[i]->isVisible());
    }

    // A window mapped later lies above ours.
    ::Window other = XCreateSimpleWindow(observer, root, 10, 10, 50, 50, 0, 0, 0);
    XMapWindow(observer, other);
    XSync(observer, False);
    ::Window ignored, *children = nullptr;
    unsigned count = 0;
    XQueryTree(observer, root, &ignored, &ignored, &children, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(children[2], other);
    XFree(children);
}

// Through shared memory and through XPutImage.
class X11Presentation : public X11Desktop, public ::testing::WithParamInterface<bool> { };

TEST_P(X11Presentation, ScreenShowsWhatTheHeadlessRenderShows)
{
    bool useShm = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    // A desktop set to 192 dpi: two pixels a point.
    setResources("Xft.dpi:\t192\n");
    ASSERT_NO_FATAL_FAILURE(open(useShm));
    ASSERT_EQ(display->screens().size(), 1u);
    Screen screen = display->screens().front();
    EXPECT_EQ(screen.frame, (Rect { 0, 0, 160, 120 }));
    EXPECT_EQ(screen.backingScaleFactor, 2);
    ASSERT_NO_FATAL_FAILURE(showWindows());
    EXPECT_EQ(window(0).sharesMemory(), useShm);

    auto scene = std::make_shared<CountingScene>(Size { 160, 120 });
    windows[0]->view().presentScene(scene);
    queue.advance(frameInterval);
    settle();
    // A second frame shows that the server released the first.
    queue.advance(frameInterval);
    settle();
    EXPECT_EQ(windows[0]->view().frameCount(), 2u);

    HeadlessDisplay headless(queue, *HeadlessScreens::parse("160x120@2"));
    auto offscreen = headless.makeWindow(headless.screens().front());
    auto twin = std::make_shared<CountingScene>(Size { 160, 120 });
    twin->step(50 + frameInterval);
    twin->step(50 + 2 * frameInterval);
    offscreen->view().presentScene(twin);
    auto expected = offscreen->view().render();
    ASSERT_TRUE(expected.ok());
    EXPECT_TRUE(test::screenshot(observer, 0, 0, 320, 240) == *expected);
}

// Changes far apart make a frame of several boxes; the screen shows all of them, and a window
// cleared afterwards gets its whole picture back.
TEST_P(X11Presentation, ScatteredChangesReachTheScreen)
{
    bool useShm = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(160, 120));
    ASSERT_NO_FATAL_FAILURE(open(useShm));
    ASSERT_NO_FATAL_FAILURE(showWindows());
    auto makeScene = [] {
        auto scene = changingScene({ 160, 120 });
        auto far = std::make_shared<SpriteNode>(Color { 1, 0, 1, 1 }, Size { 3, 3 });
        far->position = { 140, 100 };
        far->run(Action::repeatForever(Action::moveBy(0, -1, frameInterval)));
        scene->addChild(far);
        return scene;
    };
    constexpr int frames = 5;
    windows[0]->view().presentScene(makeScene());
    for (int frame = 0; frame < frames; ++frame) {
        queue.advance(frameInterval);
        settle();
    }
    ASSERT_EQ(windows[0]->view().frameCount(), std::uint64_t(frames));

    HeadlessDisplay headless(queue, *HeadlessScreens::parse("160x120"));
    auto offscreen = headless.makeWindow(headless.screens().front());
    auto twin = makeScene();
    for (int frame = 1; frame <= frames; ++frame)
        twin->step(50 + frame * frameInterval);
    offscreen->view().presentScene(twin);
    auto expected = offscreen->view().render();
    ASSERT_TRUE(expected.ok());
    EXPECT_TRUE(test::screenshot(observer, 0, 0, 160, 120) == *expected);

    windows[0]->view().setPaused(true);
    XClearArea(observer, window(0).id(), 0, 0, 0, 0, True);
    settle();
    EXPECT_TRUE(test::screenshot(observer, 0, 0, 160, 120) == *expected);
}

INSTANTIATE_TEST_SUITE_P(Presentation, X11Presentation, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "SharedMemory" : "PutImage"; });

TEST_F(X11Desktop, ExposedWhilePresentingRepaintsOnceTheServerIsDone)
{
    ASSERT_NO_FATAL_FAILURE(showChangingScene());
    View& view = windows[0]->view();
    // The last of these frames asks to be told when the server is done.
    framesUnderGrab(FrameBuffer::putsPerCompletion);
    ASSERT_EQ(view.frameCount(), std::uint64_t(FrameBuffer::putsPerCompletion));
    view.setPaused(true);
    auto shown = view.render();
    ASSERT_TRUE(shown.ok());
    XUngrabServer(observer);
    XSync(observer, False);
    // Now the frame is on the screen and its completion waits, unread, in Xlib's queue.
    XSync(display->connection(), False);

    // The window is exposed before the frame is known to be done; its contents are lost. A
    // paused view draws no new frame, so only the repaint can restore them.
    XEvent expose {};
    expose.xexpose = { Expose, 0, True, observer, window(0).id(), 0, 0, 64, 48, 0 };
    window(0).handle(expose);
    XClearArea(observer, window(0).id(), 0, 0, 0, 0, False);
    XSync(observer, False);
    settle();
    EXPECT_TRUE(test::screenshot(observer, 0, 0, 64, 48) == *shown);
}

TEST_F(X11Desktop, FramesGoOnWhenARoundTripReadsTheirCompletion)
{
    ASSERT_NO_FATAL_FAILURE(start(64, 48));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    ASSERT_TRUE(window(0).sharesMemory());
    View& view = windows[0]->view();
    view.presentScene(std::make_shared<CountingScene>(Size { 64, 48 }));
    for (std::size_t frame = 1; frame <= 3; ++frame) {
        queue.advance(frameInterval);
        ASSERT_EQ(view.frameCount(), frame);
        // A round trip, like the scene's pointer poll, takes the frame's completion off the
        // socket into Xlib's own queue, where no socket watch sees it.
        XSync(display->connection(), False);
        display->pointerLocation();
    }
}

// A frame does not wait for the server to have read the last one, which would wake the program
// twice a frame; it runs ahead of a server that does not answer only so far.
TEST_F(X11Desktop, FramesRunAheadOfAStalledServerOnlySoFar)
{
    ASSERT_NO_FATAL_FAILURE(showChangingScene());
    View& view = windows[0]->view();
    framesUnderGrab(2 * FrameBuffer::putsPerCompletion);
    EXPECT_EQ(view.frameCount(), std::uint64_t(FrameBuffer::putsPerCompletion));

    XUngrabServer(observer);
    XSync(observer, False);
    XSync(display->connection(), False);
    queue.advance(frameInterval);
    EXPECT_EQ(view.frameCount(), std::uint64_t(FrameBuffer::putsPerCompletion) + 1);
}

TEST_F(X11Desktop, OcclusionPausesTheView)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    Window& wallpaper = *windows[0];
    auto scene = std::make_shared<CountingScene>(Size { 320, 240 });
    wallpaper.view().presentScene(scene);
    // The rule the application keeps: a window nobody can see draws nothing.
    wallpaper.onOcclusionChanged([&] { wallpaper.view().setPaused(!wallpaper.isVisible()); });
    queue.advance(frameInterval);
    EXPECT_EQ(scene->updates, 1);

    ::Window cover = XCreateSimpleWindow(observer, root, 0, 0, 320, 240, 0, 0, 0);
    XMapWindow(observer, cover);
    EXPECT_TRUE(runQueueUntil([&] { return !wallpaper.isVisible(); }));
    EXPECT_TRUE(wallpaper.view().isPaused());
    queue.advance(1);
    EXPECT_EQ(scene->updates, 1);

    XResizeWindow(observer, cover, 100, 100);
    settle();
    EXPECT_TRUE(wallpaper.isVisible());
    queue.advance(frameInterval);
    EXPECT_EQ(scene->updates, 2);

    XUnmapWindow(observer, cover);
    wallpaper.orderOut();
    settle();
    EXPECT_FALSE(wallpaper.isVisible());
    EXPECT_TRUE(wallpaper.view().isPaused());
    wallpaper.orderFront();
    settle();
    EXPECT_TRUE(wallpaper.isVisible());
    EXPECT_FALSE(wallpaper.view().isPaused());
}

TEST_F(X11Desktop, ScreenChangesReachTheCallback)
{
    ASSERT_NO_FATAL_FAILURE(start(640, 480));
    ASSERT_NO_FATAL_FAILURE(open());
    int changes = 0;
    display->onScreensChanged([&] { ++changes; });
    ASSERT_EQ(display->screens().size(), 1u);
    EXPECT_EQ(display->screens()[0].frame, (Rect { 0, 0, 640, 480 }));

    // A panel along the top shrinks the visible frame.
    long workArea[4] { 0, 30, 640, 450 };
    XChangeProperty(observer, root, atom("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(workArea), 4);
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(display->screens()[0].visibleFrame, (Rect { 0, 0, 640, 450 }));

    // The desktop's scaling goes to 200 %.
    setResources("Xft.dpi:\t192\n");
    settle();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(display->screens()[0].frame, (Rect { 0, 0, 320, 240 }));
    EXPECT_EQ(display->screens()[0].backingScaleFactor, 2);
    setResources("Xft.dpi:\t96\n");
    settle();
    EXPECT_EQ(changes, 3);

    // The monitor is switched off and the screen shrunk, as a resolution change does.
    XRRScreenResources* resources = XRRGetScreenResources(observer, root);
    XRRSetCrtcConfig(observer, resources, resources->crtcs[0], CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    XRRFreeScreenResources(resources);
    XRRSetScreenSize(observer, root, 400, 300, 100, 75);
    EXPECT_TRUE(runQueueUntil([&] { return changes == 4; }));
    ASSERT_EQ(display->screens().size(), 1u);
    EXPECT_EQ(display->screens()[0].frame, (Rect { 0, 0, 400, 300 }));
}

TEST_F(X11Desktop, PointerAndClicksInGlobalPoints)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    XWarpPointer(observer, None, root, 0, 0, 0, 0, 30, 200);
    settle();
    EXPECT_EQ(display->pointerLocation(), (Point { 30, 39 }));

    std::vector<Click> clicks;
    display->onClick([&](const Click& click) { clicks.push_back(click); });
    auto press = [&](unsigned button, Time time) {
        XEvent event {};
        event.xbutton = { ButtonPress, 0, True, observer, window(0).id(), root, None, time, 30, 200, 30, 200, 0, button,
            True };
        XSendEvent(observer, window(0).id(), False, ButtonPressMask, &event);
    };
    press(Button1, 1000);
    press(Button1, 1200);
    press(Button4, 1300);
    press(Button3, 5000);
    settle();
    EXPECT_EQ(clicks, (std::vector<Click> { { { 30, 39 }, Click::Button::Left, 1 }, { { 30, 39 }, Click::Button::Left, 2 },
                          { { 30, 39 }, Click::Button::Right, 1 } }));
}

// The scene looks at the pointer every frame: while it stays still that must cost no request,
// yet every move, even one that makes no raw motion, must be seen.
TEST_F(X11Desktop, ThePointerIsAskedForOnlyWhenItMayHaveMoved)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    test::movePointer(observer, 30, 200);
    settle();
    EXPECT_EQ(display->pointerLocation(), (Point { 30, 39 }));
    settle();
    unsigned long nextRequest = NextRequest(display->connection());
    EXPECT_EQ(display->pointerLocation(), (Point { 30, 39 }));
    EXPECT_EQ(NextRequest(display->connection()), nextRequest) << "a still pointer was asked for";

    for (int move = 0; move < 3; ++move) {
        test::movePointer(observer, 100 + move, 100);
        settle();
        EXPECT_EQ(display->pointerLocation(), (Point { 100.0 + move, 139 }));
    }

    XWarpPointer(observer, None, root, 0, 0, 0, 0, 50, 50);
    settle();
    clock.set(clock.now() + PointerWatch::maxAge);
    EXPECT_EQ(display->pointerLocation(), (Point { 50, 189 }));
}

}

namespace dioravel {

namespace {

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

    // The rule the application keeps: a window nobody can see draws nothing.
    std::shared_ptr<CountingScene> animate(Window& wallpaper)
    {
        auto scene = std::make_shared<CountingScene>(Size { wallpaper.frame().width, wallpaper.frame().height });
        wallpaper.view().presentScene(scene);
        wallpaper.onOcclusionChanged([&wallpaper] { wallpaper.view().setPaused(!wallpaper.isVisible()); });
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

    struct Step {
        const char* what;
        std::function<void()> change;
        bool visible;
    };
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

TEST_F(X11Desktop, MonitorsSplitLaterReachTheCallback)
{
    ASSERT_NO_FATAL_FAILURE(start(640, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    int changes = 0;
    display->onScreensChanged([&] { ++changes; });
    ASSERT_EQ(display->screens().size(), 1u);

    // No window manager rewrites the work area: only the server tells of the new monitors.
    test::setMonitor(observer, "LEFT", 0, 0, 320, 240, false);
    test::setMonitor(observer, "RIGHT", 320, 0, 320, 240, true);
    EXPECT_TRUE(runQueueUntil([&] { return display->screens().size() == 2; }));
    EXPECT_GE(changes, 1);
}

}

namespace dioravel {
namespace {

// Records what keys reach a scene.
class KeyScene final : public Scene {
public:
    KeyScene() : Scene({ 16, 16 }) { }
    void keyDown(const KeyEvent& event) override { events.push_back("down " + describe(event)); }
    void keyUp(const KeyEvent& event) override { events.push_back("up " + describe(event)); }
    void flagsChanged(const KeyEvent& event) override { events.push_back("flags " + std::to_string(event.modifierFlags)); }
    void focusLost() override { events.push_back("focus lost"); }

    static std::string describe(const KeyEvent& event)
    {
        return std::to_string(event.keyCode) + (event.isRepeat ? " repeat" : "");
    }

    std::vector<std::string> events;
};

TEST_F(X11Desktop, KeysReachTheSceneAsItsOwnCodes)
{
    ASSERT_NO_FATAL_FAILURE(start(160, 120));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(showWindows());
    auto scene = std::make_shared<KeyScene>();
    window(0).view().presentScene(scene);
    auto send = [&](int type, KeySym symbol, unsigned state) {
        XEvent event {};
        event.xkey = { type, 0, True, observer, window(0).id(), root, None, CurrentTime, 1, 1, 1, 1, state,
            XKeysymToKeycode(observer, symbol), True };
        XSendEvent(observer, window(0).id(), False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    };
    send(KeyPress, XK_Left, 0);
    send(KeyPress, XK_Left, 0);
    send(KeyPress, XK_Shift_L, 0);
    send(KeyPress, XK_w, ShiftMask);
    send(KeyRelease, XK_Left, ShiftMask);
    send(KeyPress, XK_F1, 0);
    XEvent focus {};
    focus.xfocus = { FocusOut, 0, True, observer, window(0).id(), NotifyNormal, NotifyNonlinear };
    XSendEvent(observer, window(0).id(), False, FocusChangeMask, &focus);
    settle();
    EXPECT_EQ(scene->events, (std::vector<std::string> { "down 123", "down 123 repeat", "flags 131072",
                                 "down 13", "up 123", "focus lost" }));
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
}
