/*
 * Draws small maps as text, runs WorldMap's region, reach and stair-cutting methods on them, and
 * compares the results with tile indices, marked drawings or whole redrawn maps. Regions take a
 * predicate that says which tiles belong, while reach starts from one tile and follows the rules
 * of level and stairs. Cutting stairs changes the map and records the cut in stairCuts, so the
 * table of cuts builds a new map for each case. Tiles are numbered row by row, y * cols + x, in
 * the region lists and in the masks.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "tests/support/TileText.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::testing::tileMap;
using dioravel::testing::tileText;

namespace {

bool isUpper(Tile tile)
{
    return tile == Tile::upper;
}
bool anything(Tile)
{
    return true;
}
bool nothing(Tile)
{
    return false;
}

TEST(MapRegions, RegionsComeInScanOrderWithTheirTilesInFillOrder)
{
    // With four columns, the lone tile at x 3, y 1 has index 1 * 4 + 3 = 7 and the one at x 2, y 2
    // has index 10. They touch other upper tiles only at corners, which does not join them.
    WorldMap map = tileMap({
        "::..",
        "::.:",
        "..:.",
    });
    EXPECT_TRUE(map.regions(nothing).empty());
    ASSERT_EQ(map.regions(anything).size(), 1u);
    EXPECT_EQ(map.regions(anything)[0].front(), 0);
    EXPECT_EQ(map.regions(anything)[0].size(), 12u);

    // The block fills right, left, down, up from a stack; the two corner-touching tiles are
    // regions of their own.
    std::vector<WorldMap::Region> expected { { 0, 4, 5, 1 }, { 7 }, { 10 } };
    EXPECT_EQ(map.regions(isUpper), expected);
    EXPECT_EQ(map.biggestRegion(isUpper), expected[0]);
    EXPECT_TRUE(map.biggestRegion(nothing).empty());
}

TEST(MapRegions, BiggestRegionIsTheFirstOfTheLargest)
{
    // Both pairs have two tiles, { 0, 1 } and { 3, 4 }. Letting a later region of equal size
    // replace the earlier one would give the second.
    WorldMap map = tileMap({ "::.::" });
    EXPECT_EQ(map.biggestRegion(isUpper), (WorldMap::Region { 0, 1 }));
}

TEST(MapRegions, ReachableKeepsToOneLevelExceptOverStairs)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int x;
        int y;
        std::vector<std::string> reached; // x marks a reached tile
    };
    // The start counts as reached even when it is water. In the last case the walk goes from the
    // top at x 3 to the stairs at x 2, y 1, west along the low row, and up to x 0, y 0; the face
    // at x 1, y 0 stays unmarked.
    const Case cases[] = {
        { "no step between levels", { "..::" }, 0, 0, { "xx.." } },
        { "stairs join the levels", { "..=:" }, 0, 0, { "xxxx" } },
        { "a bridge joins the ground at both ends", { ".HH." }, 0, 0, { "xxxx" } },
        { "water, faces, cliffs and waterfalls are never entered", { ".~.#.^.|." }, 2, 0, { "..x......" } },
        { "from water only stairs are entered", { ".~=:" }, 1, 0, { ".xxx" } },
        { "from a terrace top down the stairs, never onto the face", { ".#::", "..=:" }, 3, 0, { "x.xx", "xxxx" } },
    };
    for (const Case& each : cases) {
        WorldMap map = tileMap(each.rows);
        std::vector<bool> reach = map.reachable(each.x, each.y);
        std::vector<std::string> seen;
        for (int y = 0; y < map.rows; ++y) {
            std::string line;
            for (int x = 0; x < map.cols; ++x)
                line += reach[std::size_t(y * map.cols + x)] ? 'x' : '.';
            seen.push_back(line);
        }
        EXPECT_EQ(seen, each.reached) << each.name;
    }
    // The result still has one entry for each of the map's two tiles, so callers can index it
    // without checking the start first.
    EXPECT_EQ(tileMap({ ".." }).reachable(5, 5), std::vector<bool>(2, false)) << "a start outside the map reaches nothing";
}

// Rows 2 to 4 are the face, so a flight starts in row 2, its upper landing is row 1 and its foot
// is row 5.
const std::vector<std::string> wall {
    "::::::::",
    "::::::::",
    "########",
    "########",
    "########",
    "........",
    "........",
};

TEST(MapRegions, CutStairsThroughAWall)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int near;
        int maxShift;
        std::optional<StairCut> cut;
        std::vector<std::string> after;
    };
    std::vector<std::string> threeRows = wall;
    for (int r = 2; r <= 4; ++r)
        threeRows[std::size_t(r)] = "###==###";
    std::vector<std::string> wetFoot = wall;
    wetFoot[5] = "...~~...";
    // Columns 3 and 4 end in different rows; 4 and 5 end together, and so do 2 and 3.
    std::vector<std::string> staggered { "..::::..", "..::::..", "..####..", "..####..", "..####..", "....##..", "........" };
    // Columns 2 and 3 would make a valid flight too, so the column of the cut shows which side was
    // tried first. The chosen pair ends one row lower, hence four rows of stairs instead of three.
    std::vector<std::string> staggeredCut = staggered;
    for (int r = 2; r <= 5; ++r)
        staggeredCut[std::size_t(r)][4] = staggeredCut[std::size_t(r)][5] = '=';
    std::vector<std::string> edge = wall;
    for (int r = 2; r <= 4; ++r)
        edge[std::size_t(r)] = "######==";

    const Case cases[] = {
        { "a wall three rows tall becomes three rows of stairs", wall, 3, 0, StairCut { 3, 2, 2 }, threeRows },
        { "no stairs where the foot meets water", wetFoot, 3, 0, std::nullopt, wetFoot },
        { "+1 is tried before -1", staggered, 3, 2, StairCut { 4, 2, 2 }, staggeredCut },
        { "without a shift the mismatched pair gives nothing", staggered, 3, 0, std::nullopt, staggered },
        { "a negative shift tries nothing", wall, 3, -1, std::nullopt, wall },
        { "the last column has no partner; one to the west is taken", wall, 7, 1, StairCut { 6, 2, 2 }, edge },
    };
    for (const Case& each : cases) {
        WorldMap map = tileMap(each.rows);
        // The row range spans the whole map here, so shift and shape alone decide the outcome.
        bool cut = map.cutStairs(each.near, each.maxShift, 0, map.rows - 1);
        EXPECT_EQ(cut, each.cut.has_value()) << each.name;
        EXPECT_EQ(tileText(map), each.after) << each.name;
        EXPECT_EQ(map.stairCuts, (each.cut ? std::vector<StairCut> { *each.cut } : std::vector<StairCut> {})) << each.name;
    }
}

// The first two calls fail and must leave no record behind, since the last check finds a single
// cut. The region marks just x 5, y 1, the tile above the top step: the pair at 3 and 4 has no
// marked tile, while the pair at 5 and 6 is accepted although column 6 is unmarked.
TEST(MapRegions, CutStairsKeepsToItsRowsAndRegion)
{
    WorldMap map = tileMap(wall);
    EXPECT_FALSE(map.cutStairs(3, 0, 3, 6)) << "the top step must lie in the rows given";
    std::vector<bool> region(std::size_t(map.cols * map.rows), false);
    region[std::size_t(1 * map.cols + 5)] = true;
    EXPECT_FALSE(map.cutStairs(3, 0, 0, 6, &region)) << "the top edge must belong to the region";
    EXPECT_TRUE(map.cutStairs(5, 0, 0, 6, &region));
    EXPECT_EQ(map.stairCuts, (std::vector<StairCut> { StairCut { 5, 2, 2 } }));
}

}
