/*
 * These tests paint single passes of the village ground onto a flat canvas and read back chosen
 * pixels, then judge the complete painting as a whole. For a single pass, a small field of tiles
 * is set up first, a blank canvas is taken from it, and the pass is called directly, so a pixel
 * that still has the blank colour was not painted. The complete village is rendered once on first
 * use and shared by the tests that compare, search or hash it.
 */
#include "core/HalfWorld/Foundation/Fnv1a.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Village/Village.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "tests/support/ColourCount.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

constexpr int T = 32;
constexpr RGBA wallCap { 200, 196, 184, 255 };
constexpr RGBA outline { 69, 66, 60, 255 };
constexpr RGBA lit { 190, 186, 172, 255 };
constexpr RGBA grassLight { 126, 149, 49, 255 };
constexpr RGBA grassDark { 93, 114, 38, 255 };
constexpr RGBA midWater { 59, 120, 168, 255 };
constexpr RGBA pad { 94, 154, 54, 255 };
// Marks untouched pixels. The tests can tell painted from unpainted only as long as a pass does
// not produce exactly this colour.
constexpr RGBA blankColour { 100, 120, 140, 255 };

// A small field of lower ground with the given tiles set, painted at 32 pixels a tile.
struct Field {
    VillageGroundRenderer renderer;

    Field(int cols, int rows)
        : renderer { WorldMap(Theme::village(), T, cols, rows) }
    {
    }
    // Takes the column first although the tiles are stored by row, and returns the field so that
    // calls can be chained. The indexes are not checked, so both must lie inside the map.
    Field& with(int c, int r, Tile kind)
    {
        renderer.map.tiles[std::size_t(r)][std::size_t(c)] = kind;
        return *this;
    }
    Canvas blank() const { return Canvas(renderer.map.cols * T, renderer.map.rows * T, blankColour); }
};

const Canvas& villageGround()
{
    // The lambda runs on the first call only. Later callers get the same canvas by const
    // reference, so no test can alter it for another.
    static const Canvas ground = [] {
        return VillageGroundRenderer { WorldMap(Theme::village()) }.render();
    }();
    return ground;
}

std::uint64_t groundDigest(const Canvas& canvas)
{
    // Hashes the raw bytes of the pixels in storage order, so the digest also depends on the
    // memory layout of RGBA. Width and height are not part of it.
    return fnv1a64({ reinterpret_cast<const char*>(canvas.px.data()), canvas.px.size() * sizeof(RGBA) });
}

class VillageGround : public ::testing::Test { };

TEST_F(VillageGround, RendersTheSamePixelsEveryTime)
{
    const Canvas& first = villageGround();
    // 2112 is 66 columns of 32 pixels and 1344 is 42 rows of 32.
    ASSERT_EQ(first.width(), 2112);
    ASSERT_EQ(first.height(), 1344);
    // The second picture comes from a new map and a new renderer, so the comparison covers
    // building the map as well as painting it.
    Canvas second = VillageGroundRenderer { WorldMap(Theme::village()) }.render();
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(std::ranges::all_of(first.px, [](RGBA p) { return p.a == 255; })) << "every pixel is painted opaque";
}

TEST_F(VillageGround, TheGroundRendererHandsOutThePaintedVillageOnceForAll)
{
    Village::installGround();
    GroundRenderer renderer { WorldMap(Theme::village()), PaintContext::of(Theme::village().spec) };
    auto first = renderer.render();
    ASSERT_TRUE(first);
    EXPECT_TRUE(**first == villageGround());
    auto second = renderer.render();
    ASSERT_TRUE(second);
    // Compares addresses, not pixels: a second painting with identical content would fail here.
    EXPECT_EQ(second->get(), first->get());
}

