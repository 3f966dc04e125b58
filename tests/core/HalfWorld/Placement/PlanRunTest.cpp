/*
 * Tests the shared state of a plan-driven placement run: the tile masks filled when the run is
 * built, the claims later props add, and the queries that read both before something is placed.
 * The masks are flat and stored row by row, so tile (c, r) sits at r * cols + c. Footprints are
 * given by an anchor in their bottom row. A claim changes what later queries on the same run
 * answer, so the order of calls within a test matters, and a test that needs a clean state builds
 * a second run.
 */
#include "core/HalfWorld/Placement/PlanRun.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include "tests/support/TileText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

using testing::tileMap;

// An open field of lower ground with a plan, so the run's set-up has something to read.
WorldMap field(int cols = 24, int rows = 16)
{
    WorldMap map = tileMap(std::vector<std::string>(std::size_t(rows), std::string(std::size_t(cols), '.')));
    map.theme.spec.plan = LayoutPlan {};
    map.spawn = { 1.0e6, 1.0e6 }; // off the map: reserves nothing
    return map;
}

// Masks are checked by size as well as tile by tile, so a stray extra tile fails a test too.
int count(const std::vector<bool>& set)
{
    return int(std::count(set.begin(), set.end(), true));
}

TEST(PlanRunTest, RintAndSeedDrawOnlyWhenTheyMust)
{
    WorldMap map = field();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    // A copy of the generator. It stays put while the run draws, so comparing the two states shows
    // how many draws were made.
    SeededRNG expected = run.rng;
    EXPECT_EQ(run.rint(3, 3), 3);
    // A reversed range gives its first bound back instead of failing, again without a draw.
    EXPECT_EQ(run.rint(5, 2), 5);
    EXPECT_EQ(run.rng.state, expected.state) << "no draw";
    int jitter = run.rint(-1, 1);
    EXPECT_GE(jitter, -1);
    EXPECT_LE(jitter, 1);
    // One step of the copy brings the states together again only if rint took a single draw.
    expected.next();
    EXPECT_EQ(run.rng.state, expected.state) << "one draw";
    // Both bounds are inclusive: 0 must not come out, and neither must 10000.
    for (int i = 0; i < 2000; ++i) {
        int seed = run.seed();
        ASSERT_GE(seed, 1);
        ASSERT_LE(seed, 9999);
    }
}

TEST(PlanRunTest, FirstDrawIsThatOfTheSeedPlus7331)
{
    WorldMap map = field();
    // The seed has to be set before the run is built, since the constructor seeds the generator:
    // 12 + 7331 = 7343. The set-up must draw nothing itself, or the first value would already be a
    // later one in the sequence.
    map.theme.spec.seed = 12;
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    SeededRNG expected(12 + 7331);
    EXPECT_EQ(run.rng.next(), expected.next());
}

// A label is written only where none exists, so the first name given to a picture wins over later
// ones.
TEST(PlanRunTest, LabelKeepsAnExistingLabel)
{
    PropArt art(std::make_shared<Canvas>(2, 2), 1, 1, {}, {});
    PropArt named = PlanRun::labelled(art, "wood");
    EXPECT_EQ(named.label, "wood");
    EXPECT_EQ(PlanRun::labelled(named, "scatter").label, "wood");
}

