/*
 * Shows a view on the background layer of one output. orderFront gives the surface its layer role,
 * and the compositor's configure then allows buffers; from there beginFrame hands one out and
 * endFrame attaches, damages and commits it together with a request for a frame callback. Until
 * that callback arrives beginFrame returns nothing, which paces the drawing and reveals a covered
 * surface. dropRole undoes the role, and orderFront can make a new one unless the compositor
 * closed the surface.
 */
#include "platform/display/wayland/WaylandWindow.h"

#include "platform/base/Log.h"
#include "platform/runloop/MainQueue.h"

#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace dioravel {

namespace {

constexpr const char* layerNamespace = "dioravel-wallpaper";
// The fractional scale protocol counts in 120ths.
constexpr double fractionalScaleDenominator = 120;

std::uint64_t nextWaylandWindowNumber = 1;

}

// The globals are kept by reference and must outlive the window. The buffers take the view's pixel
// size here, and a configure does not change it.
WaylandWindow::WaylandWindow(const Screen& screen, wl_output* output, const WaylandGlobals& globals, MainQueue& queue,
    std::function<void(double)> preferredScale)
    : Window(screen, std::make_unique<View>(Size { screen.frame.width, screen.frame.height }, screen.backingScaleFactor, queue))
    , m_globals(globals)
    , m_output(output)
    , m_queue(queue)
    , m_preferredScale(std::move(preferredScale))
    , m_number(nextWaylandWindowNumber++)
    , m_surface(wl_compositor_create_surface(globals.compositor))
    , m_buffers(globals.shm, view().pixelWidth(), view().pixelHeight(),
          globals.shmTakesRgbx ? PixelOrder::rgba : PixelOrder::bgra)
{
    wl_surface_set_user_data(m_surface, this);
    // A viewport maps the buffer to any size in points, set in configure. Without one only a
    // whole-number scale is possible, so 1.5 is rounded to 2.
    if (globals.viewporter)
        m_viewport = wp_viewporter_get_viewport(globals.viewporter, m_surface);
    else
        wl_surface_set_buffer_scale(m_surface, std::max(1, int(std::lround(screen.backingScaleFactor))));
    if (globals.fractionalScale) {
        static const wp_fractional_scale_v1_listener listener = { .preferred_scale = scalePreferred };
        m_fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(globals.fractionalScale, m_surface);
        wp_fractional_scale_v1_add_listener(m_fractionalScale, &listener, this);
    }
    view().setSurface(this);
}

WaylandWindow::~WaylandWindow()
{
    // The view holds a plain pointer to this surface, so it is cleared before anything is torn
    // down. The role and the extension objects then go before the wl_surface they belong to.
    view().setSurface(nullptr);
    dropRole();
    if (m_fractionalScale)
        wp_fractional_scale_v1_destroy(m_fractionalScale);
    if (m_viewport)
        wp_viewport_destroy(m_viewport);
    wl_surface_destroy(m_surface);
}

void WaylandWindow::orderFront()
{
    // A second call while the role exists does nothing, and neither does one after the compositor
    // closed the surface.
    if (!m_layerSurface && !m_closed)
        makeRole();
}

void WaylandWindow::orderOut()
{
    dropRole();
    updateVisibility(false, isCovered());
}

void WaylandWindow::makeRole()
{
    static const zwlr_layer_surface_v1_listener listener = { .configure = configure, .closed = closed };
    m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(m_globals.layerShell, m_surface, m_output,
        ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, layerNamespace);
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &listener, this);
    zwlr_layer_surface_v1_set_anchor(m_layerSurface,
        ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
            | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // With -1 the surface is not moved aside for the space panels reserve, so it covers the whole
    // output.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // Zero leaves the size to the compositor, which the protocol allows only because opposite
    // edges are anchored.
    zwlr_layer_surface_v1_set_size(m_layerSurface, 0, 0);
    // The first commit carries no buffer; the compositor answers with a configure.
    wl_surface_commit(m_surface);
}

void WaylandWindow::dropRole()
{
    if (!m_layerSurface)
        return;
    zwlr_layer_surface_v1_destroy(m_layerSurface);
    m_layerSurface = nullptr;
    // beginFrame refuses from here until a new role has been configured.
    m_configured = false;
    // An unmapped surface is called back no more.
    if (m_frameCallback)
        wl_callback_destroy(m_frameCallback);
    // A callback left set would make beginFrame wait after the next orderFront.
    m_frameCallback = nullptr;
    // Committing no buffer leaves the surface empty, as it must be before it can take a layer role
    // again.
    wl_surface_attach(m_surface, nullptr, 0, 0);
    wl_surface_commit(m_surface);
}

