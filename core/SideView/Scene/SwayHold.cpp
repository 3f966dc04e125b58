#include "core/SideView/Scene/SwayHold.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace dioravel::SwayHold {

double holdsFor(double value, double reach, double angle, double speed, double time)
{
    if (!std::isfinite(value) || !std::isfinite(angle))
        return 0;
    const double amplitude = std::abs(reach);
    // Far above what the rounding of the angle (a few units in the last place of speed * time)
    // and of the sine can move the value, or the angle of a crossing, by: near a peak a value
    // rounded by e moves its angle by about sqrt(2 e / amplitude).
    const double margin = 1e-6 + 1e-12 * std::abs(time);
    const double angleMargin = 1e-6 + 1e-12 * std::abs(angle);
    const double offset = std::round(value);
    const double below = offset - 0.5;
    const double above = offset + 0.5;
    auto reachable = [&](double half) { return std::abs(half) <= amplitude + margin; };
    if (!reachable(below) && !reachable(above))
        return std::numeric_limits<double>::infinity();
    if (speed == 0)
        return std::numeric_limits<double>::infinity();
    // The angle past the value's level on the rising half of the wave, -pi/2 ... pi/2.
    auto level = [&](double v) { return std::asin(std::clamp(v / amplitude, -1.0, 1.0)); };
    constexpr double quarter = std::numbers::pi / 2;
    const double at = level(value);
    // How far the angle turns until the value meets a half: the one ahead of it, or past the
    // peak (or trough) the other one.
    double turn = 0;
    if (reach * std::cos(angle) * speed > 0)
        turn = reachable(above) ? level(above) - at : (quarter - at) + (quarter - level(below));
    else
        turn = reachable(below) ? at - level(below) : (at + quarter) + (level(above) + quarter);
    double hold = (turn - angleMargin) / std::abs(speed);
    return hold > 0 ? hold : 0;
}

}
