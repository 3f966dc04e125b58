#include "core/Primitives/Noise.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;
using dioravel::test::GroundField;

namespace {

// The grass of a field, then the painter over tile (c, r).
template<typename Paint>
Canvas overGrass(const GroundField& field, Paint paint)
{
    Canvas canvas = field.blank();
    for (int r = 0; r < field.renderer.map.rows; ++r)
        for (int c = 0; c < field.renderer.map.cols; ++c)
            field.renderer.grass(canvas, c, r);
    paint(canvas);
    return canvas;
}

// The first tile of row 0 whose stone kind (hash with seed 21) lies in [low, high).
int columnWithStone(double low, double high)
{
    for (int c = 0;; ++c) {
        double f = Noise::hash(c, 0, 21);
        if (f >= low && f < high)
            return c;
    }
}

}

TEST(IceSheet, EnclosedIceReachesItsBorder)
{
    GroundField field(3, 3);
    for (auto& row : field.renderer.map.ice)
        row.assign(row.size(), true);
    const Palette& p = field.palette();
    Canvas canvas = field.blank();
    field.renderer.iceSheet(canvas, 1, 1);
    RGBA body[] = { p.ice, p.iceLight, p.ice.mix(p.iceDeep, 0.5), p.iceShine, p.iceDeep };
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            ASSERT_TRUE(std::ranges::find(body, canvas.get(x, y)) != std::end(body)) << x << ", " << y;
}

TEST(IceSheet, OpenSidesFrayIntoAFrostedRim)
{
    GroundField field(3, 3);
    field.renderer.map.ice[1][1] = true;
    const Palette& p = field.palette();
    const RGBA frost = p.iceLight.mix(p.grassLight, 0.5);
    Canvas grass = overGrass(field, [](Canvas&) {});
    Canvas canvas = overGrass(field, [&](Canvas& c) { field.renderer.iceSheet(c, 1, 1); });
    // Along the top: the outermost row is mostly grass, the second is all frost, the third is ice.
    int grassInOuterRow = 0;
    for (int x = 20; x < 28; ++x) {
        grassInOuterRow += canvas.get(x, 16) == grass.get(x, 16);
        EXPECT_TRUE(canvas.get(x, 16) == grass.get(x, 16) || canvas.get(x, 16) == frost) << x;
        EXPECT_EQ(canvas.get(x, 17), frost) << x;
        EXPECT_NE(canvas.get(x, 18), frost) << x;
    }
    EXPECT_GE(grassInOuterRow, 4);
    // The corners are rounded off to grass; the middle is ice.
    for (auto [x, y] : { std::pair { 16, 16 }, { 31, 16 }, { 16, 31 }, { 31, 31 }, { 17, 17 } })
        EXPECT_EQ(canvas.get(x, y), grass.get(x, y)) << x << ", " << y;
    EXPECT_NE(canvas.get(24, 24), grass.get(24, 24));
}

TEST(Cobble, OneBevelledStoneWithCutCorners)
{
    int c = columnWithStone(0.07, 0.55); // neither split, cracked nor worn
    GroundField field(c + 1, 1);
    field.renderer.map.cobble[0][std::size_t(c)] = true;
    const Palette& p = field.palette();
    Canvas grass = overGrass(field, [](Canvas&) {});
    Canvas canvas = overGrass(field, [&](Canvas& cv) { field.renderer.cobble(cv, c, 0); });
    double shade = 0.9 + 0.16 * Noise::hash(c, 0, 22);
    const int x0 = c * 16 + 1;
    auto inStone = [&](int k, int j) { return canvas.get(x0 + k, 1 + j) != grass.get(x0 + k, 1 + j); };
    int stone = 0;
    for (int j = -1; j <= 14; ++j)
        for (int k = -1; k <= 14; ++k)
            stone += inStone(k, j);
    EXPECT_EQ(stone, 14 * 14 - 4 * 3); // three pixels cut off each corner
    for (auto [k, j] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 }, { 13, 13 }, { 12, 13 }, { 13, 12 } })
        EXPECT_FALSE(inStone(k, j)) << k << ", " << j;
    // Lit along the top and left, dark along the bottom and right; next to a cut corner the lit
    // side wins.
    for (int k = 3; k <= 10; ++k) {
        EXPECT_EQ(canvas.get(x0 + k, 1), p.stoneTop.scaled(shade));
        EXPECT_EQ(canvas.get(x0 + k, 14), p.stoneDark.scaled(shade));
        EXPECT_EQ(canvas.get(x0, 1 + k), p.stoneTop.scaled(shade));
        EXPECT_EQ(canvas.get(x0 + 13, 1 + k), p.stoneDark.scaled(shade));
    }
}

TEST(Cobble, NeighbouringStonesLeaveATwoPixelSeamAndSplitStonesAGap)
{
    GroundField field(2, 1);
    field.renderer.map.cobble[0] = { true, true };
    Canvas grass = overGrass(field, [](Canvas&) {});
    Canvas canvas = overGrass(field, [&](Canvas& c) {
        field.renderer.cobble(c, 0, 0);
        field.renderer.cobble(c, 1, 0);
    });
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(canvas.get(15, y), grass.get(15, y));
        EXPECT_EQ(canvas.get(16, y), grass.get(16, y));
    }

    int c = columnWithStone(0, 0.07);
    GroundField split(c + 1, 1);
    Canvas splitGrass = overGrass(split, [](Canvas&) {});
    Canvas splitStone = overGrass(split, [&](Canvas& cv) { split.renderer.cobble(cv, c, 0); });
    for (int y = 1; y < 15; ++y) {
        for (int k : { 6, 7 })
            EXPECT_EQ(splitStone.get(c * 16 + 1 + k, y), splitGrass.get(c * 16 + 1 + k, y)) << k << ", " << y;
        EXPECT_NE(splitStone.get(c * 16 + 1 + 5, y), splitGrass.get(c * 16 + 1 + 5, y)) << y;
    }
}
