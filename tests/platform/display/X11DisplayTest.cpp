#include "tests/platform/display/X11DesktopFixture.h"

#include "platform/files/Defaults.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <X11/extensions/Xdamage.h>

#include <algorithm>

// Inside the namespace, Window and Screen are ours; Xlib's are ::Window and ::Screen.
namespace dioravel {

using test::CountingScene;
using test::frameInterval;
using test::X11Desktop;
using test::XvfbServer;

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

// A monitor's EDID is the "EDID" property of its output: Xvfb has none until one is set there; a
// property of another form is no EDID.
TEST_F(X11Desktop, AMonitorsEdidIsItsOutputsProperty)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<Screen> screens = display->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(display->edid(screens[0]).empty());

    XRRScreenResources* resources = XRRGetScreenResources(observer, root);
    ASSERT_NE(resources, nullptr);
    ASSERT_GT(resources->noutput, 0);
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    const std::vector<unsigned char> edid { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x10, 0xac, 0x42, 0x07 };
    XRRChangeOutputProperty(observer, output, atom("EDID"), XA_INTEGER, 8, PropModeReplace, edid.data(), int(edid.size()));
    XSync(observer, False);
    EXPECT_EQ(display->edid(screens[0]), std::vector<std::uint8_t>(edid.begin(), edid.end()));
    EXPECT_TRUE(display->edid(Screen { {}, {}, 1, "no such monitor" }).empty());

    const long words[] = { 1, 2 };
    XRRChangeOutputProperty(observer, output, atom("EDID"), XA_INTEGER, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(words), 2);
    XSync(observer, False);
    EXPECT_TRUE(display->edid(screens[0]).empty());
}

TEST_F(X11Desktop, AWorkspaceSwitchIsTold)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    int told = 0;
    display->onWorkspaceChanged([&] { ++told; });
    auto setCurrent = [&](const char* name, unsigned long value) {
        XChangeProperty(observer, root, XInternAtom(observer, name, False), XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&value), 1);
    };
    setCurrent("_NET_CURRENT_DESKTOP", 1);
    settle();
    EXPECT_EQ(told, 1);
    setCurrent("_NET_NUMBER_OF_DESKTOPS", 4);
    settle();
    EXPECT_EQ(told, 1);
    setCurrent("_NET_CURRENT_DESKTOP", 0);
    settle();
    EXPECT_EQ(told, 2);
}

// Sending what a frame asked for may read what the server sent meanwhile off the socket, where
// the socket watch no longer sees it: the loop handles it before it sleeps, not a wake later.
TEST_F(X11Desktop, AnEventReadWhileSendingIsHandledBeforeTheLoopSleeps)
{
    ASSERT_NO_FATAL_FAILURE(start(320, 240));
    ASSERT_NO_FATAL_FAILURE(open());
    settle();
    int told = 0;
    display->onWorkspaceChanged([&] { ++told; });
    unsigned long desktop = 1;
    XChangeProperty(observer, root, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&desktop), 1);
    XSync(observer, False);
    // A request left in Xlib's buffer, as a frame's put is.
    XNoOp(display->connection());
    queue.runOnce(0.05);
    EXPECT_EQ(told, 1);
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

