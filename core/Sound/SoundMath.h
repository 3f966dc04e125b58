#pragma once

#include "core/Sound/SoundLanes.h"

#include <numbers>

namespace dioravel {

inline constexpr double twoPi = 2 * std::numbers::pi;

// sin(2π × turns) by our own polynomial rather than the C library's, for two reasons: it is
// several times faster, and the library picks different code on different processors (with or
// without fused multiply-add), which could change the last bit of a sample from one machine to
// the next. Accurate to about 1e-11, far below what a 32-bit float sample can show. Takes one
// double or lanes of them (the same operations in each lane).
template<class T>
[[gnu::always_inline]] inline T sinTurns(T turns)
{
    // Adding and taking away 1.5 × 2^52 rounds to the nearest whole number (exact below 2^51).
    constexpr double rounder = 6755399441055744.0;
    const T t = turns - ((turns + rounder) - rounder); // -0.5 ... 0.5
    const T folded = halfWithSignOf(t) - t; // the same sine, mirrored about ±1/4
    const T x = select(magnitude(t) > 0.25, folded, t) * (2 * std::numbers::pi); // -π/2 ... π/2
    const T x2 = x * x;
    return x
        * (1
            + x2
                * (-1.0 / 6
                    + x2
                        * (1.0 / 120
                            + x2
                                * (-1.0 / 5040
                                    + x2
                                        * (1.0 / 362880
                                            + x2
                                                * (-1.0 / 39916800
                                                    + x2 * (1.0 / 6227020800 + x2 * (-1.0 / 1307674368000))))))));
}

inline double cosTurns(double turns) { return sinTurns(turns + 0.25); }

}
