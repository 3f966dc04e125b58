#include "core/HalfWorld/Props/ShadeDither.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(ShadeDither, FractionsPickTheShadeOrTheChecker)
{
    struct Case {
        double tone;
        int even; // on a square where x + y is even
        int odd;
    };
    const Case cases[] = {
        { 2.0, 2, 2 },
        { 0.62, 1, 0 }, // exactly 0.62 still dithers
        { 0.63, 1, 1 },
        { 0.42, 0, 0 }, // exactly 0.42 does not
        { 0.43, 1, 0 },
        { 2.436, 3, 2 },
        { 3.85, 4, 4 },
        { 4.9, 4, 4 }, // clamped
        { -0.5, 0, 0 },
        { -3.0, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShadeDither::level(c.tone, 2, 4), c.even) << c.tone;
        EXPECT_EQ(ShadeDither::level(c.tone, 3, 4), c.odd) << c.tone;
    }
}

}
}
