/*
 * Swings a weight under a pivot the caller moves: each step derives the pivot's acceleration from
 * its last positions, adds gravity, and turns the sum into spin and then angle.
 */
#include "core/Lake/Pendulum.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

Pendulum Pendulum::hanging(double arm)
{
    Pendulum pendulum;
    pendulum.arm = std::isfinite(arm) ? std::max(arm, 1.0) : 1.0;
    return pendulum;
}

void Pendulum::step(double dt, Point pivot)
{
    if (!(dt > 0))
        return;
    Point a;
    if (lastPivot) {
        Point v { (pivot.x - lastPivot->x) / dt, (pivot.y - lastPivot->y) / dt };
        a = { (v.x - lastVelocity.x) / dt, (v.y - lastVelocity.y) / dt };
        lastVelocity = v;
        double length = std::hypot(a.x, a.y);
        if (length > maxPivotAcceleration)
            a = { a.x * maxPivotAcceleration / length, a.y * maxPivotAcceleration / length };
    }
    lastPivot = pivot;
    double acceleration = (std::sin(angle) * (-gravity - a.y) - std::cos(angle) * a.x) / arm;
    // The new spin already moves the angle in this step. The factor 0.97 applies per call,
    // whatever dt is.
    spin = std::clamp((spin + dt * acceleration) * 0.97, -maxSpin, maxSpin);
    angle += spin * dt;
    if (std::abs(angle) > maxAngle) {
        angle = std::copysign(maxAngle, angle);
        // Spin kept at the stop would press the weight against it for further steps.
        spin = 0;
    }
}

Point Pendulum::bob(Point pivot) const { return { pivot.x + std::sin(angle) * arm, pivot.y - std::cos(angle) * arm }; }

}
