/*
 * Checks how a time of day given as text becomes minutes since midnight, and what happens when it
 * cannot be read. A missing flag silently means the real clock; an unreadable one means the same
 * but logs one line.
 */
#include "core/SideView/Scene/DayClock.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dioravel {
namespace {

TEST(DayClock, ParsesHoursAndMinutes)
{
    struct Case {
        const char* text;
        std::optional<double> minutes;
    };
    // 19:30 is 19 * 60 + 30 = 1170. Empty pieces between colons are skipped, so 19::30 still has
    // two parts, while 19:30:00 has three and fails. Each part may carry one sign but no spaces,
    // and must stay within 0 to 23 or 0 to 59.
    const Case cases[] = {
        { "19:30", 1170 },
        { "7:5", 425 },
        { "00:00", 0 },
        { "23:59", 1439 },
        { "+7:+05", 425 },
        { "19::30", 1170 },
        { ":19:30", 1170 },
        { "24:00", std::nullopt },
        { "7:60", std::nullopt },
        { "-1:00", std::nullopt },
        { "19", std::nullopt },
        { "19:30:00", std::nullopt },
        { "7.5:00", std::nullopt },
        { " 7:30", std::nullopt },
        { "7:30 ", std::nullopt },
        { "+:30", std::nullopt },
        { "--5:30", std::nullopt }, // one sign at most
        { "5:-+30", std::nullopt },
        { "-+5:30", std::nullopt },
        { "+-0:30", std::nullopt },
        { "99999999999999999999:00", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayClock::parse(c.text), c.minutes) << c.text;
}

TEST(DayClock, BadFlagSaysSoAndFallsBackToTheRealClock)
{
    test::CapturedLog log;
    EXPECT_EQ(DayClock::fixedMinutes(std::string("19:30")), 1170);
    EXPECT_EQ(DayClock::fixedMinutes(std::nullopt), std::nullopt);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(DayClock::fixedMinutes(std::string("half past seven")), std::nullopt);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "--clock needs a time like 19:30. Using the real clock.");
}

}
}
