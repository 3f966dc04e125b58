#pragma once

#include "platform/display/Click.h"
#include "platform/display/MenuItem.h"
#include "platform/display/Screen.h"
#include "platform/stage/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dioravel {

class MainQueue;
class SyntheticPointer;
class TrayIcon;
class Window;

// The screens of the machine, their changes, the pointer and clicks on our windows, and the
// windows themselves. One per process; main thread only. Its windows must go before it does.
class Display {
public:
    virtual ~Display() = default;

    // The Wayland compositor named by WAYLAND_DISPLAY when it is set and offers the layer shell,
    // else the X server named by DISPLAY when it is set and answers, else headless screens from
    // HAVRELLE_SCREENS; HAVRELLE_DISPLAY_BACKEND=x11 or wayland forces one of the two. Null, after
    // a line saying why, for a compositor without the layer shell where X11 is no choice. Events
    // and frames run on `queue`, which must outlive the display.
    static std::unique_ptr<Display> open(MainQueue& queue);

    // Primary first, then the others from left to right.
    virtual std::vector<Screen> screens() const = 0;
    // Called on the main queue after the screen list changed (a monitor added, removed, moved,
    // resized, or its visible frame changed).
    virtual void onScreensChanged(std::function<void()> handler) = 0;

    // Called on the main queue when the window manager switches to another workspace; never on
    // a display without workspaces.
    virtual void onWorkspaceChanged(std::function<void()> handler) { (void)handler; }

    // The pointer in global points, y up; cheap enough to ask every frame.
    virtual Point pointerLocation() = 0;
    virtual void onClick(std::function<void(const Click&)> handler) = 0;
    virtual void onDrag(std::function<void(const PointerDrag&)> handler) = 0;

    // Whether a window of another program covers the point (global points, y up); never without
    // windows to ask about.
    virtual bool isOverWindow(Point) { return false; }
    // Whether the desktop has the focus: no other program's window is active.
    virtual bool desktopActive() { return true; }

    // The pointer as the program may move and press it; null where it cannot.
    virtual SyntheticPointer* syntheticPointer() { return nullptr; }

    // The monitor's own description (its EDID) as the screen's output reports it; empty where
    // there is none (a virtual or headless screen).
    virtual std::vector<std::uint8_t> edid(const Screen& screen) const
    {
        (void)screen;
        return {};
    }

    // A borderless desktop-level window covering `screen`, not yet shown, with its view.
    virtual std::unique_ptr<Window> makeWindow(const Screen& screen) = 0;

    // The program's icon in the desktop's system tray, whose menu `menu` builds each time it
    // opens; its actions run on the main queue. Null where there are no trays (headless screens).
    virtual std::unique_ptr<TrayIcon> makeTrayIcon(std::function<std::vector<MenuItem>()> menu);
};

}
