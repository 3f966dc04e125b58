/*
 * Checks trees, undergrowth and the water wheel through their pixels: canvas sizes, foot
 * positions, opaque outlines and a few landmark colours. Several tests paint the same seed twice
 * with one argument changed, so that a difference can only come from that argument. The wheel test
 * sorts pixels by their distance from the hub and applies a different rule to each ring.
 */
#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Buildings/Trees.h"
#include "core/HalfWorld/Buildings/WaterWheel.h"

#include "CanvasMask.h"
#include "DrawingWorld.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dioravel;
using test::opaqueMask;

namespace {

// The first and last columns of a row that are painted but not outlined.
std::pair<int, int> span(const Canvas& c, int y, RGBA outline)
{
    // A row with nothing but outline or empty pixels gives -1 for both ends. Gaps between the ends
    // go unnoticed.
    int first = -1;
    int last = -1;
    for (int x = 0; x < c.width(); ++x) {
        if (c.get(x, y).a > 0 && c.get(x, y) != outline) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return { first, last };
}

}

TEST(VillageTrees, SizesAndFeet)
{
    struct Case {
        PropArt art;
        int width, height;
    };
    const Case cases[] { { Trees::broadleaf(3, 1.0, Trees::leaf), 168, 200 }, { Trees::broadleaf(31, 0.8, Trees::leaf), 136, 160 },
        { Trees::pine(0, 0.9), 112, 192 }, { Trees::pine(1, 1.0), 124, 214 }, { Trees::pine(3, 1.1), 135, 235 } };
    for (const Case& c : cases) {
        EXPECT_EQ(c.art.canvas->width(), c.width);
        EXPECT_EQ(c.art.canvas->height(), c.height);
        // The cast rounds down, so the odd width of 135 puts the foot at column 67.
        EXPECT_EQ(c.art.footX, int(0.5 * c.width));
        EXPECT_EQ(c.art.footY, c.height - 9);
        EXPECT_EQ(c.art.canvas->get(c.art.footX, c.art.footY - 2).a, 255) << "the trunk stands on the foot";
    }
}

TEST(VillageTrees, FixedRampsIgnoreTheWorldAndShadesChangeOnlyColours)
{
    const PropArt leafy = Trees::broadleaf(12, 0.9, Trees::leaf);
    const PropArt conifer = Trees::pine(2, 1.0);
    {
        EXPECT_EQ(*Trees::broadleaf(12, 0.9, Trees::leaf).canvas, *leafy.canvas);
        EXPECT_EQ(*Trees::pine(2, 1.0).canvas, *conifer.canvas);
    }
    const PropArt pink = Trees::broadleaf(12, 0.9, Trees::blossom);
    // Equal masks with unequal canvases show that the shade recolours the tree without moving its
    // shape.
    EXPECT_EQ(opaqueMask(*pink.canvas), opaqueMask(*leafy.canvas));
    EXPECT_NE(*pink.canvas, *leafy.canvas);
    EXPECT_EQ(std::count(leafy.canvas->px.begin(), leafy.canvas->px.end(), Trees::blossom[4]), 0);
}

TEST(VillageTrees, FruitLandsOnlyOnTheCrown)
{
    constexpr RGBA red { 216, 64, 42, 255 };
    const Canvas plain = *Trees::broadleaf(31, 1.0, Trees::leaf).canvas;
    const Canvas fruited = *Trees::broadleaf(31, 1.0, Trees::leaf, red).canvas;
    // Without this the loop below would pass on a tree that bears no fruit at all.
    EXPECT_GT(std::count(fruited.px.begin(), fruited.px.end(), red), 0);
    for (std::size_t i = 0; i < plain.px.size(); ++i) {
        // Seed and scale are the same for both trees, so a pixel that differs was changed by the
        // fruit and must have been painted before.
        if (fruited.px[i] != plain.px[i]) {
            EXPECT_GT(plain.px[i].a, 0) << "fruit only over leaves or their outline ring";
        }
    }
}

TEST(Undergrowth, StumpLogAndFernGeometry)
{
    const PropArt stump1 = Trees::stump(1);
    const PropArt stump2 = Trees::stump(2);
    EXPECT_EQ(stump1.canvas->width(), 48);
    EXPECT_EQ(stump1.canvas->height(), 40);
    EXPECT_EQ(opaqueMask(*stump1.canvas), opaqueMask(*stump2.canvas)) << "the seed only varies the grain";
    // The painted part widens towards the ground, from 28 columns on row 25 to 42 on row 33.
    EXPECT_EQ(span(*stump1.canvas, 25, Trees::bark[0]), std::make_pair(10, 37));
    EXPECT_EQ(span(*stump1.canvas, 33, Trees::bark[0]), std::make_pair(3, 44));
    EXPECT_EQ(stump1.canvas->get(33, 11), (RGBA { 142, 98, 56, 255 })) << "the crack ends at (33, 11)";
    EXPECT_EQ(stump1.footX, 24);
    EXPECT_EQ(stump1.footY, 33);

    const PropArt log = Trees::log(1);
    EXPECT_EQ(opaqueMask(*log.canvas), opaqueMask(*Trees::log(7).canvas));
    constexpr RGBA pith { 154, 110, 64, 255 };
    // The 6 x 6 window reaches past the pith on all sides, so comparing the two truth values
    // proves both that the 2 x 4 core is there and that its colour goes no further.
    for (int y = 13; y <= 18; ++y)
        for (int x = 59; x <= 64; ++x)
            EXPECT_EQ(log.canvas->get(x, y) == pith, (x == 61 || x == 62) && y >= 14 && y <= 17) << x << "," << y;
    // Six marks stand 7 columns apart, from column 14 to 49. The darker pixel alternates between
    // rows 7 and 8, while the lighter one beside it stays on row 7.
    for (int m = 0; m < 6; ++m) {
        EXPECT_EQ(log.canvas->get(14 + 7 * m, m % 2 == 0 ? 7 : 8), (RGBA { 110, 154, 58, 255 }));
        EXPECT_EQ(log.canvas->get(15 + 7 * m, 7), (RGBA { 154, 203, 106, 255 }));
    }

    for (std::int64_t seed = 0; seed < 4; ++seed) {
        const PropArt fern = Trees::fern(seed);
        EXPECT_EQ(fern.canvas->width(), 40);
        EXPECT_EQ(fern.canvas->height(), 30);
        EXPECT_EQ(fern.canvas->get(20, 24), Trees::leaf[2]) << "every frond starts at the heart";
        EXPECT_DOUBLE_EQ(fern.sway, 0.2);
        EXPECT_EQ(*fern.canvas, *Trees::fern(seed).canvas);
    }
}

TEST(WaterWheel, FramesTurnPaddlesAndSpokesAroundAFixedRimAndHub)
{
    for (int radius : { 38, 12 }) {
        const std::vector<Canvas> frames = Buildings::wheelFrames(radius);
        // Leaves 4 pixels around the wheel on each side for the paddles and their outline: 84 for
        // a radius of 38, 32 for 12.
        const int n = 2 * radius + 8;
        ASSERT_EQ(frames.size(), 8u);
        for (const Canvas& frame : frames) {
            ASSERT_EQ(frame.width(), n);
            ASSERT_EQ(frame.height(), n);
        }
        const double c = n / 2.0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Distances run from pixel centres, hence the 0.5; n is even, so the hub lies on
                // the corner between four pixels.
                const double dx = x + 0.5 - c;
                const double dy = y + 0.5 - c;
                const double d = std::hypot(dx, dy);
                // The two rings that must not change between frames. For a radius of 38 they cover
                // distances above 33 up to 36, and above 12.16 up to 14.44.
                const bool still = (d > radius - 5 && d <= radius - 2) || (d > 0.32 * radius && d <= 0.38 * radius);
                const RGBA pixel = frames[0].get(x, y);
                if (still) {
                    for (const Canvas& frame : frames)
                        EXPECT_EQ(frame.get(x, y), pixel) << "rim and inner ring keep still";
                }
                // In the paddle zone, the opaque pixels that aren't outline must be wood: the
                // light shade in the upper left quarter, the darker one elsewhere. Only the first
                // frame is checked for this.
                if (d > radius - 1 && d <= radius + 3 && pixel.a == 255 && pixel != RGBA { 51, 36, 26, 255 }) {
                    EXPECT_EQ(pixel, dx < 0 && dy < 0 ? Buildings::plank[4] : Buildings::plank[2]) << "paddle at " << x << "," << y;
                }
                if (d > radius + 4.5) {
                    EXPECT_EQ(pixel.a, 0);
                }
            }
        }
        // Neighbouring frames have to differ, or the wheel would seem to stop for a step.
        for (std::size_t f = 1; f < frames.size(); ++f)
            EXPECT_NE(frames[f], frames[f - 1]);
    }
}
