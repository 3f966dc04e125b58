/*
 * Checks trees in two steps: treeShape works out the geometry from seed and scale, and tree paints
 * that geometry with the world's colours. The tests derive canvas size and foot from the shape,
 * bound its random parts, and show that a palette changes colours without touching the outline.
 */
#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Foundation/PaintContext.h"

#include "CanvasMask.h"
#include "DrawingWorld.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dioravel;
using test::opaqueMask;

TEST(GreeneryTree, VariantChoosesCrownSizeBranchesAndFoot)
{
    struct Case {
        std::int64_t seed;
        int variant;
        double rx, ry, trunkLength;
        std::size_t branches;
    };
    // The variant is the seed modulo 4, as 999 % 4 = 3 shows for a large seed. The radii are base
    // values before scale and random spread.
    const Case cases[] { { 4, 0, 30, 27, 18, 4 }, { 8, 0, 30, 27, 18, 4 }, { 5, 1, 22, 34, 18, 4 }, { 2, 2, 38, 23, 24, 5 },
        { 3, 3, 31, 26, 18, 4 }, { 999, 3, 31, 26, 18, 4 } };
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    for (double scale : { 0.75, 1.0 }) {
        for (const Case& c : cases) {
            const Greenery::TreeShape t = Greenery::treeShape(c.seed, scale);
            const PropArt art = Greenery::tree(c.seed, scale, world);
            EXPECT_EQ(t.variant, c.variant);
            EXPECT_EQ(t.branches.size(), c.branches);
            // Each radius varies between 0.9 and 1.08 of its scaled base: 38 at scale 0.75 is
            // 28.5, so 25.65 to 30.78. The 1e-9 absorbs floating-point error.
            EXPECT_GE(t.rx, c.rx * scale * 0.9 - 1e-9);
            EXPECT_LE(t.rx, c.rx * scale * 1.08 + 1e-9);
            EXPECT_GE(t.ry, c.ry * scale * 0.9 - 1e-9);
            EXPECT_LE(t.ry, c.ry * scale * 1.08 + 1e-9);
            EXPECT_EQ(art.canvas->width(), int(2 * t.rx) + 18);
            // The fraction is dropped after crown and trunk are added; cutting each on its own
            // could give one row less.
            EXPECT_EQ(art.canvas->height(), int(2 * t.ry + c.trunkLength * scale) + 10);
            EXPECT_EQ(art.footY, art.canvas->height() - 4);
            // Variant 3 stands four pixels left of the middle.
            EXPECT_EQ(art.footX, int(0.5 * art.canvas->width() - (c.variant == 3 ? 4 : 0)));
            EXPECT_DOUBLE_EQ(art.sway, 0.4);
        }
    }
    // Both seeds give variant 0, so the seed must also drive details within a variant.
    EXPECT_NE(*Greenery::tree(4, 1, world).canvas, *Greenery::tree(8, 1, world).canvas);
}

TEST(GreeneryTree, BlobsFillToTheirTargetAndGlintsFollowTheScale)
{
    struct Case {
        double scale;
        std::size_t target;
        std::size_t glints;
    };
    // The glint counts equal 18 * scale with the fraction dropped: 13.5 gives 13 and 16.2 gives
    // 16.
    for (Case c : { Case { 0.75, 10, 13 }, Case { 0.9, 13, 16 }, Case { 1.0, 15, 18 } }) {
        int reached = 0;
        for (std::int64_t seed = 1; seed <= 60; ++seed) {
            const Greenery::TreeShape t = Greenery::treeShape(seed, c.scale);
            // There is a blob for each branch plus two more, whatever the fill adds.
            const std::size_t fixed = t.branches.size() + 2;
            EXPECT_LE(t.blobs.size(), std::max(c.target, fixed));
            EXPECT_GE(t.blobs.size(), fixed);
            // The fill may stop short, so reaching the target is counted and not demanded of each
            // seed.
            reached += t.blobs.size() == c.target;
            EXPECT_TRUE(std::is_sorted(t.blobs.begin(), t.blobs.end(), [](auto& a, auto& b) { return a.y < b.y; }));
            ASSERT_EQ(t.glints.size(), c.glints);
            for (PropArt::Point g : t.glints) {
                // Glints stay up and to the left of the crown's centre, with one pixel of slack.
                EXPECT_LE(g.x, t.cx - 0.1 * t.rx + 1) << "glints sit toward the light";
                EXPECT_LE(g.y, t.cy - 0.1 * t.ry + 1);
            }
        }
        EXPECT_GT(reached, 50) << "the fill nearly always reaches its target";
    }
}

TEST(GreeneryTree, PalettesChangeColoursNotShapes)
{
    Theme green = test::worldIn(LightKind::day);
    Theme autumn = green;
    autumn.spec.palette.leaves = { { { { 90, 40, 20, 255 }, { 120, 60, 25, 255 }, { 160, 80, 30, 255 }, { 190, 110, 40, 255 },
        { 210, 140, 50, 255 }, { 230, 170, 70, 255 } } } };
    PropArt a = [&] {
        const WorldPaintContext world = WorldPaintContext::of(green.spec);
        return Greenery::tree(17, 0.9, world);
    }();
    const WorldPaintContext world = WorldPaintContext::of(autumn.spec);
    PropArt b = Greenery::tree(17, 0.9, world);
    // Equal masks mean that no colour feeds into the geometry.
    EXPECT_EQ(opaqueMask(*a.canvas), opaqueMask(*b.canvas));
    EXPECT_NE(*a.canvas, *b.canvas);
    const auto ramp = Greenery::leafRamp(world);
    // The ramp puts one darker shade in front, so palette leaf i sits at index i + 1.
    EXPECT_EQ(ramp[1], world.palette.leaves[0]);
    EXPECT_EQ(ramp[6], world.palette.leaves[5]);
    EXPECT_EQ(ramp[0], world.palette.leaves[0].mix({ 14, 20, 24, 255 }, 0.45));
}
