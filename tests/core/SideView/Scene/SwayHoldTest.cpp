#include "core/SideView/Scene/SwayHold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dioravel;

namespace {

constexpr double speed = 1.2;

int offsetAt(double reach, double lift, double phase, double time)
{
    return int(std::round(reach * std::sin(speed * time + lift + phase)));
}

}

// Over a minute of frames at uneven steps, an offset taken as held never differs from the one
// worked out afresh: for waves that never reach a half, that just touch it, that cross one or
// two, and late in a long run, where the angle is rounded coarsely.
TEST(SwayHold, AHeldOffsetIsTheOneWorkedOutAfresh)
{
    struct Case {
        double reach;
        double lift;
        double phase;
        double start;
    };
    const Case cases[] = {
        { 0, 3, 1, 0 },
        { 0.3, 12.5, 0.2, 0 },
        { 0.5, 0, 0, 0 },
        { 1, 40.05, 5.1, 0 },
        { 2, 76.8, 3.3, 0 },
        { 1.7, 7.35, 0.9, 3e7 },
        { 2, 0.6, 6.2, 1e9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reach " << c.reach << " from " << c.start);
        double time = c.start;
        double holdsUntil = time;
        int held = 0;
        int worked = 0;
        for (int frame = 0; frame < 2400; ++frame) {
            // 1/30 s to 1/15 s, as frames come.
            time += (1 + frame % 3) / 45.0;
            int fresh = offsetAt(c.reach, c.lift, c.phase, time);
            if (time < holdsUntil) {
                ASSERT_EQ(fresh, held) << "at " << time;
                continue;
            }
            ++worked;
            held = fresh;
            double value = c.reach * std::sin(speed * time + c.lift + c.phase);
            holdsUntil = time + SwayHold::holdsFor(value, c.reach, speed, time);
        }
        // A wave that never reaches a half is worked out once.
        if (c.reach < 0.5) {
            EXPECT_EQ(worked, 1);
        }
    }
}

TEST(SwayHold, AnOffsetHoldsUntilTheValueCouldReachAHalf)
{
    // At the rest, a wave of reach 1 moving 1.2 a second needs 1/2.4 s to reach a half.
    EXPECT_NEAR(SwayHold::holdsFor(0, 1, speed, 0), 0.5 / 1.2, 1e-5);
    EXPECT_NEAR(SwayHold::holdsFor(1.25, 2, speed, 0), 0.25 / 2.4, 1e-5);
    // At the peak of a wave of reach 1.8 the offset 2 can only fall back below 1.5.
    EXPECT_NEAR(SwayHold::holdsFor(1.8, 1.8, speed, 0), 0.3 / (1.2 * 1.8), 1e-5);
    EXPECT_EQ(SwayHold::holdsFor(0.2, 0.3, speed, 0), std::numeric_limits<double>::infinity());
    // On a half, or not a number: worked out again at once.
    EXPECT_EQ(SwayHold::holdsFor(-0.5, 1, speed, 0), 0);
    EXPECT_EQ(SwayHold::holdsFor(std::nan(""), 1, speed, 0), 0);
}
