#pragma once

#include "platform/stage/Geometry.h"

namespace dioravel {

// What a side-view scene reads of its screen, once: global points with y up.
struct ScreenGeometry {
    Rect frame;
    Rect visibleFrame; // without the desktop's panels and docks
    double backing = 1; // device pixels per point
};

}
