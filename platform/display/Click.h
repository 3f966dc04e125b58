#pragma once

#include "platform/stage/Geometry.h"

namespace dioravel {

// A mouse button pressed on one of our windows, which on this system are the desktop itself.
struct Click {
    enum class Button { Left,
        Middle,
        Right };

    // Global points, y up (as screen frames).
    Point location;
    Button button = Button::Left;
    // 1 for a single click, 2 for the second press of a double click, and so on.
    int count = 1;

    friend bool operator==(const Click&, const Click&) = default;
};

// The left button moving while held, after a press on one of our windows, and then its release.
struct PointerDrag {
    enum class Phase { moved,
        released };

    Phase phase = Phase::moved;
    // Global points, y up.
    Point location;

    friend bool operator==(const PointerDrag&, const PointerDrag&) = default;
};

}
