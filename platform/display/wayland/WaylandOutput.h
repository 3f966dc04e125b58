#pragma once

#include "platform/display/wayland/OutputLayout.h"

#include <cstdint>
#include <functional>
#include <string>

struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace dioravel {

// One wl_output global and what it and its xdg-output say of it: name, logical place, mode and
// scale. Says when a complete description changed.
class WaylandOutput {
public:
    // `changed` runs after each complete description; `xdgOutputs` may be null.
    WaylandOutput(wl_output* output, std::uint32_t globalName, zxdg_output_manager_v1* xdgOutputs,
        std::function<void()> changed);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    wl_output* output() const { return m_output; }
    std::uint32_t globalName() const { return m_globalName; }
    const std::string& name() const { return m_name; }
    // Whether the compositor described it wholly at least once.
    bool described() const { return m_described; }
    // `fractional`: the scale may be fractional (buffers are then shown through a viewport),
    // else it is the output's whole-number scale.
    OutputPlace place(bool fractional) const;

private:
    static void geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
        std::int32_t, const char*, const char*, std::int32_t transform);
    static void mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t);
    static void done(void* data, wl_output*);
    static void scale(void* data, wl_output*, std::int32_t factor);
    static void name(void* data, wl_output*, const char* name);
    static void description(void*, wl_output*, const char*) { }
    static void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y);
    static void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height);
    static void xdgDone(void* data, zxdg_output_v1*);
    static void xdgName(void* data, zxdg_output_v1*, const char* name);
    static void xdgDescription(void*, zxdg_output_v1*, const char*) { }

    wl_output* m_output;
    std::uint32_t m_globalName;
    zxdg_output_v1* m_xdgOutput = nullptr;
    std::function<void()> m_changed;
    std::string m_name;
    int m_x = 0;
    int m_y = 0;
    int m_modeWidth = 0;
    int m_modeHeight = 0;
    // Turned a quarter or three: the mode's width runs down the logical space.
    bool m_sideways = false;
    int m_scale = 1;
    int m_logicalWidth = 0;
    int m_logicalHeight = 0;
    bool m_hasLogical = false;
    bool m_described = false;
};

}
