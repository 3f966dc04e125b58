#include "platform/desktop/IconLayout.h"

#include <gtest/gtest.h>

#include <map>

using namespace dioravel;

namespace {

// A 1000 x 500 screen's visible frame: four rows of 104 points fit between the margins.
const Rect area { 0, 0, 1000, 500 };

}

TEST(IconLayout, FillsColumnsFromTheTopRight)
{
    auto centres = IconLayout::place(6, [](std::size_t) { return std::nullopt; }, area);
    std::vector<Point> expected {
        { 936, 452 }, { 936, 348 }, { 936, 244 }, { 936, 140 }, // first column, downwards
        { 840, 452 }, { 840, 348 },
    };
    EXPECT_EQ(centres, expected);
}

TEST(IconLayout, StoredPositionsStayAndTheirSlotsAreSkipped)
{
    // The second item was put near the first slot; the others fill the slots after it.
    std::map<std::size_t, Point> stored { { 1, { 930, 460 } }, { 3, { 100, 100 } } };
    auto centres = IconLayout::place(4,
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
        { { 100, 200 }, true }, { { 68, 168 }, true }, { { 131.9, 231.9 }, true }, { { 100, 150 }, true },
        { { 132, 200 }, false }, { { 100, 232 }, false }, { { 100, 140 }, true }, { { 100, 135.9 }, false }, { { 67.9, 200 }, false },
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
