#include "platform/display/Screen.h"
#include "platform/display/x11/ClickCounter.h"
#include "platform/display/x11/DpiScale.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dioravel;

TEST(DpiScale, HighDensityFromXftDpi)
{
    struct Case {
        const char* resources;
        double scale;
    };
    const Case cases[] = {
        { "", 1 },
        { "Xft.dpi:\t96\n", 1 },
        { "Xft.dpi:\t143.9\n", 1 },
        { "Xft.dpi:\t144\n", 2 },
        { "Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 2 },
        { "Xft.dpi: 288", 2 },
        { "Xft.dpi:\tlarge\n", 1 },
        { "*.dpi:\t192\n", 1 },
        { "Xft.dpix:\t192\n", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DpiScale::fromResources(c.resources), c.scale) << c.resources;
}

TEST(ClickCounter, SeriesOfSameButtonNearAndSoon)
{
    struct Press {
        unsigned button;
        int x;
        int y;
        std::uint32_t time;
        int count;
    };
    const std::vector<Press> presses {
        { 1, 100, 100, 1000, 1 },
        { 1, 102, 97, 1300, 2 }, // within slop and interval
        { 1, 102, 97, 1700, 3 }, // exactly the interval after
        { 1, 102, 97, 2101, 1 }, // too late
        { 3, 102, 97, 2200, 1 }, // another button
        { 3, 107, 97, 2300, 1 }, // too far
        { 1, 5, 5, 0xFFFFFF00u, 1 },
        { 1, 5, 5, 0x00000010u, 2 }, // across the wrap of the server clock
    };
    ClickCounter counter;
    for (const Press& press : presses)
        EXPECT_EQ(counter.press(press.button, press.x, press.y, press.time), press.count) << press.time;
}

TEST(Screen, PrimaryHeightAndPixelSize)
{
    auto screen = [](Rect frame, double scale) { return Screen { frame, frame, scale, "s" }; };
    EXPECT_EQ(primaryHeight({}), 0);
    EXPECT_EQ(primaryHeight(std::vector { screen({ -100, 0, 100, 50 }, 1), screen({ 0, 0, 300, 200 }, 1) }), 200);
    EXPECT_EQ(primaryHeight(std::vector { screen({ 10, 0, 100, 50 }, 1), screen({ 0, 5, 300, 200 }, 1) }), 50);
    Screen retina = screen({ 0, 0, 1440, 900 }, 2);
    EXPECT_EQ(retina.pixelWidth(), 2880);
    EXPECT_EQ(retina.pixelHeight(), 1800);
}
