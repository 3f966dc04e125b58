/*
 * Collects what the compositor says of one output, through wl_output and, where offered,
 * xdg-output, and turns it into a place in the logical layout. The listeners store values as they
 * arrive; a done event marks the description complete and runs the changed callback, so place is
 * best read from then on. A logical size from xdg-output wins over one worked out from the mode
 * and the whole-number scale.
 */
#include "platform/display/wayland/WaylandOutput.h"

#include <wayland-client.h>
#include <xdg-output-unstable-v1-client-protocol.h>

namespace dioravel {

// The made-up name, such as "output-7" for global 7, stands until a name event replaces it; older
// compositors send none.
WaylandOutput::WaylandOutput(wl_output* output, std::uint32_t globalName, zxdg_output_manager_v1* xdgOutputs,
    std::function<void()> changed)
    : m_output(output)
    , m_globalName(globalName)
    , m_changed(std::move(changed))
    , m_name("output-" + std::to_string(globalName))
{
    static const wl_output_listener listener = {
        .geometry = geometry,
        .mode = mode,
        .done = done,
        .scale = scale,
        .name = name,
        .description = description,
    };
    wl_output_add_listener(m_output, &listener, this);
    if (xdgOutputs) {
        static const zxdg_output_v1_listener xdgListener = {
            .logical_position = logicalPosition,
            .logical_size = logicalSize,
            .done = xdgDone,
            .name = xdgName,
            .description = xdgDescription,
        };
        m_xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, m_output);
        zxdg_output_v1_add_listener(m_xdgOutput, &xdgListener, this);
    }
}

WaylandOutput::~WaylandOutput()
{
    if (m_xdgOutput)
        zxdg_output_v1_destroy(m_xdgOutput);
    // The release request exists only from a certain wl_output version on; an older binding can
    // merely drop its proxy.
    if (wl_output_get_version(m_output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(m_output);
    else
        wl_output_destroy(m_output);
}

// Without a logical size, a 3840x2160 mode turned sideways at scale 2 gives 1080x1920 points.
OutputPlace WaylandOutput::place(bool fractional) const
{
    int modeWidth = m_sideways ? m_modeHeight : m_modeWidth;
    int modeHeight = m_sideways ? m_modeWidth : m_modeHeight;
    int width = m_hasLogical ? m_logicalWidth : modeWidth / m_scale;
    int height = m_hasLogical ? m_logicalHeight : modeHeight / m_scale;
    double scale = m_scale;
    // Sizes not announced yet are zero; the whole-number scale then stays.
    if (fractional && width > 0 && height > 0 && modeWidth > 0 && modeHeight > 0)
        scale = pixelsPerPoint(modeWidth, modeHeight, width, height);
    return { m_name, m_x, m_y, width, height, scale };
}

void WaylandOutput::geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
    std::int32_t, const char*, const char*, std::int32_t transform)
{
    auto* self = static_cast<WaylandOutput*>(data);
    // Once xdg-output has given a logical size, a repeated geometry event must not overwrite its
    // position.
    if (!self->m_hasLogical) {
        self->m_x = x;
        self->m_y = y;
    }
    // The odd transforms are the quarter and three-quarter turns, flipped or not.
    self->m_sideways = transform % 2 == 1;
}

void WaylandOutput::mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    if (!(flags & WL_OUTPUT_MODE_CURRENT))
        return;
    auto* self = static_cast<WaylandOutput*>(data);
    self->m_modeWidth = width;
    self->m_modeHeight = height;
}

void WaylandOutput::done(void* data, wl_output*)
{
    auto* self = static_cast<WaylandOutput*>(data);
    self->m_described = true;
    self->m_changed();
}

void WaylandOutput::scale(void* data, wl_output*, std::int32_t factor)
{
    // Kept at 1 or more because place divides by it.
    static_cast<WaylandOutput*>(data)->m_scale = factor > 0 ? factor : 1;
}

void WaylandOutput::name(void* data, wl_output*, const char* name)
{
    static_cast<WaylandOutput*>(data)->m_name = name;
}

void WaylandOutput::logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
{
    auto* self = static_cast<WaylandOutput*>(data);
    self->m_x = x;
    self->m_y = y;
}

void WaylandOutput::logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
{
    auto* self = static_cast<WaylandOutput*>(data);
    self->m_logicalWidth = width;
    self->m_logicalHeight = height;
    self->m_hasLogical = true;
}

// Since version 3 the wl_output's done closes the description instead.
void WaylandOutput::xdgDone(void* data, zxdg_output_v1* output)
{
    // Passing null is fine, as done does not use its wl_output argument.
    if (zxdg_output_v1_get_version(output) < 3)
        done(data, nullptr);
}

void WaylandOutput::xdgName(void* data, zxdg_output_v1*, const char* name)
{
    static_cast<WaylandOutput*>(data)->m_name = name;
}

}