TEST_F(VillageGround, WallTopAndFootFollowTheTilesAboveAndBelow)
{
    // The wall fills rows 1 and 2 of column 1, with lower ground above and below it. It spans y =
    // 32 to 95, and the joint between its two tiles lies between y = 63 and 64.
    Field field(3, 4);
    field.with(1, 1, Tile::face).with(1, 2, Tile::face);
    Canvas canvas = field.blank();
    field.renderer.face(canvas, 1, 1);
    field.renderer.face(canvas, 1, 2);
    EXPECT_EQ(canvas.get(T + 5, T), wallCap) << "the top face has a cap";
    EXPECT_EQ(canvas.get(T + 5, T + 9), outline);
    EXPECT_NE(canvas.get(T + 5, 2 * T), wallCap) << "a face under a face has none";
    EXPECT_NE(canvas.get(T + 5, 2 * T - 1), outline) << "a face over a face has no foot line";
    EXPECT_EQ(canvas.get(T + 5, 3 * T - 1), outline) << "the last face has its foot line";

    // A wall one tile high is top and foot at once, so the same tile must carry both the cap and
    // the foot line.
    Field single(3, 3);
    single.with(1, 1, Tile::face);
    Canvas row = single.blank();
    single.renderer.face(row, 1, 1);
    EXPECT_EQ(row.get(T + 5, T), wallCap);
    EXPECT_EQ(row.get(T + 5, 2 * T - 1), outline);
}

TEST_F(VillageGround, CliffLipIsTwoToFourRowsInRunsOfThreeColumns)
{
    Field field(4, 3);
    field.with(1, 1, Tile::cliff).with(1, 2, Tile::cliff);
    Canvas canvas = field.blank();
    field.renderer.cliff(canvas, 1, 1);
    field.renderer.cliff(canvas, 1, 2);
    // Counts light rows downward from y0 and accepts the lip only if a dark row closes it. That
    // dark row counts too: three light rows and a dark one give 4. Without the closing row the
    // result is -1.
    auto lipRows = [&](int x, int y0) {
        int n = 0;
        while (canvas.get(x, y0 + n) == grassLight)
            ++n;
        return canvas.get(x, y0 + n) == grassDark ? n + 1 : -1;
    };
    for (int x = T; x < 2 * T; ++x) {
        int rows = lipRows(x, T);
        EXPECT_GE(rows, 2) << "column " << x;
        EXPECT_LE(rows, 4) << "column " << x;
        // The runs are aligned to the canvas, not to the tile. Column 32 belongs to the run 30 to
        // 32 and column 33 starts the next, so 33 is not compared with 32, while 34 and 35 must
        // match their left neighbour. Column T is skipped because its neighbour lies outside the
        // tile.
        if (x > T && (x - 1) / 3 == x / 3) {
            EXPECT_EQ(rows, lipRows(x - 1, T)) << "column " << x << " differs within its run of three";
        }
    }
    for (int x = T; x < 2 * T; ++x)
        EXPECT_EQ(lipRows(x, 2 * T), -1) << "a cliff under a cliff has no lip, column " << x;
}

TEST_F(VillageGround, StairsBesideAWallCarryAWedgeOfShadow)
{
    // Both fields hold the same flight of stairs in column 1 and differ only in the wall to its
    // left. Any difference between the two canvases is therefore the shadow.
    Field field(3, 4);
    field.with(0, 1, Tile::face).with(1, 1, Tile::stairs).with(0, 2, Tile::face).with(1, 2, Tile::stairs);
    Canvas shaded = field.blank();
    field.renderer.stairs(shaded, 1, 1);
    field.renderer.stairs(shaded, 1, 2);
    Field open(3, 4);
    open.with(1, 1, Tile::stairs).with(1, 2, Tile::stairs);
    Canvas plain = open.blank();
    open.renderer.stairs(plain, 1, 1);
    open.renderer.stairs(plain, 1, 2);

    // Width of the shadow in row y: the unbroken run of differing pixels from the left edge of the
    // stairs, at most one tile.
    auto width = [&](int y) {
        int n = 0;
        while (n < T && shaded.get(T + n, y) != plain.get(T + n, y))
            ++n;
        return n;
    };
    // The expected width is 16 - d / 5 in whole numbers, with d counted from the top of the
    // flight. Row T + 31 has d = 31 and gives 16 - 6 = 10. Row 2 * T + 31 has d = 63 and gives 16
    // - 12 = 4, which shows that d does not restart at the second tile.
    struct Case {
        int y, width;
    };
    // 16 wide where the flight begins, one narrower every 5 rows, continuing into the tile below.
    for (Case c : { Case { T, 16 }, { T + 4, 16 }, { T + 5, 15 }, { T + 31, 10 }, { 2 * T, 10 }, { 2 * T + 31, 4 } })
        EXPECT_EQ(width(c.y), c.width) << "row " << c.y;
}

