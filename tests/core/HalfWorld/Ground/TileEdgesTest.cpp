#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

using Layout = WorldSpec::Layout;

// A plain canvas of one grey, so that shading shows as a known colour.
Canvas plainGrey(const GroundField& field)
{
    return Canvas(field.renderer.map.cols * 16, field.renderer.map.rows * 16, { 100, 100, 100, 255 });
}

const RGBA shaded = RGBA { 100, 100, 100, 255 }.scaled(0.7);

// The shaded pixels of row y from column x on, up to the first unshaded one.
int shadeRun(const Canvas& canvas, int x, int y)
{
    int n = 0;
    while (canvas.get(x + n, y) == shaded)
        ++n;
    return n;
}

}

TEST(TileEdges, QuayLipsAreFourOrFivePixelsWide)
{
    for (bool snow : { false, true }) {
        SCOPED_TRACE(snow);
        GroundField field(3, 2, { .layout = Layout::arctic, .snow = snow });
        field.at(0, 0) = Tile::water;
        field.at(2, 0) = Tile::water;
        const Palette& p = field.palette();
        Canvas canvas = plainGrey(field);
        field.renderer.edges(canvas, 1, 0);
        int icicles = 0;
        for (int y = 0; y < 16; ++y) {
            // Left lip grows right from x = 16, right lip grows left from x = 31.
            for (auto [outer, step] : { std::pair { 16, 1 }, { 31, -1 } }) {
                int width = 0;
                while (width < 8 && canvas.get(outer + step * width, y) != RGBA { 100, 100, 100, 255 })
                    ++width;
                ASSERT_TRUE(width == 4 || width == 5) << y;
                EXPECT_EQ(canvas.get(outer, y), p.edge);
                EXPECT_EQ(canvas.get(outer + step, y), p.stoneDark);
                EXPECT_EQ(canvas.get(outer + step * (width - 1), y), p.cap);
                icicles += canvas.get(outer - step, y) == p.icicle;
            }
        }
        EXPECT_EQ(icicles > 0, snow);
    }
}

TEST(TileEdges, LowGroundUnderWaterGetsAWetLipOnlyOffGeneratedMaps)
{
    for (Tile above : { Tile::water, Tile::bridge }) {
        for (Layout layout : { Layout::arctic, Layout::generated }) {
            GroundField field(2, 2, { .layout = layout });
            field.at(1, 0) = above;
            field.at(0, 1) = Tile::face; // a wall on the left: its shadow shows only on generated maps
            const Palette& p = field.palette();
            Canvas canvas = plainGrey(field);
            field.renderer.edges(canvas, 1, 1);
            if (layout == Layout::arctic) {
                for (int x = 16; x < 32; ++x) {
                    EXPECT_EQ(canvas.get(x, 16), p.seaLight.mix(p.iceShine, 0.4));
                    EXPECT_EQ(canvas.get(x, 17), p.stoneLight);
                }
                EXPECT_EQ(shadeRun(canvas, 16, 24), 0);
            } else {
                EXPECT_EQ(canvas.get(20, 16), shaded);
                EXPECT_GE(shadeRun(canvas, 16, 24), 5);
            }
        }
    }
}

TEST(TileEdges, ShadowsAtTheFootOfWalls)
{
    // Under a face with a face to the left: the wall-foot band (6 or 7 rows) and the left-wall band
    // (5 or 6 columns), shaded twice where they overlap. With the face only up-left: the corner.
    GroundField both(2, 2);
    both.at(1, 0) = Tile::face;
    both.at(0, 1) = Tile::face;
    Canvas canvas = plainGrey(both);
    both.renderer.edges(canvas, 1, 1);
    for (int x = 22; x < 32; ++x) {
        int rows = 0;
        while (canvas.get(x, 16 + rows) == shaded)
            ++rows;
        EXPECT_TRUE(rows == 6 || rows == 7) << x;
    }
    for (int y = 23; y < 32; ++y)
        EXPECT_TRUE(shadeRun(canvas, 16, y) == 5 || shadeRun(canvas, 16, y) == 6) << y;
    EXPECT_EQ(canvas.get(16, 16), shaded.scaled(0.7));

    GroundField corner(2, 2);
    corner.at(0, 0) = Tile::face;
    Canvas cornerCanvas = plainGrey(corner);
    corner.renderer.edges(cornerCanvas, 1, 1);
    int widths[] = { 5, 5, 4, 4, 3, 3, 0 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(shadeRun(cornerCanvas, 16, 16 + i), widths[i]) << i;
}

TEST(TileEdges, StairShadowsNarrowDownTheFlight)
{
    GroundField field(2, 3);
    for (int r = 0; r < 3; ++r) {
        field.at(0, r) = Tile::face;
        field.at(1, r) = Tile::stairs;
    }
    Canvas canvas = plainGrey(field);
    for (int r = 0; r < 3; ++r)
        field.renderer.edges(canvas, 1, r);
    for (int y = 0; y < 48; ++y) {
        int startOfTile = y % 16;
        int expected = y < 16 ? 9 - startOfTile / 4 : 5 - startOfTile / 4; // each tile counts from the one above
        EXPECT_EQ(shadeRun(canvas, 16, y), expected) << y;
    }
    // Without a wall on the left the stairs get nothing.
    GroundField open(2, 1);
    open.at(1, 0) = Tile::stairs;
    Canvas openCanvas = plainGrey(open);
    open.renderer.edges(openCanvas, 1, 0);
    EXPECT_EQ(openCanvas, plainGrey(open));
}

TEST(TileEdges, RailingsAndSideRims)
{
    for (Layout layout : { Layout::arctic, Layout::generated }) {
        SCOPED_TRACE(std::string(rawValue(layout)));
        GroundField field(3, 3, { .layout = layout });
        field.at(1, 1) = Tile::face;
        field.at(2, 1) = Tile::stairs; // railing on the right
        const Palette& p = field.palette();
        Canvas canvas = plainGrey(field);
        field.renderer.edges(canvas, 1, 1);
        RGBA rail[] = { p.edge, p.capTop, p.cap, p.cap.scaled(0.9), p.edge };
        for (int y = 17; y < 32; ++y)
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(canvas.get(27 + i, y), rail[i]) << y;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(canvas.get(27 + i, 15), p.edge); // the cap, in the tile above
        // The left side faces low ground: a stone rim, except on generated maps; a joint at row 16.
        bool rim = layout != Layout::generated;
        EXPECT_EQ(canvas.get(16, 20) == p.edge && canvas.get(17, 20) == p.capTop && canvas.get(18, 20) == p.cap, rim);
        EXPECT_EQ(canvas.get(17, 16) == p.stoneDark && canvas.get(18, 16) == p.stoneDark, rim);
    }
}
