#pragma once

struct wl_compositor;
struct wl_seat;
struct wl_shm;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

namespace dioravel {

// The compositor's interfaces the backend bound; null for those it does not offer.
struct WaylandGlobals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
    // Shared memory takes XBGR8888, pixels in the renderer's own byte order: frames then go
    // out as drawn, with no red and blue swapped.
    bool shmTakesRgbx = false;
};

}
