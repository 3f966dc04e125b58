#pragma once

#include "platform/display/Click.h"
#include "platform/display/x11/ClickCounter.h"

#include <cstdint>
#include <functional>
#include <optional>

struct wl_cursor_theme;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct wl_compositor;

namespace dioravel {

// The seat's pointer over our surfaces: presses become clicks counted into double clicks, moves
// with the left button held become drags, and the cursor over them is the user's theme's arrow.
class WaylandPointer {
public:
    // Where a place on one of our surfaces lies in global points; nothing for a surface not ours.
    using Locate = std::function<std::optional<Point>(wl_surface*, double x, double y)>;
    // The whole number of buffer pixels per point the cursor is drawn at over one of our surfaces.
    using CursorScale = std::function<int(wl_surface*)>;

    WaylandPointer(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, Locate locate, CursorScale cursorScale);
    ~WaylandPointer();
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    // The last place the pointer was seen on our surfaces.
    Point location() const { return m_location; }
    void onClick(std::function<void(const Click&)> handler) { m_click = std::move(handler); }
    void onDrag(std::function<void(const PointerDrag&)> handler) { m_drag = std::move(handler); }

private:
    static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    static void enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, std::int32_t x, std::int32_t y);
    static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface*);
    static void motion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y);
    static void button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button, std::uint32_t state);
    void move(double x, double y);
    void showCursor(std::uint32_t serial);

    wl_seat* m_seat;
    wl_compositor* m_compositor;
    wl_shm* m_shm;
    Locate m_locate;
    CursorScale m_cursorScale;
    wl_pointer* m_pointer = nullptr;
    wl_cursor_theme* m_cursorTheme = nullptr;
    // The scale the theme was loaded at.
    int m_themeScale = 0;
    wl_surface* m_cursorSurface = nullptr;
    // The surface of ours under the pointer; null when it is elsewhere.
    wl_surface* m_over = nullptr;
    Point m_location;
    bool m_leftHeld = false;
    ClickCounter m_clicks;
    std::function<void(const Click&)> m_click;
    std::function<void(const PointerDrag&)> m_drag;
};

}