TEST_F(VillageGround, WallShadowsOnLowGroundAndRimsAndPillarsOnRaisedTiles)
{
    Field field(4, 3);
    field.with(1, 0, Tile::face).with(0, 1, Tile::upper).with(2, 0, Tile::stairs).with(0, 0, Tile::stairs);
    Canvas canvas = field.blank();
    field.renderer.edges(canvas, 1, 1); // under the face, with upper ground to its left
    RGBA base = blankColour;
    RGBA once = base.scaled(0.7);
    // Darkened in two steps because each band scales what is already on the canvas. A single
    // scaling by 0.49 could round differently.
    RGBA twice = once.scaled(0.7);
    // The columns start 14 pixels in to stay clear of the band along the left side, so these rows
    // see only the shadow of the face above.
    for (int x = T + 14; x < 2 * T; ++x) {
        EXPECT_NE(canvas.get(x, T + 11), base) << "column " << x;
        EXPECT_EQ(canvas.get(x, T + 14), base) << "column " << x;
    }
    EXPECT_EQ(canvas.get(T, T), twice) << "the two bands overlap in the corner";
    EXPECT_EQ(canvas.get(T + 20, T + 20), base);

    // A face with stairs on both sides gets two pillars, each with a cap at the top of the wall.
    Canvas wall = field.blank();
    // Row 5 lies below the caps, so it cuts through the shafts. The left pillar starts at the
    // tile's first column, and the right one fills the last nine, 2 * T - 9 to 2 * T - 1.
    field.renderer.edges(wall, 1, 0);
    EXPECT_EQ(wall.get(T, 5), outline);
    EXPECT_EQ(wall.get(T + 1, 5), lit);
    EXPECT_EQ(wall.get(2 * T - 9, 5), outline);
    EXPECT_EQ(wall.get(2 * T - 1, 5), outline);
    EXPECT_EQ(wall.get(T + 1, 1), outline) << "the cap's lower line";

    Canvas untouched = field.blank();
    // One step past each side: the field has columns 0 to 3 and rows 0 to 2, so -1, 4 and 3 are
    // the nearest positions without a tile.
    for (auto [c, r] : { std::pair { -1, 0 }, { 4, 0 }, { 0, -1 }, { 0, 3 } })
        field.renderer.edges(untouched, c, r);
    EXPECT_EQ(test::countColour(untouched, blankColour), int(untouched.px.size())) << "tiles off the map get nothing";
}

TEST_F(VillageGround, CobblesPaintOnlyStonesCentredInTheirTile)
{
    Field field(3, 3);
    Canvas canvas = field.blank();
    field.renderer.cobbles(canvas, 1, 1);
    int outside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.get(x, y) == blankColour)
                continue;
            // A stone belongs to the tile that holds its centre and may cross the edge by up to 8
            // pixels, so paint is allowed from 24 up to but not including 72 on both axes.
            EXPECT_TRUE(x >= T - 8 && x < 2 * T + 8 && y >= T - 8 && y < 2 * T + 8) << x << "," << y;
            outside += x < T || x >= 2 * T || y < T || y >= 2 * T;
        }
    }
    EXPECT_GT(outside, 0) << "stones reach into the neighbours";
}

TEST_F(VillageGround, WaterLeavesDistantLandAndWallsAlone)
{
    Field field(8, 4);
    field.with(0, 1, Tile::water).with(0, 2, Tile::water).with(1, 0, Tile::face).with(1, 3, Tile::waterfall);
    Canvas canvas = field.blank();
    field.renderer.water(canvas);
    RGBA base = blankColour;
    // The waterfall in column 1 ends at x = 64, so the land from x = 128 on is two full tiles away
    // from the nearest water or waterfall tile.
    for (int y = 0; y < 4 * T; ++y) {
        for (int x = 4 * T; x < 8 * T; ++x)
            ASSERT_EQ(canvas.get(x, y), base) << "land more than two tiles away, " << x << "," << y;
    }
    // This face touches the water tile at (0, 1) by a corner, so it is close enough to be wetted
    // and stays unpainted only because it is a wall.
    for (int y = 0; y < T; ++y) {
        for (int x = T; x < 2 * T; ++x)
            ASSERT_EQ(canvas.get(x, y), base) << "the face keeps its texture, " << x << "," << y;
    }
    // Shows that the pass did paint, since the checks above would also hold for one that does
    // nothing.
    EXPECT_NE(canvas.get(5, T + 16), base);
}