TEST(PlanRunTest, SetUpReservesTerrainWaterStairsSpawnAndPlaza)
{
    WorldMap map = field(30, 20);
    // Tiles are indexed row first, while the helper below takes the column first.
    map.tiles[10][10] = Tile::water;
    map.tiles[5][20] = Tile::face;
    map.tiles[3][20] = Tile::upper;
    map.tiles[4][20] = Tile::upper;
    // Spawn and plaza are in pixels. The odd remainders show that the place within a tile is
    // dropped: 5 * 16 + 3 = 83 falls in column 5, and 15 * 16 + 9 = 249 in row 15.
    map.spawn = { 5 * 16 + 3, 15 * 16 + 9 };
    map.plazaCentre = PixelPoint { 20 * 16 + 5, 14 * 16 + 2 };
    map.stairCuts.push_back({ 3, 4, 2 });
    // The map must be complete before this line, because the constructor reads terrain, stairs,
    // spawn and plaza into its masks.
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    auto blocked = [&](int c, int r) { return bool(run.blocked[std::size_t(r * 30 + c)]); };
    EXPECT_TRUE(blocked(10, 10));
    EXPECT_TRUE(blocked(9, 10) && blocked(11, 10) && blocked(10, 9) && blocked(10, 11));
    EXPECT_FALSE(blocked(9, 9)) << "diagonal neighbours of water stay free";
    // Four and not five: the direct neighbours of the water tile count, the water itself does not.
    EXPECT_EQ(count(run.nearWater), 4);
    EXPECT_TRUE(blocked(20, 5));
    EXPECT_TRUE(blocked(20, 3) && blocked(20, 4)) << "the lip above a wall";
    // Stair cut (3, 4, 2): columns 2 ... 5, rows 2 ... 9.
    EXPECT_TRUE(blocked(2, 2) && blocked(5, 9));
    // One tile beyond each edge of the stair zone is still free.
    EXPECT_FALSE(blocked(1, 2) || blocked(6, 9) || blocked(2, 1) || blocked(2, 10));
    // Spawn tile (5, 15) and its eight neighbours.
    EXPECT_TRUE(blocked(4, 14) && blocked(6, 16));
    EXPECT_FALSE(blocked(3, 15) || blocked(5, 17));
    // Plaza tile (20, 14): columns 17 ... 23, rows 11 ... 16.
    EXPECT_TRUE(blocked(17, 11) && blocked(23, 16));
    // The plaza zone is not symmetric: it reaches three rows up (14 - 3 = 11) but two rows down
    // (14 + 2 = 16), so row 17 is free.
    EXPECT_FALSE(blocked(16, 11) || blocked(24, 11) || blocked(17, 10) || blocked(17, 17));
}

TEST(PlanRunTest, FitsTestsTheFootprintLevelPavingDoorAndCircles)
{
    WorldMap map = field();
    map.tiles[5][4] = Tile::upper; // one upper tile among lower ones
    map.cobble[10][10] = true;
    map.tiles[13][15] = Tile::face;
    map.tiles[14][2] = Tile::water;
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    // The anchor (x, y) is in the bottom row of a footprint w wide and d deep. The flag paved
    // accepts cobble, wet accepts water, and door also looks at the tile below the anchor.
    struct Case {
        const char* what;
        int x, y, w, d;
        bool paved, wet, door;
        bool fits;
    };
    // Width 3 at column 0 would start at column -1, hence outside the map. The door at (15, 12)
    // opens onto the face at row 13. The door on row 15 would look at row 16, beyond the 16 rows,
    // and that does not refuse it.
    const Case cases[] = {
        { "open ground", 10, 8, 4, 3, false, false, false, true },
        { "w 4 spans x - 2 ... x + 1: stops right of the upper tile", 7, 5, 4, 1, false, false, false, true },
        { "w 4 spans x - 2 ... x + 1: straddles lower and upper", 6, 5, 4, 1, false, false, false, false },
        { "d 3 covers rows y - 2 ... y: meets the upper tile", 4, 7, 1, 3, false, false, false, false },
        { "d 3 stops below row 5", 4, 8, 1, 3, false, false, false, true },
        { "cobble refused unless paved", 10, 10, 1, 1, false, false, false, false },
        { "cobble accepted when paved", 10, 10, 1, 1, true, false, false, true },
        { "outside the map", 0, 0, 3, 1, false, false, false, false },
        { "a door facing a face", 15, 12, 1, 1, false, false, true, false },
        { "no door check without door", 15, 11, 1, 1, false, false, false, true },
        { "a door on the bottom row", 10, 15, 1, 1, false, false, true, true },
        { "wet on water", 2, 14, 1, 1, false, true, false, true },
        { "dry beside water: reserved", 2, 13, 1, 1, false, true, false, false },
    };
    // Nothing has been claimed, so the spacing of 1.0 meets no circle and the terrain alone
    // decides.
    for (const Case& c : cases)
        EXPECT_EQ(run.fits(c.x, c.y, c.w, c.d, 1.0, c.paved, c.wet, c.door), c.fits) << c.what;
}

