/*
 * Checks how an hour is picked, wrapped and turned into night and warmth. A clock takes the first
 * usable source in a fixed order: the HAVRELLE_SKY_HOUR variable, the hour given to its
 * constructor, the world's time word, HAVRELLE_CLOCK_HOUR, and then a still 13:00 when its
 * callback returns false. That hour goes on to the light function together with the times of
 * sunrise and sunset. Environment variables belong to the whole process, and the test of the log
 * lines also depends on which values were named earlier in the same run.
 */
#include "core/World/SkyClock.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {
namespace {

// Twelve hours of day centred on 12:30; the tests of light and of the time words take their
// expected hours from it.
constexpr SunTimes clockEquinox { 6.5, 18.5 };

TEST(SkyLight, NightEasesOverFortyMinutesAroundSunriseAndSunset)
{
    struct Case {
        double hour;
        double night;
        double warm;
    };
    // A third of an hour is 20 minutes, so night falls from 1 at 6:10 through 0.5 at 6:30 to 0 at
    // 6:50, and rises the same way around 18:30. Warmth is still 4/9 at both ends, so it reaches
    // beyond the change of night.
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
        SkyLight light = SkyClock::light(c.hour, clockEquinox);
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
    // Not-a-number becomes 0, so it cannot spread into later sums.
    EXPECT_DOUBLE_EQ(SkyClock::wrapHour(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(FixedSkyClock(19.5).hourNow(), 19.5);
}

TEST(SkyLight, PinnedHoursComeInOrder)
{
    struct Case {
        const char* skyHour;
        std::optional<double> flagHour;
        const char* clockHour;
        double hour;
    };
    const Case cases[] = {
        { "25", 19.5, "3", 1 },
        { nullptr, 19.5, "3", 19.5 },
        { "not an hour", 19.5, nullptr, 19.5 },
        // The remainder by 24 keeps its sign, as the hour written did.
        { nullptr, std::nullopt, "-3", -3 },
        { "-3", 19.5, nullptr, -3 },
        { "-27.5", std::nullopt, nullptr, -3.5 },
    };
    for (const auto& c : cases) {
        test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", c.skyHour);
        test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", c.clockHour);
        LocalSkyClock clock(c.flagHour);
        EXPECT_DOUBLE_EQ(clock.hourNow(), c.hour) << (c.skyHour ? c.skyHour : "-") << " " << (c.clockHour ? c.clockHour : "-");
        // hourNow keeps the sign while hourOfDay wraps: -27.5 gives -3.5 from the first and 20.5
        // from the second.
        EXPECT_DOUBLE_EQ(clock.hourOfDay(), SkyClock::wrapHour(c.hour));
    }
    test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", "-3");
    // -3 stands for 21:00, after the end of dusk at 18:50, and light must give full night for it
    // without a wrap by the caller.
    EXPECT_EQ(SkyClock::light(LocalSkyClock().hourNow(), clockEquinox).night, 1);
}

// Every screen and world makes a clock; a variable that holds no hour is named with its value once
// a run for each value, and an empty or readable one says nothing.
TEST(SkyLight, AnUnreadableHourInTheEnvironmentIsNamedOnce)
{
    struct Case {
        const char* skyHour;
        const char* clockHour;
        std::vector<std::string> lines;
    };
    const std::string longValue = std::string(100, '9') + "x";
    const std::string noHour = ", which is no hour (a number such as 19.5); the sky does not use it.";
    // The order of the cases matters. The third repeats values that the first two have already had
    // named, so it expects no lines. The last shows that a long value is cut to its first 64
    // characters.
    const Case cases[] = {
        { "half past nine", "7", { "HAVRELLE_SKY_HOUR is \"half past nine\"" + noHour } },
        { "", "19h", { "HAVRELLE_CLOCK_HOUR is \"19h\"" + noHour } },
        { "half past nine", "19h", {} },
        { "nan", " 8", { "HAVRELLE_SKY_HOUR is \"nan\"" + noHour, "HAVRELLE_CLOCK_HOUR is \" 8\"" + noHour } },
        { "7.5", "", {} },
        { longValue.c_str(), nullptr, { "HAVRELLE_SKY_HOUR is \"" + std::string(64, '9') + "\"" + noHour } },
    };
    for (const Case& c : cases) {
        test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", c.skyHour);
        test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", c.clockHour);
        // The capture starts before the clocks are made, since making them writes the lines. The
        // second clock must add none, even with an hour of its own.
        test::CapturedLog log;
        LocalSkyClock first;
        LocalSkyClock second(12.0);
        EXPECT_EQ(log.lines, c.lines) << c.skyHour << " " << (c.clockHour ? c.clockHour : "-");
    }
}

TEST(SkyLight, AnHourIsOneWholeFiniteNumber)
{
    struct Case {
        const char* text;
        std::optional<double> hour;
    };
    // The hour comes back as written, so 25 stays 25 and the remainder by 24 is left to the clock.
    // Hexadecimal text counts too: 0x1p3 is 1 times 2 to the power 3, or 8.
    const Case cases[] = {
        { "18", 18 },
        { "+7.5", 7.5 },
        { "-3", -3 },
        { "1e1", 10 },
        { "0x1p3", 8 },
        { "25", 25 },
        // Led by white space, followed by anything, or no number at all: no hour.
        { " 18", std::nullopt },
        { "\t18", std::nullopt },
        { "\n18", std::nullopt },
        { "\v18", std::nullopt },
        { "\f18", std::nullopt },
        { "\r18", std::nullopt },
        { "18 ", std::nullopt },
        { "18h", std::nullopt },
        { "", std::nullopt },
        { "h", std::nullopt },
        // The infinity and not-a-number words read as numbers, but are no hour.
        { "inf", std::nullopt },
        { "-infinity", std::nullopt },
        { "nan", std::nullopt },
        { "NAN", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkyClock::hourFromText(c.text), c.hour) << "[" << c.text << "]";
    EXPECT_EQ(SkyClock::hourFromText(nullptr), std::nullopt);
}

TEST(SkyLight, SunTimesOfTheSolsticesAndTheEquinox)
{
    struct Case {
        int day;
        double rise, set;
    };
    // In these cases sunrise and sunset move by the same amount in opposite directions and add up
    // to 25: 5.3 + 19.7 in summer, 7.7 + 17.3 in winter.
    for (Case c : { Case { 80, 6.5, 18.5 }, Case { 172, 5.3001, 19.6999 }, Case { 355, 7.7, 17.3 } }) {
        SunTimes sun = SkyClock::sunTimes(c.day);
        EXPECT_NEAR(sun.rise, c.rise, 1e-3) << c.day;
        EXPECT_NEAR(sun.set, c.set, 1e-3) << c.day;
    }
}

TEST(SkyLight, TimeWordsOfAWorld)
{
    struct Case {
        const char* word;
        std::optional<double> hour;
    };
    // Capitals do not matter, but a leading space does. With these sun times dawn and dusk are the
    // rise and the set, and golden comes 45 minutes before the set.
    const Case cases[] = {
        { "dawn", 6.5 },
        { "day", 13 },
        { "Golden", 17.75 },
        { "DUSK", 18.5 },
        { "night", 23 },
        { "noon", std::nullopt },
        { " dawn", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkyClock::pinnedHour(c.word, clockEquinox), c.hour) << c.word;
}

TEST(SkyLight, AWorldsTimeWordComesAfterTheDebugHoursAndBeforeTheClockOverride)
{
    struct Case {
        const char* skyHour;
        std::optional<double> flagHour;
        const char* clockHour;
        const char* pinned;
        double hour;
    };
    // In the fourth case noon is not a known word, so it pins nothing and the clock variable
    // counts, as 30 - 24 = 6.
    const Case cases[] = {
        { "25", std::nullopt, "3", "night", 1 },
        { nullptr, 19.5, "3", "night", 19.5 },
        { nullptr, std::nullopt, "3", "night", 23 },
        { nullptr, std::nullopt, "30", "noon", 6 },
        { nullptr, std::nullopt, "3", nullptr, 3 },
        // Hours that are not finite numbers are no hours at all.
        { "inf", std::nullopt, "nan", "day", 13 },
        { "nan", std::nullopt, "-inf", "night", 23 },
        { nullptr, std::nan(""), "4", nullptr, 4 },
        // Hours led by white space or followed by a letter are no hours: the still hour shows.
        { "18h", std::nullopt, " 18", nullptr, 13 },
        { " 18", std::nullopt, "18h", nullptr, 13 },
    };
    for (const Case& c : cases) {
        test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", c.skyHour);
        test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", c.clockHour);
        // The callback returns false, so a case with no usable hour ends at 13. The computer's own
        // time would make the result depend on when the test runs.
        LocalSkyClock clock(c.flagHour, [] { return false; });
        if (c.pinned)
            clock.pinTime(c.pinned);
        EXPECT_DOUBLE_EQ(clock.hourNow(), c.hour) << (c.skyHour ? c.skyHour : "-") << " " << (c.pinned ? c.pinned : "-");
        EXPECT_TRUE(std::isfinite(clock.hourNow()));
    }
}

}
}
