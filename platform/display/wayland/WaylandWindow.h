#pragma once

#include "platform/display/Surface.h"
#include "platform/display/Window.h"
#include "platform/display/wayland/ShmBuffers.h"
#include "platform/display/wayland/WaylandGlobals.h"

#include <cstdint>
#include <functional>

struct wl_callback;
struct wl_output;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace dioravel {

class MainQueue;

// A surface on the background layer of one output, anchored to all its edges, under every
// window and panel, never focused. Frames go into shared-memory buffers, with only the changed
// boxes damaged, paced by the compositor's frame callbacks: a surface it stops calling back
// (covered by a fullscreen window, its output off) counts as covered, which pauses its view.
class WaylandWindow final : public Window, private Surface {
public:
    // How long a frame may wait for the compositor's callback before the surface counts as covered.
    static constexpr double coveredAfterSeconds = 0.5;

    // `preferredScale` is told the scale the compositor would have this surface drawn at, where
    // it says so.
    WaylandWindow(const Screen& screen, wl_output* output, const WaylandGlobals& globals, MainQueue& queue,
        std::function<void(double)> preferredScale);
    ~WaylandWindow() override;

    void orderFront() override;
    void orderOut() override;
    std::uint64_t number() const override { return m_number; }

private:
    std::optional<DeviceBuffer> beginFrame() override;
    void endFrame(std::span<const PixelBox> changed) override;

    static void configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    static void closed(void* data, zwlr_layer_surface_v1*);
    static void frameDone(void* data, wl_callback* callback, std::uint32_t);
    static void scalePreferred(void* data, wp_fractional_scale_v1*, std::uint32_t scale);
    void makeRole();
    void dropRole();

    const WaylandGlobals& m_globals;
    wl_output* m_output;
    MainQueue& m_queue;
    std::function<void(double)> m_preferredScale;
    std::uint64_t m_number;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wp_viewport* m_viewport = nullptr;
    wp_fractional_scale_v1* m_fractionalScale = nullptr;
    ShmBuffers m_buffers;
    // The compositor acknowledged the surface's role: buffers may be attached.
    bool m_configured = false;
    // The size in points the compositor last gave the surface.
    Size m_configuredPoints;
    // The output went away: nothing more is shown.
    bool m_closed = false;
    wl_callback* m_frameCallback = nullptr;
    // When the frame that waits for its callback was sent.
    double m_frameSentAt = 0;
};

}
