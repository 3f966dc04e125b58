#include "core/SideView/Scene/SwayHold.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dioravel::SwayHold {

double holdsFor(double value, double reach, double speed, double time)
{
    if (!std::isfinite(value))
        return 0;
    // Far above what the angle's rounding (a few units in the last place of speed * time) and
    // the sine's can move the value by.
    double margin = 1e-6 + 1e-12 * std::abs(time);
    double offset = std::round(value);
    // Only a half the wave reaches can change the offset: a weak wave never does, a strong one
    // at its peak can only turn back.
    double room = std::numeric_limits<double>::infinity();
    for (double half : { offset - 0.5, offset + 0.5 }) {
        if (std::abs(half) <= std::abs(reach) + margin)
            room = std::min(room, std::abs(value - half) - margin);
    }
    if (!(room > 0))
        return 0;
    return room / std::abs(speed * reach);
}

}
