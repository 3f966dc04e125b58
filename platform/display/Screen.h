#pragma once

#include "platform/stage/Geometry.h"

#include <cmath>
#include <span>
#include <string>

namespace dioravel {

// One monitor as the program sees it. Frames are in global points with y up, the origin at the
// bottom-left corner of the primary screen, which is always first in a screen list.
struct Screen {
    Rect frame;
    // The frame less the panels and docks that the desktop reserves; the frame where none are known.
    Rect visibleFrame;
    // Device pixels per point.
    double backingScaleFactor = 1;
    // The monitor's name ("DP-1", "headless-0"), shown in logs and used as the screen's key.
    std::string name;

    // The size in device pixels, rounded to the nearest whole pixel.
    int pixelWidth() const { return int(std::lround(frame.width * backingScaleFactor)); }
    int pixelHeight() const { return int(std::lround(frame.height * backingScaleFactor)); }

    friend bool operator==(const Screen&, const Screen&) = default;
};

// The height of the screen whose frame starts at (0, 0), else of the first screen, else 0: the line
// about which y flips between y-up points and top-left desktop coordinates.
double primaryHeight(std::span<const Screen> screens);

}
