#pragma once

#include "platform/display/Screen.h"
#include "platform/display/x11/PixelRect.h"

#include <optional>
#include <string>
#include <vector>

namespace dioravel {

struct Monitor {
    std::string name;
    PixelRect area;
    bool primary = false;
    // Device pixels per point on this monitor.
    double scale = 1;
};

// Turns X root pixels into global points with y up: the origin is the bottom-left corner of the
// primary monitor, and one point is its monitor's `scale` pixels. Monitors side by side stay
// side by side in points: along each axis a pixel counts 1/scale of the densest monitor over it.
class ScreenLayout {
public:
    // The primary is the monitor marked so, else the first. Monitors without area are left out,
    // and so are copies of an earlier monitor's area (mirrored outputs show one screen).
    // `workArea` is the desktop's area without panels, as one rectangle over all monitors.
    ScreenLayout(std::vector<Monitor> monitors, std::optional<PixelRect> workArea);

    // Primary first, the others by x, then y, of their frames.
    const std::vector<Screen>& screens() const { return m_screens; }
    // The pixels a frame covers, by the screen that holds its lower-left corner (else the primary).
    PixelRect pixels(const Rect& frame) const;
    // The point whose pixel is (x, y): its lower-left corner, so that a pointer on a monitor's
    // bottom row lies on the screen's frame, not below it.
    Point point(int x, int y) const;

private:
    // The index of the monitor that holds the pixel (or the point), else of the primary.
    std::size_t monitorAt(int x, int y) const;
    std::size_t monitorFor(Point point) const;
    // The points of `area`, a part of the monitor at `index`.
    Rect points(std::size_t index, const PixelRect& area) const;

    // In the order of m_screens.
    std::vector<Monitor> m_monitors;
    std::vector<Screen> m_screens;
};

}
