/*
 * Checks how a text such as 1440x900@2,1920x1080@1 becomes a row of screens, which texts are
 * refused, and what the environment variable yields. The first two tests call parse directly and
 * look at its screens or its error. The last goes through fromEnvironment, which gives a default
 * screen instead of an error and logs a line when the value is malformed.
 */
#include "platform/display/headless/HeadlessScreens.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dioravel;

namespace {

// Gives both rectangles of the Screen the same frame, so the comparisons expect parse to make them
// equal too.
Screen screen(Rect frame, double scale, std::string name)
{
    return { frame, frame, scale, std::move(name) };
}

}

TEST(HeadlessScreens, ReadsScreensLeftToRight)
{
    struct Case {
        const char* text;
        std::vector<Screen> screens;
    };
    // Each screen starts where the previous one ends, counted before scaling: after 1440x900@2 the
    // next left edge is 1440, not 2880. A missing @ means scale 1.
    const Case cases[] = {
        { "1440x900@2", { screen({ 0, 0, 1440, 900 }, 2, "headless-0") } },
        { "1440x900@2,1920x1080@1",
            { screen({ 0, 0, 1440, 900 }, 2, "headless-0"), screen({ 1440, 0, 1920, 1080 }, 1, "headless-1") } },
        { " 800x600 , 640x480@3 ",
            { screen({ 0, 0, 800, 600 }, 1, "headless-0"), screen({ 800, 0, 640, 480 }, 3, "headless-1") } },
        { "2048x2048@4", { screen({ 0, 0, 2048, 2048 }, 4, "headless-0") } }, // the most device pixels a screen may have
        { "8192x8192,8x8@4", { screen({ 0, 0, 8192, 8192 }, 1, "headless-0"), screen({ 8192, 0, 8, 8 }, 4, "headless-1") } },
        { "8x8,8x8,8x8,8x8,8x8,8x8,8x8,8x8", { screen({ 0, 0, 8, 8 }, 1, "headless-0"), screen({ 8, 0, 8, 8 }, 1, "headless-1"), screen({ 16, 0, 8, 8 }, 1, "headless-2"), screen({ 24, 0, 8, 8 }, 1, "headless-3"), screen({ 32, 0, 8, 8 }, 1, "headless-4"), screen({ 40, 0, 8, 8 }, 1, "headless-5"), screen({ 48, 0, 8, 8 }, 1, "headless-6"), screen({ 56, 0, 8, 8 }, 1, "headless-7") } },
    };
    for (const Case& c : cases) {
        auto screens = HeadlessScreens::parse(c.text);
        ASSERT_TRUE(screens.ok()) << c.text << ": " << screens.error().message;
        EXPECT_EQ(*screens, c.screens) << c.text;
    }
}

TEST(HeadlessScreens, RefusesMalformedText)
{
    // 4097x900@4 is 16388 device pixels wide but covers less area than the accepted 2048x2048@4,
    // so its width alone rules it out; 8193x8192 exceeds that area by a single column.
    for (const char* text : { "", ",", "1440x900@2,", "1440", "1440x", "x900", "1440x900@", "1440x900@0",
             "1440x900@5", "1440x900@1.5", "0x900", "-1x900", "1440x900x2", "1440@2x900", "abcxdef",
             "4097x900@4", "16385x10", "1440x900@2;1920x1080",
             // Bounded in size and number: each of these would cost gigabytes.
             "4096x4096@4", "8193x8192", "16384x16384", "8192x8192,8192x8192,1x1", "1x1,1x1,1x1,1x1,1x1,1x1,1x1,1x1,1x1" }) {
        auto screens = HeadlessScreens::parse(text);
        ASSERT_FALSE(screens.ok()) << '"' << text << '"';
        EXPECT_FALSE(screens.error().message.empty());
    }
}

TEST(HeadlessScreens, EnvironmentFallsBackWithOneLine)
{
    // Must exist before the first fromEnvironment call, so that the check for an empty log covers
    // the unset and the valid value.
    test::CapturedLog log;
    const std::vector<Screen> fallback { screen({ 0, 0, 1440, 900 }, 2, "headless-0") };

    test::ScopedEnv variable(HeadlessScreens::variable, std::nullopt);
    EXPECT_EQ(HeadlessScreens::fromEnvironment(), fallback);
    variable.set("1920x1080@1");
    EXPECT_EQ(HeadlessScreens::fromEnvironment(), (std::vector { screen({ 0, 0, 1920, 1080 }, 1, "headless-0") }));
    EXPECT_TRUE(log.lines.empty());

    variable.set("big");
    EXPECT_EQ(HeadlessScreens::fromEnvironment(), fallback);
    // An assertion rather than an expectation, because the next line indexes the first entry.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "display: HAVRELLE_SCREENS: \"big\" is not WIDTHxHEIGHT@SCALE; using 1440x900@2");
}