TEST_F(VillageGround, WaterfallDarkColumnsFollowTheCanvas)
{
    Field field(4, 2);
    field.with(1, 0, Tile::waterfall).with(2, 0, Tile::waterfall);
    Canvas canvas = field.blank();
    field.renderer.water(canvas);
    // The two waterfall tiles meet at x = 64, so this dark stripe crosses the joint. A pattern
    // counted from each tile's own left edge would not have to line up there.
    for (int x : { 62, 63, 64, 65 }) {
        for (int y = 0; y < T; ++y)
            EXPECT_EQ(canvas.get(x, y), midWater) << x << "," << y;
    }
    // Column 66 is the counter-check: a waterfall painted in the dark colour throughout would pass
    // the loop above.
    int notMid = 0;
    for (int y = 0; y < T; ++y)
        notMid += canvas.get(66, y) != midWater;
    EXPECT_GT(notMid, 0);
}

TEST_F(VillageGround, WetnessIsTheWeightedShareOfWetTilesPlusNoise)
{
    Field lake(9, 9);
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c)
            lake.with(c, r, Tile::water);
    }
    Field land(9, 9);
    // The middle of the centre tile, with four more tiles on every side, so the samples around it
    // stay on the map. The tolerance of 0.07 leaves room for the noise.
    double centre = 4.5 * T;
    EXPECT_NEAR(lake.renderer.wetness(centre, centre), 1.0, 0.07);
    EXPECT_NEAR(land.renderer.wetness(centre, centre), 0.0, 0.07);
    EXPECT_NEAR(lake.renderer.wetness(-100, 20), 1.0, 0.07) << "edge tiles repeat outward";
    EXPECT_NEAR(Field(0, 0).renderer.wetness(40, 40), 0.0, 0.07) << "a map without tiles is dry";
}

TEST_F(VillageGround, LilyPadsStandOnOpenWaterOnly)
{
    const Canvas& ground = villageGround();
    // The shared canvas holds only pixels, so a second renderer on the same map supplies the
    // wetness at each of them.
    VillageGroundRenderer renderer { WorldMap(Theme::village()) };
    int pads = 0;
    for (int y = 0; y < ground.height(); ++y) {
        for (int x = 0; x < ground.width(); ++x) {
            if (ground.get(x, y) != pad)
                continue;
            ++pads;
            EXPECT_GT(renderer.wetness(x, y), 0.55) << x << "," << y;
        }
    }
    // Counts pixels, not pads, and keeps the test from passing when no pad was painted at all.
    EXPECT_GT(pads, 0);
}

TEST_F(VillageGround, BridgeSpansAllBridgeTilesWithPostsAndAShadow)
{
    Field field(8, 7);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 8; ++c)
            field.with(c, r, Tile::water);
    }
    // Two separate groups of bridge tiles get one deck spanning both.
    field.with(2, 2, Tile::bridge).with(2, 3, Tile::bridge).with(5, 3, Tile::bridge);
    Canvas canvas = field.blank();
    field.renderer.bridge(canvas);
    // The deck reaches one tile past the bridge tiles on either side, less 12 pixels. Columns 2 to
    // 5 give xL = 44 and xR = 212, and rows 2 and 3, inset by 2 pixels, give yT = 66 and yB = 126.
    int xL = T * 1 + 12, xR = T * 7 - 12, yT = T * 2 + 2, yB = T * 4 - 2;
    int north = yT - 6;
    int south = yB - 3;
    int mid = (xL + xR) / 2;
    EXPECT_EQ(canvas.get(mid, north), outline);
    EXPECT_EQ(canvas.get(mid, south + 8), outline);
    // The posts cover x = 40 to 49 in the west and 206 to 215 in the east.
    for (int post : { xL - 4, xR - 6 }) {
        EXPECT_EQ(canvas.get(post + 5, north - 10), outline) << "the cap rises 10 rows above the parapet";
        EXPECT_EQ(canvas.get(post + 5, north - 11), blankColour);
        EXPECT_EQ(canvas.get(post, north + 10), outline) << "the post is 10 pixels wide";
        EXPECT_EQ(canvas.get(post + 9, north + 10), outline);
    }
    EXPECT_EQ(canvas.get(xL - 5, north + 10), blankColour) << "the west posts start 4 pixels before the deck";
    EXPECT_EQ(canvas.get(xR + 4, north + 10), blankColour) << "the east posts end 4 pixels past it";
    // The pass paints no water, so the shadow darkens the blank colour itself. At x = 128 it
    // reaches row 136 but not row 140, and at x = 56 it no longer reaches row 136.
    EXPECT_EQ(canvas.get(mid, yB + 10), blankColour.scaled(0.65)) << "the shadow's arc is deepest in the middle";
    EXPECT_EQ(canvas.get(mid, yB + 14), blankColour);
    EXPECT_EQ(canvas.get(xL + 12, yB + 10), blankColour) << "and vanishes toward the ends";

    // A map without bridge tiles draws nothing, not even the shadow.
    Field plain(4, 4);
    plain.with(1, 1, Tile::water);
    Canvas untouched = plain.blank();
    plain.renderer.bridge(untouched);
    EXPECT_EQ(test::countColour(untouched, blankColour), int(untouched.px.size()));
}

