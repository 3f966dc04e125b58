#include "platform/display/wayland/OutputLayout.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

struct LayoutCase {
    const char* name;
    std::vector<OutputPlace> outputs;
    std::vector<Screen> screens;
};

class OutputLayoutScreens : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(OutputLayoutScreens, FlipsToPointsWithYUpFromThePrimarysBottomLeft)
{
    EXPECT_EQ(OutputLayout(GetParam().outputs).screens(), GetParam().screens);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputLayoutScreens,
    ::testing::Values(
        LayoutCase { "one", { { "DP-1", 0, 0, 1280, 720, 1 } }, { { { 0, 0, 1280, 720 }, { 0, 0, 1280, 720 }, 1, "DP-1" } } },
        // A taller output to the right reaches below the primary's bottom edge.
        LayoutCase { "sideBySide", { { "DP-1", 0, 0, 1280, 720, 1 }, { "DP-2", 1280, 0, 1024, 768, 2 } },
            { { { 0, 0, 1280, 720 }, { 0, 0, 1280, 720 }, 1, "DP-1" },
                { { 1280, -48, 1024, 768 }, { 1280, -48, 1024, 768 }, 2, "DP-2" } } },
        // The output at the logical origin is the primary wherever the compositor lists it; the
        // others follow by x.
        LayoutCase { "primaryListedLast",
            { { "right", 1920, 0, 800, 600, 1 }, { "left", -800, 100, 800, 600, 1.5 }, { "main", 0, 0, 1920, 1080, 1 } },
            { { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 }, 1, "main" },
                { { -800, 380, 800, 600 }, { -800, 380, 800, 600 }, 1.5, "left" },
                { { 1920, 480, 800, 600 }, { 1920, 480, 800, 600 }, 1, "right" } } },
        // Without one at the origin the first listed is the primary; an output not yet sized
        // is left out.
        LayoutCase { "noneAtOrigin", { { "A", 100, 50, 640, 480, 1 }, { "unsized", 0, 0, 0, 0, 1 } },
            { { { 0, 0, 640, 480 }, { 0, 0, 640, 480 }, 1, "A" } } },
        LayoutCase { "none", {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputLayout, PlacesOnAnOutputBecomeGlobalPoints)
{
    OutputLayout layout({ { "DP-1", 0, 0, 1280, 720, 1 }, { "DP-2", 1280, 0, 1024, 768, 2 } });
    EXPECT_EQ(layout.point("DP-1", 0, 0), (Point { 0, 720 }));
    EXPECT_EQ(layout.point("DP-1", 200.5, 220), (Point { 200.5, 500 }));
    EXPECT_EQ(layout.point("DP-2", 10, 20), (Point { 1290, 700 }));
    EXPECT_EQ(layout.point("gone", 10, 20), std::nullopt);
}

}
}
