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
// worked out afresh, and it is worked out again hardly more often than it changes or turns: for waves that
// never reach a half, that just touch it, that cross one or two, either way, and late in a long
// run, where the angle is rounded coarsely.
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
        { 1.5, 2.2, 0.4, 0 },
        { 2, 76.8, 3.3, 0 },
        { -1.3, 1.1, 2.0, 0 },
        { 1.7, 7.35, 0.9, 3e7 },
        { 2, 0.6, 6.2, 1e9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reach " << c.reach << " from " << c.start);
        double time = c.start;
        double holdsUntil = time;
        int held = 0;
        int worked = 0;
        int changes = 0;
        for (int frame = 0; frame < 2400; ++frame) {
            // 1/30 s to 1/15 s, as frames come.
            time += (1 + frame % 3) / 45.0;
            int fresh = offsetAt(c.reach, c.lift, c.phase, time);
            if (time < holdsUntil) {
                ASSERT_EQ(fresh, held) << "at " << time;
                continue;
            }
            ++worked;
            changes += fresh != held;
            held = fresh;
            double angle = speed * time + c.lift + c.phase;
            double value = c.reach * std::sin(angle);
            holdsUntil = time + SwayHold::holdsFor(value, c.reach, angle, speed, time);
        }
        // A wave that never reaches a half is worked out once; another about once a change, and
        // twice at a turn that just touches a half.
        const double turns = (time - c.start) * speed / 3.14159265358979323846 + 1;
        if (std::abs(c.reach) < 0.5) {
            EXPECT_EQ(worked, 1);
        } else {
            EXPECT_LE(worked, changes + 2 * turns + 2);
        }
    }
}

// An offset holds until the value meets a half on its way: the one ahead of it, or the other one
// past a peak or trough it turns at.
TEST(SwayHold, AnOffsetHoldsUntilTheValueMeetsAHalf)
{
    constexpr double pi = 3.14159265358979323846;
    auto hold = [](double reach, double angle) { return SwayHold::holdsFor(reach * std::sin(angle), reach, angle, speed, 0); };
    // Rising from the rest, or falling through it, a wave of reach 1 meets a half after pi/6.
    EXPECT_NEAR(hold(1, 0), pi / 6 / speed, 1e-5);
    EXPECT_NEAR(hold(1, pi), pi / 6 / speed, 1e-5);
    // At the peak of a wave of reach 1.8 the offset 2 only falls back below 1.5.
    EXPECT_NEAR(hold(1.8, pi / 2), (pi / 2 - std::asin(1.5 / 1.8)) / speed, 1e-5);
    // Rising past 1.5 toward a peak of 1.6, then down through it.
    EXPECT_NEAR(hold(1.6, std::asin(1.55 / 1.6)), (pi - std::asin(1.55 / 1.6) - std::asin(1.5 / 1.6)) / speed, 1e-5);
    // A wave whose peak just touches a half holds until the peak.
    EXPECT_NEAR(hold(1.5, 0.5), (pi / 2 - 0.5) / speed, 1e-5);
    EXPECT_EQ(hold(0.3, 1), std::numeric_limits<double>::infinity());
    // On a half, or not a number: worked out again at once.
    EXPECT_EQ(SwayHold::holdsFor(-0.5, 1, -pi / 6, speed, 0), 0);
    EXPECT_EQ(SwayHold::holdsFor(std::nan(""), 1, 0, speed, 0), 0);
}
