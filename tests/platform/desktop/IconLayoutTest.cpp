#include "platform/desktop/IconLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace dioravel;

namespace {

// A 1000 x 500 screen's visible frame: four rows of 104 points fit between the margins.
const Rect area { 0, 0, 1000, 500 };

}

TEST(IconLayout, FillsColumnsFromTheTopRight)
{
    auto centres = IconLayout::place(
        6, [](std::size_t) { return std::nullopt; }, area);
    std::vector<Point> expected {
        { 936, 452 },
        { 936, 348 },
        { 936, 244 },
        { 936, 140 }, // first column, downwards
        { 840, 452 },
        { 840, 348 },
    };
    EXPECT_EQ(centres, expected);
}

TEST(IconLayout, StoredPositionsStayAndTheirSlotsAreSkipped)
{
    // The second item was put near the first slot; the others fill the slots after it.
    std::map<std::size_t, Point> stored { { 1, { 930, 460 } }, { 3, { 100, 100 } } };
    auto centres = IconLayout::place(
        4,
        [&](std::size_t i) -> std::optional<Point> {
            auto found = stored.find(i);
            return found == stored.end() ? std::nullopt : std::optional<Point>(found->second);
        },
        area);
    EXPECT_EQ(centres, (std::vector<Point> { { 936, 348 }, { 930, 460 }, { 936, 244 }, { 100, 100 } }));
}

TEST(IconLayout, FramesAndHitAreasAroundTheCentre)
{
    Point centre { 100, 200 };
    EXPECT_EQ(IconLayout::frame(centre), (Rect { 68, 168, 64, 64 }));
    EXPECT_EQ(IconLayout::labelFrame(centre), (Rect { 52, 136, 96, 32 }));
    Rect hit = IconLayout::hitFrame(centre);
    struct Case {
        Point point;
        bool inside;
    };
    const Case cases[] = {
        { { 100, 200 }, true },
        { { 68, 168 }, true },
        { { 131.9, 231.9 }, true },
        { { 100, 150 }, true },
        { { 132, 200 }, false },
        { { 100, 232 }, false },
        { { 100, 140 }, true },
        { { 100, 135.9 }, false },
        { { 67.9, 200 }, false },
    };
    for (const Case& test : cases)
        EXPECT_EQ(IconLayout::contains(hit, test.point), test.inside) << test.point.x << ", " << test.point.y;
}

TEST(IconLayout, PlacesOutsideTheAreaAreBroughtJustInside)
{
    struct Case {
        Point centre;
        Point inside;
    };
    const Case cases[] = {
        { { 500, 250 }, { 500, 250 } },
        // Kept at twice today's scale: far beyond the right and the top.
        { { 2800, 1700 }, { 952, 468 } },
        { { -40, -40 }, { 48, 64 } },
        { { 500.4, 1000 }, { 500, 468 } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(IconLayout::inside(area, test.centre), test.inside) << test.centre.x << ", " << test.centre.y;
}

// After a monitor goes, or a scale change shrinks the screens in points, kept places lie on no
// screen: each comes to the free slot nearest to where it is brought just inside the main screen,
// so that none is lost off screen and none hides another.
TEST(IconLayout, PlacesOnNoScreenComeOntoTheMainOneWithoutPilingUp)
{
    // The main screen and one to its right, taller.
    const std::vector<Rect> screens { area, { 1000, 0, 800, 600 } };
    const Rect small { 0, 0, 200, 200 };
    struct Case {
        const char* what;
        std::vector<std::optional<Point>> known;
        std::vector<Point> expected;
        Rect main = area;
    };
    const Case cases[] = {
        { "places on either screen stay", { Point { 500, 250 }, Point { 1500, 550 } }, { { 500, 250 }, { 1500, 550 } } },
        { "far beyond the top right", { Point { 2800, 1700 } }, { { 936, 452 } } },
        { "in the gap above the main screen, beside the taller one", { Point { 400, 560 } }, { { 360, 452 } } },
        // The first column of a 2000 x 1000 screen, now 1000 x 500 at twice the scale.
        { "a column kept at half today's scale", { Point { 1936, 952 }, Point { 1936, 848 }, Point { 1936, 744 } },
            { { 936, 452 }, { 840, 452 }, { 936, 348 } } },
        { "a slot an icon on screen holds is not taken", { Point { 936, 452 }, Point { 2800, 1700 } }, { { 936, 452 }, { 840, 452 } } },
        { "an item without a place takes the next slot left", { std::nullopt, Point { 2800, 1700 } }, { { 936, 348 }, { 936, 452 } } },
        // One slot: the second stays where it is brought inside.
        { "with the grid full", { Point { 900, 900 }, Point { 900, 800 } }, { { 136, 152 }, { 152, 168 } }, small },
    };
    for (const Case& test : cases) {
        auto centres = IconLayout::place(
            test.known.size(), [&](std::size_t i) { return test.known[i]; }, test.main, screens);
        EXPECT_EQ(centres, test.expected) << test.what;
    }
}
