#pragma once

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
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Inside the namespace, Window and Screen are ours; Xlib's are ::Window and ::Screen.
namespace dioravel::test {

inline constexpr double frameInterval = 1.0 / View::maxFramesPerSecond;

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