// Changes far apart make frames of several boxes, then the far change stops and frames change
// one box again; the screen shows all of them, and a window cleared afterwards gets its whole
// picture back. What the DAMAGE extension tells a compositor of each frame is the boxes, not the
// window between them.
TEST_P(X11Presentation, ScatteredChangesReachTheScreen)
{
    bool useShm = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(160, 120));
    ASSERT_NO_FATAL_FAILURE(open(useShm));
    ASSERT_NO_FATAL_FAILURE(showWindows());
    int damageEvent = 0, damageError = 0;
    ASSERT_TRUE(XDamageQueryExtension(observer, &damageEvent, &damageError));
    XDamageCreate(observer, window(0).id(), XDamageReportRawRectangles);
    XSync(observer, False);
    // The pixels reported since the last call.
    auto damagedPixels = [&] {
        XSync(observer, False);
        long pixels = 0;
        while (XPending(observer)) {
            XEvent event;
            XNextEvent(observer, &event);
            if (event.type == damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                pixels += long(damage.area.width) * damage.area.height;
            }
        }
        return pixels;
    };
    constexpr int scattered = 5;
    auto makeScene = [] {
        auto scene = changingScene({ 160, 120 });
        auto far = std::make_shared<SpriteNode>(Color { 1, 0, 1, 1 }, Size { 3, 3 });
        far->setPosition({ 140, 100 });
        far->run(Action::moveBy(0, -scattered, scattered * frameInterval));
        scene->addChild(far);
        return scene;
    };
    constexpr int frames = scattered + 3;
    windows[0]->view().presentScene(makeScene());
    for (int frame = 0; frame < frames; ++frame) {
        queue.advance(frameInterval);
        settle();
        // After the first frame, a few small boxes a frame: one put of their bounds, which
        // reaches across most of the window, would be reported whole.
        long pixels = damagedPixels();
        if (frame > 0) {
            EXPECT_LE(pixels, 400) << "frame " << frame;
        }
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
    EXPECT_EQ(clicks, (std::vector<Click> { { { 30, 39 }, Click::Button::Left, 1 }, { { 30, 39 }, Click::Button::Left, 2 }, { { 30, 39 }, Click::Button::Right, 1 } }));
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

// Without Xft.dpi each monitor takes the scale of its own size: a dense panel with an EDID beside a
// monitor without one (the screen's 96 dpi). The setting then sets one scale for all, and
// HAVRELLE_SCALE wins over it.
TEST_F(X11Desktop, EachMonitorHasTheScaleOfItsOwnSizeUnlessTheUserSetsOne)
{
    ASSERT_NO_FATAL_FAILURE(start(960, 480));
    test::TempFolder home;
    Defaults settings(home / "defaults.json");
    test::ScopedEnv noOverride("HAVRELLE_SCALE", std::nullopt);
    XRRScreenResources* resources = XRRGetScreenResources(observer, root);
    ASSERT_NE(resources, nullptr);
    ASSERT_GT(resources->noutput, 0);
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    const std::vector<unsigned char> edid { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00 };
    XRRChangeOutputProperty(observer, output, atom("EDID"), XA_INTEGER, 8, PropModeReplace, edid.data(), int(edid.size()));
    // 640 pixels over 80 mm: 203 dpi.
    test::setMonitor(observer, "PANEL", 0, 0, 640, 480, true, 80);
    test::setMonitor(observer, "OFFICE", 640, 0, 320, 480, false);
    auto opened = X11Display::open(queue, { server->name(), true, &settings });
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    display = std::move(*opened);

    auto layout = [&] {
        std::vector<std::string> found;
        for (const Screen& screen : display->screens()) {
            const Rect& f = screen.frame;
            found.push_back(screen.name + " " + std::to_string(int(f.x)) + "," + std::to_string(int(f.y)) + " "
                + std::to_string(int(f.width)) + "x" + std::to_string(int(f.height)) + " @" + std::to_string(int(screen.backingScaleFactor)));
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(layout(), (std::vector<std::string> { "OFFICE 320,0 320x480 @1", "PANEL 0,0 320x240 @2" }));

    // The screens are read again when the desktop's resources change.
    settings.setNumber("havrelle.scale", 1);
    setResources("Xcursor.size:\t24\n");
    EXPECT_TRUE(runQueueUntil([&] { return layout().back() == "PANEL 0,0 640x480 @1"; }));
    EXPECT_EQ(layout(), (std::vector<std::string> { "OFFICE 640,0 320x480 @1", "PANEL 0,0 640x480 @1" }));

    test::ScopedEnv asked("HAVRELLE_SCALE", "2");
    setResources("Xcursor.size:\t32\n");
    EXPECT_TRUE(runQueueUntil([&] { return layout().back() == "PANEL 0,0 320x240 @2"; }));
    EXPECT_EQ(layout(), (std::vector<std::string> { "OFFICE 320,0 160x240 @2", "PANEL 0,0 320x240 @2" }));
}

// Xvfb told no size makes one up at 100 dpi and gives its monitor no EDID: a 2880 x 1800 screen is
// then drawn at 2, as a world covers it, and not at 1 with the icons a quarter of their size.
TEST_F(X11Desktop, AScreenOfUnknownSizeTakesItsScaleFromItsPixels)
{
    ASSERT_NO_FATAL_FAILURE(start(2880, 1800));
    test::TempFolder home;
    Defaults settings(home / "defaults.json");
    test::ScopedEnv noOverride("HAVRELLE_SCALE", std::nullopt);
    auto opened = X11Display::open(queue, { server->name(), true, &settings });
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    display = std::move(*opened);
    ASSERT_EQ(display->screens().size(), 1u);
    EXPECT_EQ(display->screens()[0].frame, (Rect { 0, 0, 1440, 900 }));
    EXPECT_EQ(display->screens()[0].backingScaleFactor, 2);
}
}

namespace dioravel {
namespace {

// Records what keys reach a scene.
class KeyScene final : public Scene {
public:
    KeyScene()
        : Scene({ 16, 16 })
    {
    }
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
    EXPECT_EQ(scene->events, (std::vector<std::string> { "down 123", "down 123 repeat", "flags 131072", "down 13", "up 123", "focus lost" }));
}

}
}
