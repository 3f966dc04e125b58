#pragma once

#include "platform/display/x11/Occlusion.h"
#include "platform/display/x11/X11Atoms.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace dioravel {

// Learns from the stacking order whether other windows cover ours: a compositing manager
// redirects windows, and the server then reports no visibility for them. Reads the window
// manager's stacking list (and the override-redirect windows above ours, which it leaves out),
// else the root's children, and keeps that and what it read of each window until an event says
// it changed; so moving a window costs no request at all.
class StackingWatch {
public:
    StackingWatch(XConnection* display, const X11Atoms& atoms);
    StackingWatch(const StackingWatch&) = delete;
    StackingWatch& operator=(const StackingWatch&) = delete;

    // Calls `changed` each time the windows above `window` start or stop covering all of `area`
    // (root pixels). A window starts uncovered.
    void watch(XResourceId window, const PixelRect& area, std::function<void(bool covered)> changed);
    void unwatch(XResourceId window);

    // An event about the root or about another program's window.
    void handle(const XEventData& event);
    // Reads the stacking order again if an event since the last time may have changed it.
    void update();
    // While the server shows none of its screens (blanked, or switched to another virtual
    // terminal), every watched window counts as covered.
    void setBlanked(bool blanked);

    // Whether a window of another program covers the root pixel: one that is shown and draws,
    // not hidden and not a desktop window.
    bool coversPixel(int x, int y);
    // Whether the desktop has the focus: no active window, one of ours, or a desktop window.
    bool desktopActive();

    // Whether a window manager says it runs; asks the server.
    bool windowManagerRuns();

private:
    // A child of the root: a window manager's frame, or a client where none reparents.
    struct TopLevel {
        PixelRect area;
        bool mapped = false;
        bool drawn = true;
    };
    struct Client {
        XResourceId topLevel = 0;
        bool mapped = false;
        StackedWindow::Kind kind = StackedWindow::Kind::Normal;
        bool hidden = false;
        bool fullscreen = false;
    };
    struct Watched {
        XResourceId window;
        PixelRect area;
        std::function<void(bool)> changed;
        bool covered = false;
    };

    // The stacking order as it is now, bottom to top.
    std::vector<StackedWindow> read();
    void readOrder();
    // Read from the server the first time; false when the window is gone.
    bool learn(XResourceId client);
    bool learnTopLevel(XResourceId window);
    void readProperties(XResourceId window, Client& client);
    // Onto the window manager's stack, the mapped override-redirect windows above ours.
    void stackOverlays(std::vector<StackedWindow>& stack);
    std::vector<XResourceId> rootChildren();
    bool ours(XResourceId window) const;
    // The child of the root that holds the window, once read; 0 before.
    XResourceId topLevelOf(XResourceId window) const;
    void forget(XResourceId window);

    XConnection* m_display;
    X11Atoms m_atoms;
    XResourceId m_root;
    std::unordered_map<XResourceId, TopLevel> m_topLevels;
    std::unordered_map<XResourceId, Client> m_clients;
    std::vector<Watched> m_watched;
    // Mapped override-redirect children of the root (a lock screen, menus, tooltips): no window
    // manager lists them, and under a compositor the server says nothing of what they hide.
    struct Overlay {
        PixelRect area;
        bool drawn = true;
    };
    std::unordered_map<XResourceId, Overlay> m_overlays;
    // Whether those mapped before we looked have been read.
    bool m_overlaysRead = false;
    // Bottom to top: the window manager's clients, else the root's children.
    std::vector<XResourceId> m_order;
    bool m_blanked = false;
    bool m_orderListed = false;
    bool m_orderStale = true;
    bool m_stale = true;
};

}
