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
};

// Turns X root pixels into global points with y up: the origin is the bottom-left corner of the
// primary monitor, and one point is `scale` pixels on every monitor (X has one scale for all).
class ScreenLayout {
public:
    // The primary is the monitor marked so, else the first. Monitors without area are left out,
    // and so are copies of an earlier monitor's area (mirrored outputs show one screen).
    // `workArea` is the desktop's area without panels, as one rectangle over all monitors.
    ScreenLayout(std::vector<Monitor> monitors, std::optional<PixelRect> workArea, double scale);

    // Primary first, the others by x, then y, of their frames.
    const std::vector<Screen>& screens() const { return m_screens; }
    // The pixels a screen's frame covers.
    PixelRect pixels(const Rect& frame) const;
    // The point whose pixel is (x, y): its lower-left corner, so that a pointer on a monitor's
    // bottom row lies on the screen's frame, not below it.
    Point point(int x, int y) const;

private:
    Rect points(const PixelRect& area) const;

    double m_originX = 0;
    double m_originY = 0;
    double m_scale = 1;
    std::vector<Screen> m_screens;
};

}
