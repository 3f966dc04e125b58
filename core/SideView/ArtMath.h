#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

// Whole-number conversions of art-pixel positions. Positions from a manifest can be far outside
// the art, so the results are held inside the range of int instead of overflowing.
namespace dioravel::ArtMath {

inline int toInt(double whole)
{
    return int(std::clamp(whole, double(INT_MIN), double(INT_MAX)));
}

// The column a position lies in: rounded toward minus infinity.
inline int column(double x)
{
    return toInt(std::floor(x));
}

// To the nearest whole number, halves away from zero.
inline int rounded(double value)
{
    return toInt(std::round(value));
}

}
