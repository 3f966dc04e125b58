/*
 * Checks how monitors in device pixels, with y running down, become screens in points, with y
 * running up from the primary's bottom-left corner. Tables give monitors and an optional work
 * area, and the expected frames follow in the order of the layout's screens: primary first, then
 * the others by x. The tests also go the other way, from frames and points back to pixels, so a
 * change to one direction of the conversion must be matched in the other. The first table uses one
 * scale for all monitors of a case, a later one mixes scales.
 */
#include "platform/display/x11/ScreenLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // With the primary on the right, the left monitor starts at 0 - 1280 = -1280, and its bottom
    // lies 1080 - 1024 = 56 above the primary's. At scale 2 the top panel's 64 pixels take 32
    // points off the height, 900 to 868, while y stays 0 because the bottom edge does not move.
    // The last case adds up to an x end that no 32-bit int can hold; the work area misses the
    // monitor, so the whole frame stays visible.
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
        // The table leaves the scale out of its monitors, so it is filled in on a copy. The lookup
        // by name further down reads the table's own monitors, which is enough because it uses
        // just their areas.
        for (Monitor& monitor : monitors)
            monitor.scale = c.scale;
        ScreenLayout layout(monitors, c.workArea);
        // Stops the test on a wrong count, since the loop indexes the screens by the number of
        // expected frames.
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
    // Rows count down and points up: (599 - 0) / 2 = 299.5, one pixel, or half a point, below the
    // frame's top at 300.
    EXPECT_EQ(layout.point(1000, 0), (Point { 0, 299.5 }));
    EXPECT_EQ(layout.point(1799, 599), (Point { 399.5, 0 }));
    // The left monitor's first column lies 1000 pixels before the primary's, which gives -1000 / 2
    // = -500.
    EXPECT_EQ(layout.point(0, 599), (Point { -500, 0 }));
}

// A 4K panel at scale 2 beside monitors at scale 1: each screen is its monitor's pixels over its
// own scale, neighbours stay neighbours in points, and pixels and points lead back to each other.
TEST(ScreenLayout, MonitorsAtTheirOwnScales)
{
    struct Case {
        const char* what;
        std::vector<Monitor> monitors;
        std::optional<PixelRect> workArea;
        std::vector<Rect> frames;
        std::vector<Rect> visibleFrames;
    };
    // In the first case the office monitor's bottom is 2160 - 1080 = 1080 pixels above the
    // primary's, or 540 points at the primary's scale. The work area's 60 rows at the top cost the
    // panel 30 points and the office monitor 60, each at its own scale. A panel on the left is
    // 3840 / 2 = 1920 points wide and so starts at -1920, touching the primary. The gap of 1000
    // pixels becomes 500 points: 1000 + 500 = 1500.
    const Case cases[] = {
        { "1080p right of a 4K primary, tops in line",
            { { "panel", { 0, 0, 3840, 2160 }, true, 2 }, { "office", { 3840, 0, 1920, 1080 }, false, 1 } },
            PixelRect { 0, 60, 5760, 2100 }, { { 0, 0, 1920, 1080 }, { 1920, 540, 1920, 1080 } },
            { { 0, 0, 1920, 1050 }, { 1920, 540, 1920, 1020 } } },
        { "1080p primary, a 4K panel on its left and another beyond it",
            { { "left", { 0, 0, 3840, 2160 }, false, 2 }, { "main", { 3840, 1080, 1920, 1080 }, true, 1 },
                { "right", { 5760, 1080, 1280, 1080 }, false, 1 } },
            std::nullopt, { { 0, 0, 1920, 1080 }, { -1920, 0, 1920, 1080 }, { 1920, 0, 1280, 1080 } },
            { { 0, 0, 1920, 1080 }, { -1920, 0, 1920, 1080 }, { 1920, 0, 1280, 1080 } } },
        { "a 1080p monitor above a 4K primary",
            { { "panel", { 0, 1080, 3840, 2160 }, true, 2 }, { "top", { 0, 0, 1920, 1080 }, false, 1 } }, std::nullopt,
            { { 0, 0, 1920, 1080 }, { 0, 1080, 1920, 1080 } }, { { 0, 0, 1920, 1080 }, { 0, 1080, 1920, 1080 } } },
        { "a gap between monitors counts at the primary's scale",
            { { "panel", { 0, 0, 2000, 1000 }, true, 2 }, { "far", { 3000, 0, 1000, 1000 }, false, 1 } }, std::nullopt,
            { { 0, 0, 1000, 500 }, { 1500, 0, 1000, 1000 } }, { { 0, 0, 1000, 500 }, { 1500, 0, 1000, 1000 } } },
    };
    for (const Case& c : cases) {
        ScreenLayout layout(c.monitors, c.workArea);
        ASSERT_EQ(layout.screens().size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Screen& screen = layout.screens()[i];
            // The result is dereferenced unchecked, so each screen must carry the name of a
            // monitor in the case, and names must differ within a case for the right one to be
            // found.
            const Monitor& monitor = *std::find_if(c.monitors.begin(), c.monitors.end(),
                [&](const Monitor& m) { return m.name == screen.name; });
            EXPECT_EQ(screen.frame, c.frames[i]) << c.what << " " << screen.name;
            EXPECT_EQ(screen.visibleFrame, c.visibleFrames[i]) << c.what << " " << screen.name;
            EXPECT_EQ(screen.backingScaleFactor, monitor.scale) << c.what << " " << screen.name;
            EXPECT_EQ(layout.pixels(screen.frame), monitor.area) << c.what << " " << screen.name;
            // The monitor's bottom-left and top-right pixels are its frame's corners.
            const PixelRect& area = monitor.area;
            EXPECT_EQ(layout.point(area.x, area.y + area.height - 1), (Point { screen.frame.x, screen.frame.y }))
                << c.what << " " << screen.name;
            Point topRight = layout.point(area.x + area.width - 1, area.y);
            // A pixel is 1 / scale points wide, so the last column of a 4K panel at scale 2 starts
            // at 1920 - 0.5 = 1919.5 points.
            EXPECT_EQ(topRight.x, screen.frame.maxX() - 1 / monitor.scale) << c.what << " " << screen.name;
            EXPECT_EQ(topRight.y, screen.frame.maxY() - 1 / monitor.scale) << c.what << " " << screen.name;
            // An empty rectangle carries the point back to pixels: 1919.5 * 2 = 3839, the panel's
            // last column.
            PixelRect pixel = layout.pixels({ topRight.x, topRight.y, 0, 0 });
            EXPECT_EQ(pixel.x, area.x + area.width - 1) << c.what << " " << screen.name;
        }
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            for (std::size_t j = i + 1; j < c.frames.size(); ++j) {
                const Rect& a = layout.screens()[i].frame;
                const Rect& b = layout.screens()[j].frame;
                // The comparisons are strict, so frames that share just an edge, such as one
                // ending and one starting at x 1920, do not overlap.
                bool overlap = a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
                EXPECT_FALSE(overlap) << c.what << " #" << i << " #" << j;
            }
        }
    }
}

TEST(ScreenLayout, NoMonitorsNoScreens)
{
    // A work area without monitors makes no screen of its own.
    EXPECT_TRUE(ScreenLayout({}, PixelRect { 0, 0, 10, 10 }).screens().empty());
}
