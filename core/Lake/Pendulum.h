#pragma once

#include "platform/stage/Geometry.h"

#include <optional>

namespace dioravel {

// A weight hanging `arm` below a moving pivot, angle 0 straight down, positive toward +x; the
// pivot's own acceleration swings it. Points in a y-up space.
struct Pendulum {
    static constexpr double gravity = 1800;
    static constexpr double maxPivotAcceleration = 5400;
    static constexpr double maxSpin = 6;
    static constexpr double maxAngle = 1.1;

    double angle = 0;
    double spin = 0;
    double arm = 1;
    std::optional<Point> lastPivot;
    Point lastVelocity;

    // Hanging still under a pivot it has not met yet. An arm below 1 point is taken as 1, so that
    // an icon of no height swings instead of giving infinite turns.
    static Pendulum hanging(double arm);

    // Nothing for a step that is not positive.
    void step(double dt, Point pivot);
    // Where the weight hangs below `pivot`.
    Point bob(Point pivot) const;
};

}