TEST_F(VillageGround, GardenClothAndWindowsSitAtTheirPlaces)
{
    // The garden is painted at fixed canvas positions, so the field needs the full 66 by 42 tiles
    // to hold them.
    Field field(66, 42);
    Canvas canvas = field.blank();
    field.renderer.garden(canvas);
    field.renderer.window(canvas, 744, 528);
    struct Case {
        int x, y;
        RGBA colour;
    };
    // The cloth's checks start 3 pixels in from its corner and have another colour 3 pixels later,
    // at x = 652. Column 697 is its last. The four blank probes around the bed lie one pixel
    // outside its edges.
    const Case cases[] = {
        { 646, 996, { 142, 59, 42, 255 } }, // cloth border
        { 649, 999, { 200, 100, 74, 255 } }, // its checks start at the corner
        { 652, 999, { 224, 176, 122, 255 } },
        { 697, 1017, { 142, 59, 42, 255 } },
        { 698, 1017, blankColour },
        { 1447, 1100, blankColour }, // the bed
        { 1624, 1100, blankColour },
        { 1500, 1067, blankColour },
        { 1500, 1176, blankColour },
        { 744, 528, outline }, // window frame
        { 745, 529, lit },
        { 744 + 7, 528 + 5, { 161, 157, 144, 255 } }, // mullion
        { 744 + 3, 528 + 3, { 87, 82, 75, 255 } }, // glint
        { 744, 528 + 16, outline },
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas.get(c.x, c.y), c.colour) << c.x << "," << c.y;
    // The bed must be painted without gaps over its full width of 176 pixels.
    for (int x = 1448; x <= 1623; ++x)
        EXPECT_NE(canvas.get(x, 1100), blankColour) << x;
}

// The digest tells only that some pixel changed, not where. The tests of single passes help to
// find the place, and an intended change of the picture needs a new number here.
TEST_F(VillageGround, VillageGroundIsPinned)
{
    // Any change of a pass, a seed or the arithmetic shows up here.
    EXPECT_EQ(groundDigest(villageGround()), 9159255448004029123u);
}

TEST_F(VillageGround, TuftsSpanTheirBladeTables)
{
    Field field(2, 2);
    // The extents are offsets from the root at x = 30, and the height includes the root's row.
    // Size 0 covers x = 28 to 33 and rows 36 to 40, so its height is 40 - 36 + 1 = 5.
    struct Case {
        int size, left, right, height;
    };
    for (Case c : { Case { 0, -2, 3, 5 }, { 1, -4, 4, 7 }, { 2, -6, 6, 10 } }) {
        Canvas canvas = field.blank();
        field.renderer.tuft(canvas, 30, 40, c.size);
        // The start values lie beyond any offset or row of the 64 pixel canvas, so a tuft that
        // paints nothing fails the checks below.
        int minX = 99, maxX = -99, top = 99;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (canvas.get(x, y) == blankColour)
                    continue;
                minX = std::min(minX, x - 30);
                maxX = std::max(maxX, x - 30);
                top = std::min(top, y);
                EXPECT_LE(y, 40);
            }
        }
        EXPECT_EQ(minX, c.left) << "size " << c.size;
        EXPECT_EQ(maxX, c.right) << "size " << c.size;
        EXPECT_EQ(40 - top + 1, c.height) << "size " << c.size;
    }
    Canvas canvas = field.blank();
    // Sizes run from 0 to 2, so 3 is the first without a blade table and must leave the canvas as
    // it was.
    field.renderer.tuft(canvas, 30, 40, 3);
    EXPECT_EQ(test::countColour(canvas, blankColour), int(canvas.px.size())) << "no such size";
}

}
}
