/*
 * Checks how the hour becomes light and the light becomes a colour over the picture. SkyClock
 * turns an hour and the day's sun times into amounts of night and warmth, Tint::at turns minutes
 * of the day into a colour and a factor, and over lays one tint on another. The last test covers
 * which source sets a pinned hour.
 */
#include "core/SideView/Scene/SkyClock.h"
#include "core/SideView/Scene/Tint.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace dioravel {
namespace {

// A twelve-hour day centred on 12.5, so the morning and evening cases mirror each other around
// that hour.
constexpr SunTimes equinox { 6.5, 18.5 };

void expectTint(const Tint& actual, const Tint& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-9);
    EXPECT_NEAR(actual.g, expected.g, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.f, expected.f, 1e-9);
}

TEST(SkyLight, NightEasesOverFortyMinutesAroundSunriseAndSunset)
{
    struct Case {
        double hour;
        double night;
        double warm;
    };
    const Case cases[] = {
        { 3, 1, 0 },
        { 6.5 - 1.0 / 3, 1, 4.0 / 9 },
        { 6.5, 0.5, 1 },
        { 6.5 + 1.0 / 3, 0, 4.0 / 9 },
        { 12.5, 0, 0 },
        { 18.5, 0.5, 1 },
        { 18.5 + 1.0 / 3, 1, 4.0 / 9 },
        { 22, 1, 0 },
    };
    for (const auto& c : cases) {
        SkyLight light = SkyClock::light(c.hour, equinox);
        EXPECT_NEAR(light.night, c.night, 1e-9) << c.hour;
        EXPECT_NEAR(light.warm, c.warm, 1e-9) << c.hour;
    }
}

TEST(SkyLight, SunTimesFollowTheYear)
{
    SunTimes spring = SkyClock::sunTimes(80);
    EXPECT_NEAR(spring.rise, 6.5, 1e-9);
    EXPECT_NEAR(spring.set, 18.5, 1e-9);
    SunTimes summer = SkyClock::sunTimes(171);
    EXPECT_LT(summer.rise, 5.4);
    EXPECT_GT(summer.set, 19.6);
}

TEST(SkyLight, WrapHourKeepsHoursInsideTheDay)
{
    EXPECT_DOUBLE_EQ(SkyClock::wrapHour(25.5), 1.5);
    EXPECT_DOUBLE_EQ(SkyClock::wrapHour(-1), 23);
    EXPECT_DOUBLE_EQ(SkyClock::wrapHour(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(FixedSkyClock(19.5).hourNow(), 19.5);
}

TEST(Tint, TimeOfDay)
{
    expectTint(Tint::at(12.5 * 60, 0.55, equinox), Tint::neutral());
    // At full night the factor is the second argument itself.
    expectTint(Tint::at(0, 0.55, equinox), { 0.10, 0.14, 0.40, 0.55 });
    // At sunset: half night, full warmth.
    expectTint(Tint::at(18.5 * 60, 0.35, equinox), { 0.55, 0.345, 0.325, 0.3 });
}

TEST(Tint, LayingOneOverAnother)
{
    expectTint(Tint::gloom(0).over(Tint::neutral()), Tint::neutral());
    expectTint(Tint::neutral().over(Tint::at(0, 0.35, equinox)), { 0.10, 0.14, 0.40, 0.35 });
    Tint top { 1, 0, 0, 0.5 };
    Tint bottom { 0, 0, 1, 0.5 };
    // The factor is 1 - 0.5 * 0.5 = 0.75; red weighs 0.5 / 0.75 and blue, seen through the top,
    // 0.5 * 0.5 / 0.75.
    expectTint(top.over(bottom), { 2.0 / 3, 0, 1.0 / 3, 0.75 });
    // A combined factor of 0.0001 or less is neutral, with no division by it.
    expectTint(Tint { 0, 0, 0, 0.00004 }.over({ 0, 0, 0, 0.00004 }), Tint::neutral());
}

TEST(SkyLight, PinnedHoursComeInOrder)
{
    struct Case {
        const char* skyHour;
        std::optional<double> flagHour;
        const char* clockHour;
        double hour;
    };
    // The sky variable wins over the flag and the flag over the clock variable; text that is no
    // number is passed over. Hours wrap into the day: 25 gives 1 and -3 gives 21.
    const Case cases[] = {
        { "25", 19.5, "3", 1 },
        { nullptr, 19.5, "3", 19.5 },
        { nullptr, std::nullopt, "-3", 21 },
        { "not an hour", 19.5, nullptr, 19.5 },
    };
    for (const auto& c : cases) {
        test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", c.skyHour);
        test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", c.clockHour);
        EXPECT_DOUBLE_EQ(LocalSkyClock(c.flagHour).hourNow(), c.hour);
    }
}

}
}
