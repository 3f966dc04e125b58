/*
 * Checks a rounding function for doubles against the standard one, bit for bit, first on chosen
 * edge values and then on many random ones.
 */
#include "core/Primitives/RoundHalfAway.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace dioravel;

namespace {

// The same bits as the library's rounding: the value, the sign of a zero, a NaN for a NaN.
void expectAsLibrary(double x)
{
    double expected = std::round(x);
    double got = roundHalfAway(x);
    // Bits are compared because == takes -0.0 and 0.0 as equal, and -0.3 must round to -0.0. NaNs
    // are handled apart, since their bits may differ.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << x;
    else
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << std::hexfloat << x;
}

}

TEST(RoundHalfAway, EqualsTheLibraryAtTheEdges)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double below = std::nextafter(0.5, 0.0);
    // For the double just below 0.5, floor(x + 0.5) would give 1. 4503599627370495.5 is 2^52 -
    // 0.5, the last double with a fraction; from 2^52 on doubles are whole numbers and must come
    // back unchanged.
    const double cases[] = { 0.0, -0.0, 0.3, -0.3, 0.5, -0.5, below, -below, 1.5, -1.5, 2.5, -2.5, 2.4999999999999996,
        std::nextafter(1.0, 0.0), 4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 9007199254740993.0,
        1e300, -1e300, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(), inf, -inf,
        std::numeric_limits<double>::quiet_NaN() };
    for (double x : cases)
        expectAsLibrary(x);
}

TEST(RoundHalfAway, EqualsTheLibraryOverPixelPlaces)
{
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> places(-5000, 5000);
    for (int i = 0; i < 100000; ++i) {
        double x = places(engine);
        expectAsLibrary(x);
        // Halves and the doubles either side of them.
        double half = std::floor(x) + 0.5;
        // At this size floor(x) + 0.5 is exact, so this is a true tie: 2.5 must give 3 and -2.5
        // must give -3.
        expectAsLibrary(half);
        expectAsLibrary(std::nextafter(half, 0.0));
        expectAsLibrary(std::nextafter(half, 1e4));
    }
}
