#pragma once

#include "platform/stage/Geometry.h"

namespace dioravel {

// The pointer moved and pressed by the program itself, as the user would, for a drag that cannot
// be made any other way. Points are global, y up. Main thread only.
class SyntheticPointer {
public:
    enum class Event { moved,
        down,
        dragged,
        up };

    virtual ~SyntheticPointer() = default;
    virtual Point location() = 0;
    virtual void hideCursor() = 0;
    virtual void showCursor() = 0;
    // Puts the pointer at the point without any button event.
    virtual void warp(Point point) = 0;
    // The left button's events at the point.
    virtual void post(Event event, Point point) = 0;
};

}