void WaylandWindow::configure(void* data, zwlr_layer_surface_v1* layerSurface, std::uint32_t serial, std::uint32_t width,
    std::uint32_t height)
{
    auto* self = static_cast<WaylandWindow*>(data);
    // The acknowledgement has to come before the commit that answers this configure.
    zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
    // A zero means the size is ours to choose, so the window's frame is used, rounded because the
    // viewport takes whole points.
    Size points { width > 0 ? double(width) : std::round(self->frame().width),
        height > 0 ? double(height) : std::round(self->frame().height) };
    if (self->m_viewport)
        wp_viewport_set_destination(self->m_viewport, int(points.width), int(points.height));
    bool first = !self->m_configured;
    // A repeated configure of the same size commits nothing here; a change from 1920x1080 to
    // 1920x1050 does.
    bool resized = !first && points != self->m_configuredPoints;
    self->m_configured = true;
    self->m_configuredPoints = points;
    // The acknowledged size, and the buffer's place on it, take effect with a commit: one at once,
    // since a still scene or a frame that waits for its callback may commit nothing for long.
    if (resized)
        wl_surface_commit(self->m_surface);
    if (first) {
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", self->screen().backingScaleFactor);
        Log::topic("display", "showing on " + self->screen().name + ": " + std::to_string(self->view().pixelWidth()) + "x" + std::to_string(self->view().pixelHeight()) + " pixels at scale " + scale);
    }
    // The whole buffer once, since the compositor has nothing of ours to show yet.
    if (first && self->view().frameCount() > 0) {
        // This works only because m_configured was set above. A view that has drawn nothing yet is
        // left to send its first frame itself.
        if (auto pixels = self->beginFrame()) {
            PixelBox all { 0, 0, pixels->width, pixels->height };
            self->endFrame({ &all, 1 });
        }
    }
    self->updateVisibility(true, self->isCovered());
}

void WaylandWindow::closed(void* data, zwlr_layer_surface_v1*)
{
    auto* self = static_cast<WaylandWindow*>(data);
    Log::topic("display", "no longer showing on " + self->screen().name + ": the compositor closed its surface");
    // Stays set for good, so a later orderFront makes no new role.
    self->m_closed = true;
    self->dropRole();
    self->updateVisibility(false, self->isCovered());
}

void WaylandWindow::frameDone(void* data, wl_callback* callback, std::uint32_t)
{
    auto* self = static_cast<WaylandWindow*>(data);
    wl_callback_destroy(callback);
    self->m_frameCallback = nullptr;
    // A callback proves that the compositor is showing the surface again, which ends the covered
    // state.
    if (self->isCovered())
        self->updateVisibility(self->isShown(), false);
}

void WaylandWindow::scalePreferred(void* data, wp_fractional_scale_v1*, std::uint32_t scale)
{
    auto* self = static_cast<WaylandWindow*>(data);
    // A value of 180 is reported as 1.5.
    if (self->m_preferredScale)
        self->m_preferredScale(scale / fractionalScaleDenominator);
}

std::optional<DeviceBuffer> WaylandWindow::beginFrame()
{
    if (!m_configured)
        return std::nullopt;
    // One frame is in flight at a time. No timer watches it: for a frame sent at 10.0, a request
    // at 10.3 just gets nothing, while one at 10.5 also marks the surface covered.
    if (m_frameCallback) {
        // The compositor shows nothing of ours, so drawing would be for nothing.
        if (!isCovered() && m_queue.now() - m_frameSentAt >= coveredAfterSeconds)
            updateVisibility(isShown(), true);
        return std::nullopt;
    }
    return m_buffers.acquire();
}

void WaylandWindow::endFrame(std::span<const PixelBox> changed)
{
    static const wl_callback_listener listener = { .done = frameDone };
    wl_surface_attach(m_surface, m_buffers.submit(changed), 0, 0);
    for (const PixelBox& box : changed)
        wl_surface_damage_buffer(m_surface, box.left, box.top, box.width(), box.height());
    // The callback request is part of what the commit applies, so it must precede it.
    m_frameCallback = wl_surface_frame(m_surface);
    wl_callback_add_listener(m_frameCallback, &listener, this);
    m_frameSentAt = m_queue.now();
    wl_surface_commit(m_surface);
}

}
