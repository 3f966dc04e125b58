#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

using Layout = WorldSpec::Layout;

// A canvas whose every pixel tells its own position, so a copied pixel shows where it came from.
Canvas positions(int width, int height)
{
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.set(x, y, { std::uint8_t(x), std::uint8_t(y), 7, 255 });
    return canvas;
}

}

TEST(PlanEdges, NothingWithoutAPlan)
{
    GroundField field(4, 4, FieldSpec { .layout = Layout::arctic });
    field.set(0, 3, 2, Tile::water);
    field.at(1, 1) = Tile::upper;
    Canvas canvas = positions(64, 64);
    Canvas before = canvas;
    field.renderer.planEdges(canvas);
    EXPECT_EQ(canvas, before);
}

TEST(PlanEdges, LipsOnlyWhereRaisedGroundLiesBelowLowGround)
{
    GroundField field(4, 3, FieldSpec { .layout = Layout::baked });
    field.renderer.map.theme.spec.plan = LayoutPlan {};
    field.at(0, 0) = Tile::upper; // top row: no lip
    field.at(1, 1) = Tile::upper; // under lower ground: a lip
    field.at(2, 0) = Tile::face;
    field.at(2, 1) = Tile::upper; // under a face: none
    const Palette& p = field.palette();
    Canvas canvas(64, 48, { 100, 100, 100, 255 });
    field.renderer.planEdges(canvas);
    for (int x = 16; x < 32; ++x) {
        EXPECT_EQ(canvas.get(x, 16), p.edge);
        EXPECT_EQ(canvas.get(x, 17), p.capTop);
        EXPECT_EQ(canvas.get(x, 18), p.cap);
        EXPECT_LT(canvas.get(x, 15).r, 100);
    }
    for (int x : { 5, 40 })
        for (int y : { 0, 15, 16, 17 })
            EXPECT_EQ(canvas.get(x, y), (RGBA { 100, 100, 100, 255 })) << x << ", " << y;
}

TEST(PlanEdges, ShoreColumnsPullBackSevenPixels)
{
    // Water, land, water: the land tile's columns 0-6 copy from 7 right, 9-15 from 7 left; 7 and
    // 8 stay. The canvas is read as it changes, so the left water tile's pulled pixels are seen.
    GroundField field(3, 1, FieldSpec { .layout = Layout::baked });
    field.at(0, 0) = Tile::water;
    field.at(2, 0) = Tile::water;
    Canvas canvas = positions(48, 16);
    field.renderer.pullBackShores(canvas);
    // Columns 9-13 read 2-6, which have already taken 9-13's own right-hand sources.
    const int sourceColumn[16] = { 7, 8, 9, 10, 11, 12, 13, 7, 8, 9, 10, 11, 12, 13, 7, 8 };
    for (int xo = 0; xo < 16; ++xo)
        EXPECT_EQ(canvas.get(16 + xo, 8).r, 16 + sourceColumn[xo]) << xo;
}

TEST(PlanEdges, WaterUnderLandCopiesFromLowerRows)
{
    GroundField field(1, 3, FieldSpec { .layout = Layout::baked });
    field.at(0, 1) = Tile::water;
    field.at(0, 2) = Tile::water;
    Canvas canvas = positions(16, 48);
    field.renderer.pullBackShores(canvas);
    for (int yo = 0; yo < 16; ++yo)
        EXPECT_EQ(canvas.get(8, 16 + yo).g, yo <= 10 ? 16 + yo + (yo < 5 ? 11 : 6) : 16 + yo) << yo;
}

TEST(PlanEdges, ReEdgingLeavesTilesAwayFromTheShore)
{
    GroundField field(6, 6, FieldSpec { .layout = Layout::baked });
    field.set(0, 5, 0, Tile::water);
    Canvas canvas = positions(96, 96);
    field.renderer.reEdgeShores(canvas);
    // Rows 2 and below have no water neighbour; the shore rows foam on the water side and shade
    // on the land side.
    for (int y = 32; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ(canvas.get(x, y), positions(96, 96).get(x, y)) << x << ", " << y;
    EXPECT_NE(canvas, positions(96, 96));
}

TEST(Sand, OnlyAboveHalfTheFieldAndDarkForNamedBiomes)
{
    GroundField field(3, 3);
    field.renderer.map.sand.assign(3, std::vector<bool>(3, false));
    field.renderer.map.sandBlur.assign(3, std::vector<double>(3, 0.0));
    field.renderer.map.sand[1][1] = true;
    field.renderer.map.sandBlur[1][1] = 1.0;
    Canvas canvas = field.blank();
    field.renderer.sand(canvas, 1, 1);
    int painted = 0;
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 32; ++x) {
            bool sandy = canvas.get(x, y).a != 0;
            EXPECT_EQ(sandy, field.renderer.sandField(x, y) > 0.5) << x << ", " << y;
            painted += sandy;
        }
    }
    EXPECT_GT(painted, 100);
    // The same sand on a forest biome is darker; "Forest" is not that biome.
    auto meanRed = [&](const char* biome) {
        field.renderer.map.theme.spec.plan = LayoutPlan {};
        field.renderer.map.theme.spec.plan->biome = biome;
        Canvas c = field.blank();
        field.renderer.sand(c, 1, 1);
        int sum = 0;
        for (RGBA pixel : c.px)
            sum += pixel.a ? pixel.r : 0;
        return sum;
    };
    EXPECT_LT(meanRed("forest"), meanRed("Forest"));
    EXPECT_EQ(meanRed("Forest"), meanRed("beach"));
}