TEST(PlanRunTest, CirclesKeepTheLargerOfBothSpacings)
{
    WorldMap map = field(40, 20);
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    // An odd width puts the centre in the middle of the tile. The newcomer at column 14 has its
    // centre at 14.5, 4.0 away and below 4.5; at column 15 the distance is 5.0.
    run.claim(10, 10, 1, 1, 4.5); // centre (10.5, 10)
    EXPECT_FALSE(run.fits(14, 10, 1, 1, 1.3, false, false, false)) << "4.0 from the older 4.5";
    EXPECT_TRUE(run.fits(15, 10, 1, 1, 1.3, false, false, false));
    // A second run starts without circles, so the same pair can be tried with the two spacings
    // swapped.
    PlanRun other(map, WorldPaintContext::of(WorldSpec::village()));
    other.claim(10, 10, 1, 1, 1.3);
    EXPECT_FALSE(other.fits(14, 10, 1, 1, 4.5, false, false, false)) << "the newcomer's 4.5";
    EXPECT_TRUE(other.fits(15, 10, 1, 1, 4.5, false, false, false));
}

TEST(PlanRunTest, ClaimTakesTheFootprintAndOneCircle)
{
    WorldMap map = field();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    // Covers columns 8 ... 11 and rows 6 ... 8, so 12 tiles. With an even width the centre is
    // exactly x = 10.0, and the circle sits on the bottom row 8, not in the middle of the depth.
    run.claim(10, 8, 4, 3, 3.0);
    EXPECT_EQ(count(run.taken), 12);
    EXPECT_TRUE(run.taken[std::size_t(6 * 24 + 8)] && run.taken[std::size_t(8 * 24 + 11)]);
    ASSERT_EQ(run.circles.size(), 1u);
    EXPECT_DOUBLE_EQ(run.circles[0].x, 10.0);
    EXPECT_DOUBLE_EQ(run.circles[0].y, 8.0);
    // Tile (9, 7) lies inside the footprint, so a claim also removes it from free ground.
    EXPECT_FALSE(run.ground(9, 7));
}

TEST(PlanRunTest, ClaimAboveCoversThePictureAndTakesRowsAboveTheFootprint)
{
    WorldMap map = field();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    // The picture is 7 rows high and covers rows 6 ... 12, so 4 * 7 = 28 tiles. Only the 7 - 3 = 4
    // rows above the footprint, 6 ... 9, become taken: 16 tiles. The footprint rows 10 ... 12 are
    // left to claim.
    run.claimAbove(10, 12, 4, 3, 7);
    EXPECT_EQ(count(run.covered), 28);
    EXPECT_EQ(count(run.taken), 16);
    EXPECT_TRUE(run.taken[std::size_t(9 * 24 + 10)]);
    EXPECT_FALSE(run.taken[std::size_t(10 * 24 + 10)]);
    PlanRun low(map, WorldPaintContext::of(WorldSpec::village()));
    // A picture lower than the footprint still covers its full depth, 4 * 3 = 12 tiles, and has no
    // rows above it to take.
    low.claimAbove(10, 12, 4, 3, 2);
    EXPECT_EQ(count(low.covered), 12);
    EXPECT_EQ(count(low.taken), 0);
}

TEST(PlanRunTest, ClearAboveChecksFootprintRowsOnlyAgainstPictures)
{
    WorldMap map = field();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    run.claim(10, 12, 1, 1, 0.1); // taken, not covered
    EXPECT_TRUE(run.clearAbove(10, 12, 1, 3, 1)) << "footprint rows are not checked against taken";
    // The picture spans rows 11 ... 13 and the footprint only row 13, so the taken tile in row 12
    // counts.
    EXPECT_FALSE(run.clearAbove(10, 13, 1, 1, 3)) << "a picture row over another footprint";
    run.claimAbove(5, 12, 1, 0, 1); // covers (5, 12)
    EXPECT_FALSE(run.clearAbove(5, 14, 1, 3, 1)) << "footprint rows still meet another picture";
    // No depth and no picture rows leave nothing to check, so the answer is yes.
    EXPECT_TRUE(run.clearAbove(5, 14, 1, 0, 0));
    // A low picture still covers one row. With tiles of 16, 70 / 16 = 4.375 gives 4.
    EXPECT_EQ(run.artRows(6), 1);
    EXPECT_EQ(run.artRows(70), 4);
}

