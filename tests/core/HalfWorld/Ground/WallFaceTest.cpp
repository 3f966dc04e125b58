/*
 * Tests the painting of wall faces and stairs pixel by pixel. A Wall sets up rows of face tiles,
 * facesOf paints them on a blank canvas, and the tests compare rows and columns with the palette.
 * Brick courses and steps are counted from the top of the world and not of each tile, so the
 * expected patterns are worked out from canvas coordinates. Caps, foot edges and icicles depend on
 * where a tile stands in its wall, so walls of several heights are tried.
 */
#include "core/Primitives/Noise.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

// A wall `height` faces tall across a field 5 tiles wide, starting in row 1.
struct Wall : GroundField {
    // The two extra rows leave open ground above and below the wall. The top one also gives snow a
    // place to reach into, as the icicle test checks.
    explicit Wall(int height, FieldSpec spec = {})
        : GroundField(5, height + 2, spec)
    {
        for (int r = 1; r <= height; ++r)
            set(0, 4, r, Tile::face);
    }
};

// Paints nothing but face tiles, so the other tiles stay blank except where a face draws beyond
// its own tile. Rows go from top to bottom; where drawings overlap, the later one wins.
Canvas facesOf(const GroundField& field)
{
    Canvas canvas = field.blank();
    for (int r = 0; r < field.renderer.map.rows; ++r) {
        for (int c = 0; c < field.renderer.map.cols; ++c) {
            if (field.renderer.map.tiles[std::size_t(r)][std::size_t(c)] == Tile::face)
                field.renderer.face(canvas, c, r);
        }
    }
    return canvas;
}

int countInRow(const Canvas& canvas, int y, RGBA colour)
{
    int n = 0;
    for (int x = 0; x < canvas.width(); ++x)
        n += canvas.get(x, y) == colour;
    return n;
}

}

TEST(WallFace, MortarCoursesFollowTheWorldAcrossTiles)
{
    Wall field(2);
    Canvas canvas = facesOf(field);
    const RGBA mortar = field.palette().brickMortar;
    // The lower face tile (rows 32 ... 47) is bare brick: rows 35, 41 and 47 are mortar.
    for (int y = 32; y < 47; ++y) {
        SCOPED_TRACE(y);
        // Row 32 leaves a remainder of 2, so the first mortar row is 35 and not the sixth row of
        // the tile. The loop stops before row 47, which the foot edge covers.
        if (y % 6 == 5) {
            EXPECT_EQ(countInRow(canvas, y, mortar), canvas.width());
            continue;
        }
        // The head joints of odd courses sit seven pixels left of those of even ones.
        int shift = (y / 6) % 2 == 1 ? 7 : 0;
        // Row 32 is in course 5, which is odd, with joints at x = 6, 20, 34; row 36 is in course
        // 6, with joints at 13, 27, 41. As 14 does not divide 16, a pattern restarted in each tile
        // would fail.
        for (int x = 0; x < canvas.width(); ++x)
            EXPECT_EQ(canvas.get(x, y) == mortar, (x + shift) % 14 == 13) << x;
    }
}

