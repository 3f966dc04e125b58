#include "platform/display/x11/ScreenLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dioravel;

TEST(ScreenLayout, PrimaryFirstWithFramesInPointsYUp)
{
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        std::optional<PixelRect> workArea;
        double scale;
        std::vector<Rect> frames;
        std::vector<Rect> visibleFrames;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { "one monitor", { { "A", { 0, 0, 1920, 1080 }, false } }, std::nullopt, 1, { { 0, 0, 1920, 1080 } },
            { { 0, 0, 1920, 1080 } }, { "A" } },
        { "primary on the right, taller left monitor",
            { { "L", { 0, 0, 1280, 1024 }, false }, { "R", { 1280, 0, 1920, 1080 }, true } }, std::nullopt, 1,
            { { 0, 0, 1920, 1080 }, { -1280, 56, 1280, 1024 } }, { { 0, 0, 1920, 1080 }, { -1280, 56, 1280, 1024 } },
            { "R", "L" } },
        { "second monitor above the primary",
            { { "top", { 0, 0, 1920, 1080 }, false }, { "bottom", { 0, 1080, 1920, 1080 }, true } }, std::nullopt, 1,
            { { 0, 0, 1920, 1080 }, { 0, 1080, 1920, 1080 } }, { { 0, 0, 1920, 1080 }, { 0, 1080, 1920, 1080 } },
            { "bottom", "top" } },
        { "no primary: the first, the rest by x",
            { { "B", { 2000, 0, 1000, 800 }, false }, { "C", { 3000, 0, 1000, 800 }, false },
                { "A", { 0, 0, 2000, 800 }, false } },
            std::nullopt, 1, { { 0, 0, 1000, 800 }, { -2000, 0, 2000, 800 }, { 1000, 0, 1000, 800 } },
            { { 0, 0, 1000, 800 }, { -2000, 0, 2000, 800 }, { 1000, 0, 1000, 800 } }, { "B", "A", "C" } },
        { "scale 2 and a top panel on the work area", { { "A", { 0, 0, 2880, 1800 }, true } },
            PixelRect { 0, 64, 2880, 1736 }, 2, { { 0, 0, 1440, 900 } }, { { 0, 0, 1440, 868 } }, { "A" } },
        { "mirrored and empty monitors left out",
            { { "copy", { 0, 0, 1000, 800 }, false }, { "off", { 1000, 0, 0, 0 }, true }, { "A", { 0, 0, 1000, 800 }, true } },
            std::nullopt, 1, { { 0, 0, 1000, 800 } }, { { 0, 0, 1000, 800 } }, { "A" } },
        { "work area outside a monitor leaves its frame",
            { { "A", { 0, 0, 1000, 800 }, true }, { "B", { 1000, 0, 1000, 800 }, false } }, PixelRect { 0, 30, 1000, 770 },
            1, { { 0, 0, 1000, 800 }, { 1000, 0, 1000, 800 } }, { { 0, 0, 1000, 770 }, { 1000, 0, 1000, 800 } },
            { "A", "B" } },
        { "a work area whose ends lie past the largest coordinate", { { "A", { 0, 0, 1000, 800 }, true } },
            PixelRect { 2147483000, -2147483647, 2147483647, 2147483647 }, 1, { { 0, 0, 1000, 800 } },
            { { 0, 0, 1000, 800 } }, { "A" } },
    };
    for (const Case& c : cases) {
        std::vector<Monitor> monitors = c.monitors;
        for (Monitor& monitor : monitors)
            monitor.scale = c.scale;
        ScreenLayout layout(monitors, c.workArea);
        ASSERT_EQ(layout.screens().size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Screen& screen = layout.screens()[i];
            EXPECT_EQ(screen.frame, c.frames[i]) << c.what << " #" << i;
            EXPECT_EQ(screen.visibleFrame, c.visibleFrames[i]) << c.what << " #" << i;
            EXPECT_EQ(screen.name, c.names[i]) << c.what << " #" << i;
            EXPECT_EQ(screen.backingScaleFactor, c.scale) << c.what;
            // The frame leads back to the monitor's pixels.
            const Monitor& monitor = *std::find_if(c.monitors.begin(), c.monitors.end(),
                [&](const Monitor& m) { return m.name == screen.name; });
            EXPECT_EQ(layout.pixels(screen.frame), monitor.area) << c.what << " #" << i;
        }
    }
}

TEST(ScreenLayout, PointerPixelsBecomePointsInsideTheScreen)
{
    ScreenLayout layout({ { "L", { 0, 0, 1000, 600 }, false, 2 }, { "R", { 1000, 0, 800, 600 }, true, 2 } }, std::nullopt);
    // The primary's bottom-left pixel is the origin; its top row lies just below the frame's top.
    EXPECT_EQ(layout.point(1000, 599), (Point { 0, 0 }));
    EXPECT_EQ(layout.point(1000, 0), (Point { 0, 299.5 }));
    EXPECT_EQ(layout.point(1799, 599), (Point { 399.5, 0 }));
    EXPECT_EQ(layout.point(0, 599), (Point { -500, 0 }));
}

TEST(ScreenLayout, NoMonitorsNoScreens)
{
    EXPECT_TRUE(ScreenLayout({}, PixelRect { 0, 0, 10, 10 }).screens().empty());
}
