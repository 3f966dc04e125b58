#pragma once

#include <cmath>

// Whole-number conversions of art-pixel positions.
namespace dioravel::ArtMath {

// The column a position lies in: rounded toward minus infinity.
inline int column(double x)
{
    return int(std::floor(x));
}

// To the nearest whole number, halves away from zero.
inline int rounded(double value)
{
    return int(std::round(value));
}

}
