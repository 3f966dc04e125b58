#pragma once

namespace dioravel {

// a + (b - a) x t: a at t = 0, b at t = 1.
constexpr double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

}
