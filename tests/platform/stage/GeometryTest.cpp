#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace dioravel;

// The first covered pixel and the texel under a position are found without ceil and floor, and
// give what ceil and floor give, clamped: at whole and half values and just beside them, at
// negative zero, far out on both sides, at infinities and not a number.
TEST(StageGeometry, EdgesAndTexelsRoundAsCeilAndFloorDo)
{
    constexpr int farPixel = 1 << 30;
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = { 0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300,
        double(farPixel), -double(farPixel), farPixel - 0.5, farPixel + 0.5, -farPixel - 0.5, -farPixel + 0.5 };
    for (int whole = -3; whole <= 12; ++whole) {
        for (double offset : { 0.0, 0.5, 0.25, 0.75 }) {
            double value = whole + offset;
            values.insert(values.end(), { value, std::nextafter(value, -inf), std::nextafter(value, inf) });
        }
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(-40, 40);
    for (int i = 0; i < 2000; ++i)
        values.push_back(anywhere(random));
    for (double value : values) {
        EXPECT_EQ(firstCovered(value), clampToInt(std::ceil(value - 0.5), -farPixel, farPixel)) << value;
        for (int n : { 1, 2, 7, 64 }) {
            double position = value / 8;
            EXPECT_EQ(texelIndex(position, n), clampToInt(std::floor(position * n), 0, n - 1)) << position << " across " << n;
        }
    }
}
