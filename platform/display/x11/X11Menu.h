#pragma once

#include "platform/display/MenuItem.h"
#include "platform/display/x11/PixelRect.h"
#include "platform/display/x11/XTypes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class X11Client;

// An open popup menu on an X server: the menu and each open submenu in a window of its own over
// everything, drawn by the stage only when it opens or the lit row changes. The pointer and the
// keyboard are grabbed while it is open, so every event reaches it and a click elsewhere or
// Escape closes it.
class X11Menu {
public:
    // What an event did: the menu is done, and the action of the chosen item, if any, is to run
    // once the menu is gone.
    struct Outcome {
        bool closed = false;
        std::function<void()> action;
    };

    // Opens beside `anchor` (root pixels), inside the monitor that holds the anchor's centre.
    // The events of the menu's windows must reach `owner` through the Xlib `context`, which
    // it uses for them. Art pixels are `zoom` device pixels.
    X11Menu(XConnection* display, int context, X11Client& owner, std::vector<MenuItem> items, const PixelRect& anchor,
        std::vector<PixelRect> monitors, int zoom);
    ~X11Menu();
    X11Menu(const X11Menu&) = delete;
    X11Menu& operator=(const X11Menu&) = delete;

    Outcome handle(const XEventData& event);

    // Where a menu of the size goes: under the anchor (over it where the monitor ends below),
    // or for a submenu to its right (its left where the monitor ends); always inside the monitor
    // as far as the size allows.
    static PixelRect place(const PixelRect& anchor, int width, int height, const PixelRect& monitor, bool beside);

    // The menu, then each open submenu.
    std::size_t levels() const { return m_levels.size(); }
    XResourceId window(std::size_t level) const;
    // Root pixels.
    PixelRect area(std::size_t level) const;
    PixelRect itemArea(std::size_t level, std::size_t index) const;
    const std::vector<MenuItem>& items(std::size_t level) const;

private:
    struct Level;
    void open(std::vector<MenuItem> items, const PixelRect& anchor, bool beside);
    // Closes every level from the count-th up.
    void keepLevels(std::size_t count);
    void draw(Level& level);
    // The deepest open level under the root pixel.
    std::optional<std::size_t> levelAt(int x, int y) const;
    void point(int x, int y);
    Outcome release(int x, int y);

    XConnection* m_display;
    int m_context;
    X11Client& m_owner;
    std::vector<PixelRect> m_monitors;
    int m_zoom;
    std::vector<std::unique_ptr<Level>> m_levels;
};

}