TEST(WallFace, CapOnTheTopTileAndEdgeAtTheFoot)
{
    // The wall starts in tile row 1, so its cap is at row 16 for every height. The foot is the
    // last row of the lowest face: (3 + 1) x 16 - 1 = 63 for height 3.
    struct Case {
        int height;
        int capRow;
        std::vector<int> edgeRows;
    } cases[] = { { 1, 16, { 31 } }, { 2, 16, { 47 } }, { 3, 16, { 63 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Wall field(c.height);
        const Palette& p = field.palette();
        Canvas canvas = facesOf(field);
        for (int x = 0; x < canvas.width(); ++x) {
            // The first column of each tile is a joint between cap stones and has darker colours
            // in rows 1 to 4 of the cap.
            bool seam = x % 16 == 0;
            // Rows 16 to 22 from the top down. The mortar in the last one lies right under the
            // cap, outside the six-row rhythm of the courses.
            RGBA expected[] = { p.capTop, seam ? p.cap : p.capTop, seam ? p.stoneDark : p.cap, seam ? p.stoneDark : p.cap,
                seam ? p.stoneDark : p.cap, p.edge, p.brickMortar };
            for (int i = 0; i < 7; ++i)
                ASSERT_EQ(canvas.get(x, c.capRow + i), expected[i]) << x << ", row " << i;
        }
        // Every lower face tile starts with bricks, not a cap; only the lowest row of the wall is edge.
        for (int r = 2; r <= c.height; ++r)
            EXPECT_EQ(countInRow(canvas, r * 16, p.capTop), 0) << "tile row " << r;
        // Checks both ways: the foot and the cap's lower rim at row 21 must be edge all the way
        // across, and no other row of the wall may be.
        for (int y = 16; y < (c.height + 1) * 16; ++y)
            EXPECT_EQ(countInRow(canvas, y, p.edge) == canvas.width(), y == c.edgeRows[0] || y == c.capRow + 5) << y;
    }
}

TEST(WallFace, SnowyWallsGrowIciclesOnlyWhereTheWallGoesOn)
{
    // A wall of height 1 has its cap and its foot in the same tile, with no face below for icicles
    // to hang over.
    for (int height : { 1, 2 }) {
        Wall field(height, { .snow = true });
        Canvas canvas = facesOf(field);
        int icicles = std::ranges::count(canvas.px, field.palette().icicleDark);
        if (height == 1)
            EXPECT_EQ(icicles, 0);
        else
            EXPECT_GT(icicles, 0);
        // The snow reaches one row into the tile above the wall.
        EXPECT_EQ(countInRow(canvas, 15, field.palette().grassTip), canvas.width());
    }
}

TEST(WallFace, CliffWallsGetRockInsteadOfBrick)
{
    Wall field(2, { .walls = WorldSpec::Walls::cliff });
    Canvas canvas = facesOf(field);
    EXPECT_EQ(std::ranges::count(canvas.px, field.palette().brickMortar), 0);
    // Painting the same tiles with cliff alone, in the same order, must give an equal canvas: a
    // cliff face gets no cap, edge or brick on top of its rock.
    Canvas rock = field.blank();
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < 5; ++c)
            field.renderer.cliff(rock, c, r);
    }
    EXPECT_EQ(canvas, rock);
}

TEST(Stairs, StepRowsAndTheirSnow)
{
    for (bool snow : { false, true }) {
        SCOPED_TRACE(snow);
        GroundField field(2, 3, { .snow = snow });
        const Palette& p = field.palette();
        Canvas canvas = field.blank();
        // The tiles are not set to stairs first; stairs paints the column and row it is given.
        for (int r = 0; r < 3; ++r)
            field.renderer.stairs(canvas, 1, r);
        for (int y = 0; y < 48; ++y) {
            // Steps are five rows high and run on across tiles: row 16 is already the second row
            // of its step. The rows with k = 1 and 2 are not checked.
            int k = y % 5;
            for (int x = 16; x < 32; ++x) {
                RGBA pixel = canvas.get(x, y);
                // Bare steps may also show a shade 8% darker; under snow the colours must match
                // exactly.
                auto is = [&](RGBA colour) { return pixel == colour || (!snow && pixel == colour.scaled(0.92)); };
                if (k == 4) {
                    ASSERT_TRUE(is(p.stoneDark)) << x << ", " << y; // step fronts stay bare under snow
                } else if (k == 3) {
                    ASSERT_TRUE(is(p.stone)) << x << ", " << y;
                } else if (k == 0) {
                    // Snow replaces the colour of a step's top row; the stone in rows 3 and 4 is
                    // the same with or without it.
                    ASSERT_TRUE(is(snow ? p.grassTip : p.stoneTop)) << x << ", " << y;
                }
            }
        }
    }
}
