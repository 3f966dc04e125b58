#include "core/Sound/SoundMath.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(SoundMath, SineOfTurnsMatchesTheLibraryEverywhere)
{
    for (double turns = -40; turns <= 40; turns += 0.000731) {
        ASSERT_NEAR(sinTurns(turns), std::sin(2 * std::numbers::pi * turns), 1e-10) << turns;
        ASSERT_NEAR(cosTurns(turns), std::cos(2 * std::numbers::pi * turns), 1e-10) << turns;
    }
    for (double exact : { 0.0, 0.5, -0.5, 1.0, 7.0 })
        EXPECT_EQ(sinTurns(exact), 0) << exact;
}

}
}