TEST(PlanRunTest, NearestPrefersCloseTilesAndAsksLazily)
{
    WorldMap map = field();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    int asked = 0;
    auto only = [&](int x, int y) {
        ++asked;
        return x == 10 && y == 8;
    };
    // Radius 0 leaves the centre as the only tile to ask about.
    EXPECT_EQ(run.nearest(10, 8, 0, only), (PlanRun::TilePoint { 10, 8 }));
    EXPECT_EQ(asked, 1);
    asked = 0;
    auto all = [&](int, int) {
        ++asked;
        return true;
    };
    EXPECT_EQ(run.nearest(10, 8, 3, all), (PlanRun::TilePoint { 10, 8 })) << "the centre scores at most 0.3";
    // Radius 3 spans 7 * 7 = 49 tiles. The search must stop once no remaining tile can win, which
    // matters when the test is costly.
    EXPECT_LT(asked, 49);
    // Horizontal steps beat vertical ones: one column off scores at most 1.3, one row at least 1.2.
    auto ring = [](int x, int y) { return !(x == 10 && y == 8) && std::abs(x - 10) <= 1 && std::abs(y - 8) <= 1; };
    // The ring offers straight and diagonal neighbours. A diagonal one must lose, but since 1.2 is
    // below 1.3, either a row or a column step may win.
    auto found = run.nearest(10, 8, 3, ring);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::abs(found->x - 10) + std::abs(found->y - 8), 1);
    EXPECT_FALSE(run.nearest(10, 8, 2, [](int, int) { return false; }));
}

TEST(PlanRunTest, CustomSpotOnWaterNeedsWaterAllRound)
{
    // Water fills columns 1 ... 5 and rows 1 ... 3, so only row 2 has tiles with water on both the
    // north and south side.
    WorldMap map = tileMap({
        "........",
        ".~~~~~..",
        ".~~~~~..",
        ".~~~~~..",
        "........",
    });
    map.theme.spec.plan = LayoutPlan {};
    map.spawn = { 1.0e6, 1.0e6 };
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    LayoutPlan::CustomProp boat { "Boat", "", 0, 0, "medium", {} };
    EXPECT_TRUE(run.customSpot(3, 2, boat, true, false));
    EXPECT_FALSE(run.customSpot(3, 3, boat, true, false)) << "land to the south";
    EXPECT_FALSE(run.customSpot(1, 2, boat, true, false)) << "land to the west";
    // The claim comes last because it spoils the spot that was accepted above.
    run.claim(3, 2, 1, 1, 1.0);
    EXPECT_FALSE(run.customSpot(3, 2, boat, true, false)) << "taken";
}

TEST(PlanRunTest, BlockSpotNeedsABuildingTile)
{
    WorldMap map = field();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    PlanRun::Footprint house { 4, 3, 3.0, 3 };
    // The mask must have the size of the default field, 24 by 16, and the same row by row layout
    // as the run's own.
    std::vector<bool> none(std::size_t(24 * 16), false);
    EXPECT_FALSE(run.blockSpot(10, 8, house, WorldSpec::Feature::Kind::townhouse, none));
    std::vector<bool> tiles = none;
    // Marking the anchor is enough: the other tiles of the 4 by 3 house need not be building
    // tiles.
    tiles[std::size_t(8 * 24 + 10)] = true;
    EXPECT_TRUE(run.blockSpot(10, 8, house, WorldSpec::Feature::Kind::townhouse, tiles));
    // A radius of 0.1 keeps this claim's own circle out of play, so the spacing under test is that
    // of the house.
    run.claim(10, 4, 1, 1, 0.1);
    // 4 rows from (10.5, 4) to (10, 8) = 4.03: beyond 3.0 x 0.85, within 3.0 x 1.2.
    EXPECT_TRUE(run.blockSpot(10, 8, house, WorldSpec::Feature::Kind::townhouse, tiles));
    EXPECT_TRUE(run.blockSpot(10, 8, house, WorldSpec::Feature::Kind::tower, tiles));
    run.claim(10, 3, 1, 1, 0.1); // (10.5, 3): 5.02 away, clear of both
    // A fresh run, so that the single near claim decides the outcome. The spacing depends on the
    // kind: 2.55 for the townhouse, 3.6 for the tower.
    PlanRun close(map, WorldPaintContext::of(WorldSpec::village()));
    close.claim(9, 5, 1, 1, 0.1); // (9.5, 5) to (10, 8): 3.04, within 3.6 but beyond 2.55
    EXPECT_TRUE(close.blockSpot(10, 8, house, WorldSpec::Feature::Kind::townhouse, tiles));
    EXPECT_FALSE(close.blockSpot(10, 8, house, WorldSpec::Feature::Kind::tower, tiles));
}

}
}
