#pragma once

#include <cmath>
#include <cstdint>

namespace dioravel {

// std::round's value (halves away from zero, the sign of zero kept), worked out in line: the
// library call costs several times as much, and a frame makes a few hundred of them placing
// particles and drifts on whole pixels.
inline double roundHalfAway(double x)
{
    // From 2^52 up every double is whole; NaN and the infinities fall through as well.
    constexpr double allWhole = 4503599627370496.0;
    const double size = std::fabs(x);
    if (!(size < allWhole))
        return x;
    double whole = double(std::int64_t(size));
    // Exact: whole is size truncated, so the difference is size's fraction.
    if (size - whole >= 0.5)
        whole += 1;
    return std::copysign(whole, x);
}

}
