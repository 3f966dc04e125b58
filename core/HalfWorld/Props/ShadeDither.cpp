/*
 * Rounds a tone to a shade by its fraction and the pixel's position, keeping no state.
 */
#include "core/HalfWorld/Props/ShadeDither.h"

#include "core/HalfWorld/Props/PropMat.h"

#include <algorithm>
#include <cmath>

namespace dioravel::ShadeDither {

namespace {

constexpr double always = 0.62;
constexpr double onEvenSquares = 0.42;
constexpr int lightest = PropMat::shadeCount - 1;

}

int level(double tone, int x, int y)
{
    // Tone 2.5 gives 3 where x + y is even and 2 where it is odd.
    double whole = std::floor(tone);
    double fraction = tone - whole;
    int shade = int(whole);
    if (fraction > always || (fraction > onEvenSquares && (x + y) % 2 == 0))
        ++shade;
    return std::clamp(shade, 0, lightest);
}

}
