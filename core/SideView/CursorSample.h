#pragma once

namespace dioravel {

// One observation of the mouse for the side-view behaviour.
struct CursorSample {
    bool inside = false; // within the scene's screen
    bool low = false; // in the lowest 30 % of the screen's height
    double x = 0; // art pixels
    double y = 0;
    double speed = 0; // art pixels per second since the previous sample
};

}
