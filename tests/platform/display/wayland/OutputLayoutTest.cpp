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

// A fractional scale read from the mode and the logical size, which the compositor cuts to whole
// points: the buffer it gives is as large as the output where the scale divides it, and never
// larger (1280x720 at scale 3 was once 1280x721 pixels at scale 3.00469).
TEST(OutputLayout, AFractionalScaleMakesNoBufferLargerThanTheOutput)
{
    struct Case {
        int modeWidth, modeHeight, width, height;
        double scale;
        int pixelWidth, pixelHeight;
    };
    const Case cases[] = {
        { 1280, 720, 426, 240, 3, 1278, 720 },
        { 1024, 768, 682, 512, 1.5, 1023, 768 },
        { 1920, 1080, 960, 540, 2, 1920, 1080 },
        { 2560, 1440, 2048, 1152, 1.25, 2560, 1440 },
        { 1366, 768, 1092, 614, 768.0 / 614, 1366, 768 },
    };
    for (const Case& c : cases) {
        double scale = pixelsPerPoint(c.modeWidth, c.modeHeight, c.width, c.height);
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.modeWidth << "x" << c.modeHeight;
        Screen screen = OutputLayout({ { "DP-1", 0, 0, c.width, c.height, scale } }).screens().front();
        EXPECT_EQ(screen.pixelWidth(), c.pixelWidth) << c.modeWidth << "x" << c.modeHeight;
        EXPECT_EQ(screen.pixelHeight(), c.pixelHeight) << c.modeWidth << "x" << c.modeHeight;
    }
}

}
}
