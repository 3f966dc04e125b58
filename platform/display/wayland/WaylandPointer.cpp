/*
 * Follows the seat's pointer over our surfaces and turns its events into clicks, drags and a
 * cursor image. The seat's capabilities decide when a wl_pointer exists; enter and leave then keep
 * track of the surface under it, and motion and button events report places in global points found
 * through the locate callback. In enter, the surface must be stored first, since both move and
 * showCursor read it.
 */
#include "platform/display/wayland/WaylandPointer.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace dioravel {

namespace {

constexpr int defaultCursorSize = 24;

std::optional<Click::Button> waylandButton(std::uint32_t button)
{
    switch (button) {
    case BTN_LEFT:
        return Click::Button::Left;
    case BTN_MIDDLE:
        return Click::Button::Middle;
    case BTN_RIGHT:
        return Click::Button::Right;
    default:
        return std::nullopt;
    }
}

int cursorSize()
{
    const char* size = std::getenv("XCURSOR_SIZE");
    // Unset, non-numeric, zero and negative values all end at the default, as atoi gives 0 for
    // text without a number.
    int parsed = size ? std::atoi(size) : 0;
    return parsed > 0 ? parsed : defaultCursorSize;
}

}

WaylandPointer::WaylandPointer(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, Locate locate, CursorScale cursorScale)
    : m_seat(seat)
    , m_compositor(compositor)
    , m_shm(shm)
    , m_locate(std::move(locate))
    , m_cursorScale(std::move(cursorScale))
{
    static const wl_seat_listener listener = {
        .capabilities = capabilities,
        .name = [](void*, wl_seat*, const char*) {},
    };
    // The wl_pointer is not made here but when the seat reports its capabilities.
    wl_seat_add_listener(m_seat, &listener, this);
}

// The seat, compositor and shared memory are not destroyed here; they stay the caller's to
// release.
WaylandPointer::~WaylandPointer()
{
    if (m_cursorSurface)
        wl_surface_destroy(m_cursorSurface);
    if (m_cursorTheme)
        wl_cursor_theme_destroy(m_cursorTheme);
    if (m_pointer)
        wl_pointer_destroy(m_pointer);
}

void WaylandPointer::capabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    auto* self = static_cast<WaylandPointer*>(data);
    bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    // The event also comes when other devices change, so only a real change of the pointer
    // capability goes on; otherwise a second wl_pointer would replace the first.
    if (hasPointer == (self->m_pointer != nullptr))
        return;
    if (!hasPointer) {
        wl_pointer_destroy(self->m_pointer);
        self->m_pointer = nullptr;
        // A destroyed wl_pointer delivers no leave, so the surface is forgotten here.
        self->m_over = nullptr;
        return;
    }
    // Events of no interest still need a handler, because libwayland aborts on an empty listener
    // slot.
    static const wl_pointer_listener listener = {
        .enter = enter,
        .leave = leave,
        .motion = motion,
        .button = button,
        .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
        .frame = [](void*, wl_pointer*) {},
        .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
        .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    };
    self->m_pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->m_pointer, &listener, self);
}

void WaylandPointer::enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    auto* self = static_cast<WaylandPointer*>(data);
    self->m_over = surface;
    self->move(wl_fixed_to_double(x), wl_fixed_to_double(y));
    // Setting a cursor takes the serial of the enter event, and the image is undefined after each
    // enter until it is set.
    self->showCursor(serial);
}

void WaylandPointer::leave(void* data, wl_pointer*, std::uint32_t, wl_surface*)
{
    static_cast<WaylandPointer*>(data)->m_over = nullptr;
}

void WaylandPointer::motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    auto* self = static_cast<WaylandPointer*>(data);
    self->move(wl_fixed_to_double(x), wl_fixed_to_double(y));
    if (self->m_leftHeld && self->m_drag)
        self->m_drag({ PointerDrag::Phase::moved, self->m_location });
}

void WaylandPointer::move(double x, double y)
{
    // Over no surface, or one the locate callback does not know, the last location stays.
    if (auto point = m_over ? m_locate(m_over, x, y) : std::nullopt)
        m_location = *point;
}

void WaylandPointer::button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button, std::uint32_t state)
{
    auto* self = static_cast<WaylandPointer*>(data);
    auto which = waylandButton(button);
    if (!which || !self->m_over)
        return;
    bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (*which == Click::Button::Left)
        self->m_leftHeld = pressed;
    // A release reports only the end of a left-button drag, even if no motion came before it;
    // clicks are reported on the press.
    if (!pressed) {
        if (*which == Click::Button::Left && self->m_drag)
            self->m_drag({ PointerDrag::Phase::released, self->m_location });
        return;
    }
    // The counter's distances are in whole points here, as its pixels are on a screen of scale 1.
    int count = self->m_clicks.press(button, int(std::lround(self->m_location.x)), int(std::lround(self->m_location.y)), time);
    if (self->m_click)
        self->m_click({ self->m_location, *which, count });
}

// The theme's cursor at the size the user chose, in pixels of the output under the pointer.
void WaylandPointer::showCursor(std::uint32_t serial)
{
    // At least 1, since it multiplies the cursor size and divides the image size below.
    int scale = std::max(1, m_cursorScale(m_over));
    if (scale != m_themeScale && m_cursorTheme) {
        wl_cursor_theme_destroy(m_cursorTheme);
        m_cursorTheme = nullptr;
    }
    if (!m_cursorTheme) {
        // The theme is kept until the scale changes: size 24 at scale 2 loads 48 pixels. A null
        // name selects the library's default theme, and a failed load is tried again on the next
        // enter.
        m_cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursorSize() * scale, m_shm);
        m_themeScale = scale;
        if (!m_cursorTheme)
            return;
    }
    if (!m_cursorSurface)
        m_cursorSurface = wl_compositor_create_surface(m_compositor);
    wl_cursor* cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "left_ptr");
    if (!cursor)
        cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "default");
    if (!cursor || cursor->image_count == 0)
        return;
    // Only the first image is used, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the cursor theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer)
        return;
    // A theme without the larger size gives the nearest, which a buffer scale may not divide.
    int bufferScale = image->width % unsigned(scale) == 0 && image->height % unsigned(scale) == 0 ? scale : 1;
    // The hotspot is given in surface units: pixel 10 of a 48-pixel image at scale 2 becomes 5. A
    // 32-pixel image at scale 3 does not divide, so it goes out at buffer scale 1 with its hotspot
    // unchanged.
    wl_pointer_set_cursor(m_pointer, serial, m_cursorSurface, int(image->hotspot_x) / bufferScale,
        int(image->hotspot_y) / bufferScale);
    wl_surface_set_buffer_scale(m_cursorSurface, bufferScale);
    wl_surface_attach(m_cursorSurface, buffer, 0, 0);
    wl_surface_damage_buffer(m_cursorSurface, 0, 0, int(image->width), int(image->height));
    wl_surface_commit(m_cursorSurface);
}

}
