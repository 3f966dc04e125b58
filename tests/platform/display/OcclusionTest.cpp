/*
 * Checks when a stack of windows hides the wallpaper window from a monitor. Each row of one table
 * builds a stack, listed from the bottom up, and names the area to test; the loop at the end hands
 * both to Occlusion::covered together with our window's id. The rows vary geometry, stacking
 * order, window kind and window state, and each carries a text that is printed when its
 * expectation fails.
 */
#include "platform/display/x11/Occlusion.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dioravel;

namespace {

using Kind = StackedWindow::Kind;

constexpr XResourceId ours = 1;
constexpr PixelRect monitor { 0, 0, 1920, 1080 };

// Only viewable is switched on here. The fullscreen, hidden and drawn flags keep the defaults of
// StackedWindow, and rows that need another value set it through with().
StackedWindow window(XResourceId topLevel, PixelRect frame, Kind kind = Kind::Normal)
{
    StackedWindow entry;
    entry.topLevel = topLevel;
    entry.frame = frame;
    entry.viewable = true;
    entry.kind = kind;
    return entry;
}

StackedWindow wallpaper()
{
    return window(ours, monitor, Kind::Desktop);
}

// Takes the window by value, so the maximized window that several rows share stays as it is while
// each row gets its own variant.
template<typename Change>
StackedWindow with(StackedWindow entry, Change change)
{
    change(entry);
    return entry;
}

}

TEST(Occlusion, WindowsAboveOursCoverTheMonitor)
{
    struct Case {
        const char* what;
        std::vector<StackedWindow> stack;
        PixelRect area;
        bool covered;
    };
    const StackedWindow maximized = window(2, monitor);
    // A frame is x, y, width and height, so the two halves meet at column 960 and leave none open.
    // The hole is the 100 by 100 pixels from (900, 500) to (1000, 600), which none of the four
    // windows reaches. A dock that is not fullscreen does not cover alone, but it completes a
    // cover: 1040 rows of window plus 40 of dock make 1080, while 1000 plus 40 leave rows 1000 to
    // 1039 open.
    const Case cases[] = {
        { "nothing above", { wallpaper() }, monitor, false },
        { "a maximized window", { wallpaper(), maximized }, monitor, true },
        { "a larger window, partly off screen", { wallpaper(), window(2, { -50, -50, 2100, 1200 }) }, monitor, true },
        { "below ours it hides nothing", { maximized, wallpaper() }, monitor, false },
        { "one column of pixels left", { wallpaper(), window(2, { 0, 0, 1919, 1080 }) }, monitor, false },
        { "two halves together", { wallpaper(), window(2, { 0, 0, 960, 1080 }), window(3, { 960, 0, 960, 1080 }) },
            monitor, true },
        { "four overlapping quarters",
            { wallpaper(), window(2, { 0, 0, 1000, 600 }), window(3, { 900, 0, 1020, 600 }),
                window(4, { 0, 500, 1000, 580 }), window(5, { 900, 500, 1020, 580 }) },
            monitor, true },
        { "a hole between four windows",
            { wallpaper(), window(2, { 0, 0, 1000, 500 }), window(3, { 1000, 0, 920, 600 }),
                window(4, { 0, 500, 900, 580 }), window(5, { 900, 600, 1020, 480 }) },
            monitor, false },
        { "a window on the other monitor", { wallpaper(), window(2, { 1920, 0, 1920, 1080 }) }, monitor, false },
        { "the other monitor's own area", { wallpaper(), window(2, { 1920, 0, 1920, 1080 }) }, { 1920, 0, 1920, 1080 },
            true },
        { "a panel over everything", { wallpaper(), window(2, monitor, Kind::Dock) }, monitor, false },
        { "a panel fills the strip a maximized window leaves",
            { wallpaper(), window(2, { 0, 0, 1920, 1040 }), window(3, { 0, 1040, 1920, 40 }, Kind::Dock) }, monitor,
            true },
        { "a panel and a window that only lies on the other monitor",
            { wallpaper(), window(2, monitor, Kind::Dock), window(3, { 1920, 0, 1920, 1080 }) }, monitor, false },
        { "a window leaves a strip beside the panel",
            { wallpaper(), window(2, { 0, 0, 1920, 1000 }), window(3, { 0, 1040, 1920, 40 }, Kind::Dock) }, monitor,
            false },
        { "another desktop window", { wallpaper(), window(2, monitor, Kind::Desktop) }, monitor, false },
        { "a fullscreen window counts whatever its type",
            { wallpaper(), with(window(2, monitor, Kind::Dock), [](auto& w) { w.fullscreen = true; }) }, monitor, true },
        { "minimized but still mapped", { wallpaper(), with(maximized, [](auto& w) { w.hidden = true; }) }, monitor,
            false },
        { "unmapped", { wallpaper(), with(maximized, [](auto& w) { w.viewable = false; }) }, monitor, false },
        { "input only", { wallpaper(), with(maximized, [](auto& w) { w.drawn = false; }) }, monitor, false },
        { "ours not listed yet: every window counts as above", { maximized }, monitor, true },
        { "the root's children: our own frame, untyped, is no cover", { window(ours, monitor) }, monitor, false },
        { "an empty monitor is never covered", { wallpaper(), maximized }, { 0, 0, 0, 0 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Occlusion::covered(c.stack, ours, c.area), c.covered) << c.what;
}
