/*
 * Checks the Builder's drawing and slot primitives one at a time on small hand-made maps. A test
 * typically fills an area with a tile type, calls one primitive, then reads the tiles, paving,
 * slots or spawn back from b.map, so the fill has to come before the call. Because a generated map
 * depends on the order of random draws, many tests also copy b.rng beforehand and use drawsBetween
 * to pin how many draws the call used. Changing a draw count would shift the results of later
 * steps for the same seed.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "tests/core/HalfWorld/MapGen/DrawCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace dioravel;
using namespace dioravel::Skeletons;
using dioravel::testing::drawsBetween;

namespace {

Theme builderTheme()
{
    WorldSpec spec;
    spec.id = "skeleton";
    spec.layout = WorldSpec::Layout::generated;
    return Theme { spec };
}

Builder builderOn(int cols, int rows, std::uint64_t seed = 1)
{
    // Tiles are 16 pixels wide, which is the factor behind the pixel values expected below: column
    // 4 starts at 64 and its centre is 72.
    return Builder(WorldMap(builderTheme(), 16, cols, rows), seed);
}

std::vector<PropSlot> slotsOf(const Builder& b, PropSlot::Role role)
{
    std::vector<PropSlot> found;
    // copy_if keeps the order in which the slots were added.
    std::copy_if(b.map.slots.begin(), b.map.slots.end(), std::back_inserter(found), [&](const PropSlot& s) { return s.role == role; });
    return found;
}

}

TEST(SkeletonKind, RawValuesMatchExactly)
{
    const auto kinds = allCases<Kind>();
    ASSERT_EQ(kinds.size(), 12u);
    EXPECT_EQ(rawValue(Kind::lagoon), "lagoon");
    EXPECT_EQ(rawValue(Kind::swampIslands), "swampIslands");
    for (Kind kind : kinds)
        EXPECT_EQ(fromRawValue<Kind>(rawValue(kind)), kind);
    // Matching is exact: a different case, a stray space, an empty text or another spelling gives
    // nullopt, not a nearest match.
    for (const char* text : { "Lagoon", "lagoon ", " oasis", "plaza grid", "", "harbor" })
        EXPECT_EQ(fromRawValue<Kind>(text), std::nullopt) << text;
    EXPECT_EQ(fromRawValue<PropSlot::Role>("bridgeEnd"), PropSlot::Role::bridgeEnd);
    EXPECT_EQ(fromRawValue<PropSlot::Role>("Shore"), std::nullopt);
}

TEST(SkeletonBuilder, SeedIsOffsetByTheTemplateConstant)
{
    Builder b = builderOn(4, 4, 10);
    EXPECT_EQ(b.rng.state, std::uint64_t(10 + 4242) + SeededRNG::golden);
    Builder wrapped = builderOn(4, 4, ~std::uint64_t(0));
    // Unsigned addition wraps modulo 2^64, so the largest seed plus 4242 becomes 4241 and needs no
    // special case.
    EXPECT_EQ(wrapped.rng.state, std::uint64_t(4241) + SeededRNG::golden);
}

TEST(SkeletonBuilder, RollDrawsOnlyForARange)
{
    Builder b = builderOn(4, 4);
    SeededRNG start = b.rng;
    EXPECT_EQ(b.roll(5, 5), 5);
    // A reversed range returns its first argument, just as an equal one does, and neither may
    // consume a draw.
    EXPECT_EQ(b.roll(7, 3), 7);
    EXPECT_EQ(drawsBetween(start, b.rng), 0u);
    for (int i = 0; i < 50; ++i) {
        int v = b.roll(2, 4);
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 4);
    }
    // One draw per roll, whatever the value, so the bounds are met without drawing again.
    EXPECT_EQ(drawsBetween(start, b.rng), 50u);
}

TEST(SkeletonBuilder, TerraceWritesBlockFaceStairsAndCuts)
{
    Builder b = builderOn(10, 10);
    // The block covers columns 1 to 6 and rows 1 to 3, and a face two rows high follows in rows 4
    // and 5. Each stair pair is a start column and a width: { 2, 2 } cuts columns 2 and 3, while {
    // 8, 3 } would reach column 10 and is clipped by the ten-column map.
    b.terrace(1, 1, 6, 3, 2, { { 2, 2 }, { 8, 3 } });
    EXPECT_EQ(b.map.tiles[1][1], Tile::upper);
    EXPECT_EQ(b.map.tiles[3][6], Tile::upper);
    EXPECT_EQ(b.map.tiles[4][1], Tile::face);
    EXPECT_EQ(b.map.tiles[5][4], Tile::face);
    EXPECT_EQ(b.map.tiles[4][2], Tile::stairs);
    EXPECT_EQ(b.map.tiles[5][3], Tile::stairs);
    EXPECT_EQ(b.map.tiles[4][9], Tile::stairs) << "stair columns are not limited to the block";
    EXPECT_EQ(b.map.tiles[6][2], Tile::lower);
    // A cut stores its column, the first face row (1 + 3 = 4) and the width as requested, so the
    // second keeps 3 although just two of its columns fit.
    EXPECT_EQ(b.map.stairCuts, (std::vector<StairCut> { { 2, 4, 2 }, { 8, 4, 3 } }));

    Builder flat = builderOn(10, 10);
    // With a face height of 0 nothing is written below the block, so row 4 stays lower.
    flat.terrace(0, 0, 10, 4, 0, { { 3, 2 } });
    EXPECT_EQ(flat.map.tiles[4], std::vector<Tile>(10, Tile::lower)) << "no face and no stairs";
    EXPECT_EQ(flat.map.stairCuts, (std::vector<StairCut> { { 3, 4, 2 } })) << "the cut is still recorded";
}

TEST(SkeletonBuilder, RoadsPaveOnlyLand)
{
    Builder b = builderOn(12, 5);
    b.map.fill(5, 0, 1, 5, Tile::water);
    b.map.fill(7, 0, 1, 5, Tile::face);
    b.map.fill(9, 0, 1, 5, Tile::stairs);
    b.map.fill(10, 0, 1, 5, Tile::upper);
    SeededRNG start = b.rng;
    // The line runs through the centres of row 2. Row 1 has its centres a full tile away, beyond
    // the half-width of 0.6, and stays unpaved. Upper ground at column 10 counts as land here;
    // face and stairs do not.
    b.road({ { 0, 2.5 }, { 12, 2.5 } }, 0.6, false);
    EXPECT_EQ(drawsBetween(start, b.rng), 0u) << "a road that is not ragged never draws";
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(bool(b.map.cobble[2][c]), c != 5 && c != 7 && c != 9) << c;
    EXPECT_FALSE(b.map.cobble[1][0]);

    Builder one = builderOn(6, 6);
    start = one.rng;
    // A single point forms no segment, so even a ragged road neither paves nor draws.
    one.road({ { 3, 3 } }, 2, true);
    EXPECT_EQ(drawsBetween(start, one.rng), 0u);
    EXPECT_EQ(one.map.cobble, std::vector<std::vector<bool>>(6, std::vector<bool>(6, false)));
}

TEST(SkeletonBuilder, RaggedRoadDrawsForEveryRimVisitWhateverIsPaved)
{
    // One short segment: n = 1, two samples at (2, 2) and (2.2, 2); w 0.5 leaves no tile centre
    // inside, and the rim (d < 1.1) holds the four tiles around each sample: eight draws.
    for (bool prepaved : { false, true }) {
        Builder b = builderOn(5, 5);
        // Paving everything first must not change the count: the draw is made before existing
        // cobble could matter, so crossing roads leave the random sequence alone.
        if (prepaved)
            b.map.cobble.assign(5, std::vector<bool>(5, true));
        SeededRNG start = b.rng;
        b.road({ { 2, 2 }, { 2.2, 2 } }, 0.5, true);
        EXPECT_EQ(drawsBetween(start, b.rng), 8u) << prepaved;
    }
    Builder overWater = builderOn(5, 5);
    overWater.map.fill(0, 0, 5, 5, Tile::water);
    SeededRNG start = overWater.rng;
    overWater.road({ { 2, 2 }, { 2.2, 2 } }, 0.5, true);
    // On water the tile is rejected before the draw, so the count does depend on the terrain.
    EXPECT_EQ(drawsBetween(start, overWater.rng), 0u);
}

TEST(SkeletonBuilder, FindersWithoutCandidatesAddNothingAndDrawNothing)
{
    Builder b = builderOn(20, 20);
    SeededRNG start = b.rng;
    // On a fresh map there is no water and no cobble, so each finder comes up empty. An empty
    // candidate list must not draw either.
    b.shoreSlots(5);
    b.waterSlots(5);
    b.pathSlots(5);
    b.map.fill(0, 0, 20, 20, Tile::water);
    b.shoreSlots(5);
    b.pathSlots(5);
    // The map is all water by now, so it is the far-off centre with radius 2 that rules out each
    // tile.
    b.waterSlots(3, TilePoint { -40, -40 }, 2);
    EXPECT_TRUE(b.map.slots.empty());
    EXPECT_EQ(drawsBetween(start, b.rng), 0u);
}

TEST(SkeletonBuilder, FindersShuffleOnceAndSpaceTheirOwnSlots)
{
    Builder b = builderOn(20, 20);
    b.map.fill(0, 10, 20, 10, Tile::water);
    SeededRNG start = b.rng;
    // Asking for 50 exceeds what fits, so the spacing rule decides how many slots are placed.
    b.shoreSlots(50);
    // 18 candidates on row 9 (columns 1 ... 18): a shuffle of 18 makes 17 draws.
    EXPECT_EQ(drawsBetween(start, b.rng), 17u);
    auto shore = slotsOf(b, PropSlot::Role::shore);
    ASSERT_GE(shore.size(), 4u);
    for (const PropSlot& s : shore) {
        EXPECT_EQ(s.y, int(9.75 * 16));
        EXPECT_EQ((s.x - 8) % 16, 0);
    }
    for (std::size_t i = 0; i < shore.size(); ++i)
        for (std::size_t j = i + 1; j < shore.size(); ++j)
            EXPECT_GE(std::abs(shore[i].x - shore[j].x), 4 * 16) << "3.5 tiles apart in whole tiles";

    b.waterSlots(50, TilePoint { 10, 15 }, 3);
    for (const PropSlot& s : slotsOf(b, PropSlot::Role::water)) {
        // Integer division drops the offset inside the tile and gives back its column and row. The
        // distance is measured between whole tiles, and the radius itself is excluded.
        int c = s.x / 16, r = s.y / 16;
        EXPECT_LT(std::hypot(c - 10, r - 15), 3);
        EXPECT_GE(r, 11) << "all four neighbours are water";
    }
}

TEST(SkeletonBuilder, PathSlotsKeepOffTerraceEdges)
{
    Builder b = builderOn(20, 20);
    // A paved column beside every row; a face at row 10, so rows 8 and 9 are too close to it.
    for (int r = 0; r < 20; ++r)
        b.map.cobble[r][5] = true;
    b.map.fill(0, 10, 20, 1, Tile::face);
    b.pathSlots(100);
    auto paths = slotsOf(b, PropSlot::Role::path);
    ASSERT_FALSE(paths.empty());
    for (const PropSlot& s : paths) {
        int c = s.x / 16, r = s.y / 16;
        // Candidates are the unpaved tiles directly west and east of the paved column.
        EXPECT_TRUE(c == 4 || c == 6) << c;
        EXPECT_NE(r, 8);
        EXPECT_NE(r, 9);
        EXPECT_NE(r, 10);
        EXPECT_GE(r, 2);
        EXPECT_EQ(s.y, int((r + 0.8) * 16));
    }

    // A paved tile above does not count.
    Builder above = builderOn(10, 10);
    above.map.cobble[4][5] = true;
    above.pathSlots(10);
    auto slots = slotsOf(above, PropSlot::Role::path);
    for (const PropSlot& s : slots)
        EXPECT_NE(s.y / 16, 5) << "the tile below a paved one is no candidate";
}

TEST(SkeletonBuilder, StartSeeksOpenLowGround)
{
    Builder b = builderOn(10, 10);
    b.map.fill(0, 0, 10, 5, Tile::upper);
    // The requested tile lies on upper ground, so the search has to move away from it. Row 5 is
    // lower but touches row 4, which is upper.
    b.start(4, 2);
    // The nearest tile whose 3 x 3 block is all lower lies in row 6.
    EXPECT_EQ(b.map.spawn, (MapPoint { 4 * 16 + 8, 6 * 16 + 8 }));
    // The spawn is the centre of the chosen tile, while the focus is a tile corner three rows
    // higher: row 6 gives 3 * 16 = 48.
    EXPECT_EQ(b.map.focus, (MapPoint { 4 * 16, 3 * 16 }));

    Builder none = builderOn(10, 10);
    none.map.fill(0, 0, 10, 10, Tile::water);
    // When no tile qualifies, the requested one is used as it is, even on water.
    none.start(3, 7);
    EXPECT_EQ(none.map.spawn, (MapPoint { 3 * 16 + 8, 7 * 16 + 8 }));
    EXPECT_EQ(none.map.focus, (MapPoint { 3 * 16, 4 * 16 }));
}

TEST(SkeletonBuilder, FinishDropsSlotsThatCannotHoldTheirProp)
{
    Builder b = builderOn(12, 12);
    b.map.fill(0, 0, 12, 3, Tile::water);
    b.map.fill(9, 6, 1, 1, Tile::bridge);
    b.map.spawn = { 8 * 16 + 8, 10 * 16 + 8 };
    using Role = PropSlot::Role;
    struct Case {
        Role role;
        // Positions are in tiles with a fraction; multiplying by 16 and truncating gives pixels,
        // so 8.5 becomes 136.
        double fx, fy;
        bool kept;
    };
    const Case cases[] = {
        { Role::grove, 8.5, 10.5, false }, // beside the spawn
        { Role::water, 8.5, 10.5, true }, // water slots may lie beside the spawn
        { Role::water, 5.5, 1.5, true },
        { Role::water, 5.5, 4.5, false },
        { Role::shore, 5.5, 3.5, true },
        { Role::dock, 9.5, 6.5, false }, // on a bridge
        { Role::bridgeEnd, 5.5, 2.5, false },
        { Role::building, 5.5, 5.5, true },
        { Role::building, 5.5, 3.5, false }, // the row above is water
        { Role::centerpiece, 7.5, 6.5, false }, // the bridge is within two columns
        { Role::centerpiece, 1.5, 6.5, false }, // column -1 lies outside
        { Role::path, 12.2, 6.5, false },
        { Role::path, -0.5, 6.5, false }, // a negative pixel lies outside, not in column 0
        { Role::plaza, 0.5, 11.5, true },
    };
    // addSlot takes these entries without filtering; the dropping happens in finish. For the last
    // but one path, -0.5 becomes pixel -8, and -8 / 16 truncates to 0 in C++, so the sign has to
    // be tested before the division.
    for (const Case& c : cases)
        b.addSlot(c.role, c.fx, c.fy);
    // The kept water slot at (8.5, 10.5) needs water under it, and the tile must change before
    // finish looks at it.
    b.map.fill(8, 10, 1, 1, Tile::water);
    b.finish();
    std::vector<PropSlot> expected;
    for (const Case& c : cases) {
        if (c.kept)
            expected.push_back({ c.role, int(c.fx * 16), int(c.fy * 16), std::nullopt });
    }
    // Comparing whole vectors also proves that the surviving slots keep their order.
    EXPECT_EQ(b.map.slots, expected);
}

TEST(SkeletonBuilder, PlankLaysATwoTileWalkwayOverWaterOnly)
{
    Builder b = builderOn(20, 20);
    b.map.fill(0, 0, 20, 20, Tile::water);
    b.map.fill(5, 5, 2, 2, Tile::lower);
    // The walk covers columns 2 to 12, both ends included, in row 5, and each step also lays the
    // tile below in row 6.
    b.plank({ 2, 5.5 }, { 12, 5.5 }); // west to east: widened southward
    EXPECT_EQ(b.map.tiles[5][2], Tile::bridge);
    EXPECT_EQ(b.map.tiles[6][2], Tile::bridge);
    EXPECT_EQ(b.map.tiles[5][5], Tile::lower) << "land on the way is kept";
    EXPECT_EQ(b.map.tiles[5][12], Tile::bridge);
    EXPECT_EQ(b.map.tiles[4][2], Tile::water);

    b.plank({ 15.5, 2 }, { 16, 12 }); // steep: widened eastward
    EXPECT_EQ(b.map.tiles[2][15], Tile::bridge);
    EXPECT_EQ(b.map.tiles[2][16], Tile::bridge);
    EXPECT_EQ(b.map.tiles[3][15], Tile::bridge);

    Builder diagonal = builderOn(10, 10);
    diagonal.map.fill(0, 0, 10, 10, Tile::water);
    // Both distances are 4. Widening southward puts a bridge at column 1, row 2, whereas the steep
    // rule would have put one at column 2, row 1.
    diagonal.plank({ 1, 1 }, { 5, 5 }); // exactly diagonal counts as not steep
    EXPECT_EQ(diagonal.map.tiles[2][1], Tile::bridge);
    EXPECT_EQ(diagonal.map.tiles[1][2], Tile::water);

    // Zero steps: the one tile under the start, and its widening, no division by zero.
    Builder zero = builderOn(6, 6);
    zero.map.fill(0, 0, 6, 6, Tile::water);
    // Both ends lie in tile (2, 2). The vertical 0.6 exceeds the horizontal 0.3, so this is steep
    // and the widening goes to column 3.
    zero.plank({ 2.3, 2.3 }, { 2.6, 2.9 });
    int bridges = 0;
    for (const auto& row : zero.map.tiles)
        bridges += int(std::count(row.begin(), row.end(), Tile::bridge));
    EXPECT_EQ(bridges, 2);
    EXPECT_EQ(zero.map.tiles[2][2], Tile::bridge);
    EXPECT_EQ(zero.map.tiles[2][3], Tile::bridge);
}
