#pragma once

#include "core/Primitives/RoundHalfAway.h"

#include <limits>

namespace dioravel {

// A coordinate that drifts at a steady speed, start + velocity * t, and shows on whole pixels
// (rounded half away from zero). Before the time `until` gives, it shows the same whole pixel as
// now: a frame may skip working it out again until then.
struct WholeDrift {
    double start = 0;
    double velocity = 0;

    double at(double t) const { return roundHalfAway(start + velocity * t); }
    // A time up to which it still shows `shown`, the pixel it shows now: worked out a millionth of
    // a pixel short of that pixel's edge, far more than the sum's rounding errs by, and the sum
    // moves one way only as t grows, so every time from now to then rounds to `shown` too.
    double until(double shown) const
    {
        constexpr double shortOfEdge = 0.5 - 1e-6;
        if (velocity > 0)
            return (shown + shortOfEdge - start) / velocity;
        if (velocity < 0)
            return (shown - shortOfEdge - start) / velocity;
        return std::numeric_limits<double>::infinity();
    }
};

}
