#pragma once

#include "platform/base/Result.h"
#include "platform/display/Display.h"
#include "platform/display/x11/ClickCounter.h"
#include "platform/display/x11/PixelRect.h"
#include "platform/display/x11/PointerWatch.h"
#include "platform/display/x11/ScreenLayout.h"
#include "platform/display/x11/ScreenSaverWatch.h"
#include "platform/display/x11/StackingWatch.h"
#include "platform/display/x11/VirtualTerminalWatch.h"
#include "platform/display/x11/X11Atoms.h"
#include "platform/display/x11/X11Pointer.h"
#include "platform/display/x11/XTypes.h"
#include "platform/runloop/SourceHandle.h"

#include <string>

namespace dioravel {

class X11Client;
class X11Window;
class Defaults;

// Screens, pointer, clicks and windows of an X server. The connection's socket is a source on the
// main queue; events are handled there.
class X11Display final : public Display {
public:
    struct Options {
        // The server to open; DISPLAY when empty.
        std::string name;
        // Off: frames go through XPutImage even where shared memory works.
        bool useShm = true;
        // Where the "havrelle.scale" setting is read; Defaults::shared() when null.
        const Defaults* settings = nullptr;
    };
    static Result<std::unique_ptr<X11Display>> open(MainQueue& queue, const Options& options);
    ~X11Display() override;

    std::vector<Screen> screens() const override { return m_layout.screens(); }
    void onScreensChanged(std::function<void()> handler) override { m_screensChanged = std::move(handler); }
    void onWorkspaceChanged(std::function<void()> handler) override { m_workspaceChanged = std::move(handler); }
    Point pointerLocation() override;
    void onClick(std::function<void(const Click&)> handler) override { m_click = std::move(handler); }
    void onDrag(std::function<void(const PointerDrag&)> handler) override { m_drag = std::move(handler); }
    bool isOverWindow(Point point) override;
    bool desktopActive() override;
    SyntheticPointer* syntheticPointer() override { return m_syntheticPointer.get(); }
    std::unique_ptr<Window> makeWindow(const Screen& screen) override;
    // The "EDID" property of the first output of the screen's monitor.
    std::vector<std::uint8_t> edid(const Screen& screen) const override;
    // One icon at a time; with a tray or without, where the connection works.
    std::unique_ptr<TrayIcon> makeTrayIcon(std::function<std::vector<MenuItem>()> menu) override;

    // Handles every event that has arrived. The queue calls it when the socket is readable.
    void dispatch();

    XConnection* connection() const { return m_display; }
    MainQueue& queue() const { return m_queue; }
    // Each monitor's root pixels, the primary first.
    std::vector<PixelRect> monitorAreas() const;

    // Windows of our own besides the wallpaper windows, and windows of others we watch, whose
    // events go to their client. The client registers them under this Xlib context.
    int clientContext() const { return m_clientContext; }
    void registerClient(XResourceId window, X11Client* client);
    void unregisterClient(XResourceId window);
    // The one client told of client messages to the root window (trays announce themselves
    // there); null for none.
    void listenToRoot(X11Client* client) { m_rootListener = client; }

private:
    X11Display(MainQueue& queue, XConnection* display, const Options& options);

    ScreenLayout readLayout() const;
    void handle(XEventData& event);
    // Tells the stacking watch whether the server hides its screens.
    void followHiding();
    void click(unsigned button, int rootX, int rootY, unsigned long time);

    MainQueue& m_queue;
    XConnection* m_display;
    bool m_useShm;
    const Defaults& m_settings;
    X11Atoms m_atoms;
    StackingWatch m_stacking;
    ScreenSaverWatch m_saver;
    VirtualTerminalWatch m_terminal;
    PointerWatch m_pointer;
    int m_randrEventBase = -1;
    bool m_hasMonitors = false;
    int m_shmCompletion = -1;
    // Xlib's context table that finds our window object from a window id.
    int m_windowContext;
    int m_clientContext;
    X11Client* m_rootListener = nullptr;
    ScreenLayout m_layout;
    bool m_layoutStale = false;
    SourceHandle m_connectionWatch;
    ClickCounter m_clicks;
    std::function<void()> m_screensChanged;
    std::function<void()> m_workspaceChanged;
    // _NET_CURRENT_DESKTOP on the root: the window manager's current workspace.
    unsigned long m_currentDesktop = 0;
    std::function<void(const Click&)> m_click;
    std::function<void(const PointerDrag&)> m_drag;
    std::unique_ptr<X11Pointer> m_syntheticPointer;
    SourceHandle m_beforeWait;
    // The next request's number when the loop last sent: any other has not been sent since.
    unsigned long m_sentUpTo = 0;
};

}
