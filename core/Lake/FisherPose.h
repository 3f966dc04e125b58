#pragma once

#include "platform/stage/Geometry.h"

namespace dioravel {

// The fisher's rod pose: lean turns the fisher and the rod's base about his anchor, raise turns the
// rod further (radians); load bends the rod's tip section toward a pull, of which a length up to 1
// counts.
struct FisherPose {
    double lean = 0;
    double raise = 0;
    Point load;
};

}
