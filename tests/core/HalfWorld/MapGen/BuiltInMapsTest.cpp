/*
 * Builds the village and arctic maps from their themes and pins down the terrain they produce:
 * sizes, stairs and cliffs, water, paths, paving and ice. Tiles are checked one by one with
 * expectProbes, by row with columnsOf, and together with paving by anyPaved. Spawn, focus and path
 * points are in pixels, while tiles are addressed by column and row. The exact values depend on
 * the generation being repeatable, so a change to its random draws can show up here.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

// Column first, then row, in the order tileAt takes them; the map's own grids are indexed the
// other way round, row first.
struct Probe {
    int c, r;
    Tile tile;
};

void expectProbes(const WorldMap& map, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes)
        EXPECT_EQ(map.tileAt(p.c, p.r), p.tile) << "tile (" << p.c << ", " << p.r << ")";
}

// Columns of the given kind in one row, from column `from` east.
std::vector<int> columnsOf(const WorldMap& map, int row, Tile kind, int from = 0)
{
    std::vector<int> columns;
    for (int c = from; c < map.cols; ++c) {
        if (map.tiles[std::size_t(row)][std::size_t(c)] == kind)
            columns.push_back(c);
    }
    return columns;
}

bool anyPaved(const WorldMap& map, Tile kind)
{
    // Paving is a grid of its own beside the tile kinds, so a tile can be both upper ground and
    // cobbled. Both grids must agree at the same place for a hit.
    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.cols; ++c)
            if (map.cobble[std::size_t(r)][std::size_t(c)] && map.tiles[std::size_t(r)][std::size_t(c)] == kind)
                return true;
    return false;
}

}

TEST(VillageMap, SizeSpawnAndFocus)
{
    WorldMap map(Theme::village());
    EXPECT_EQ(map.tile, 32);
    EXPECT_EQ(map.cols, 66);
    EXPECT_EQ(map.rows, 42);
    // In tiles this is (31.5, 22): centred on the stairs in columns 30 to 32 and a few rows below
    // them. The focus is at (31, 18).
    EXPECT_EQ(map.spawn, (MapPoint { 1008, 704 }));
    EXPECT_EQ(map.focus, (MapPoint { 992, 576 }));
    EXPECT_TRUE(map.stairCuts.empty());
    EXPECT_TRUE(map.slots.empty());
    EXPECT_FALSE(map.plazaCentre);
}

TEST(VillageMap, TerracesPondAndWaterfall)
{
    WorldMap map(Theme::village());
    // The stairs are probed at both ends with a face on either side, which fixes their width at
    // columns 30 to 32. The waterfall is probed with the water above it and the cliff beside it.
    expectProbes(map, {
                          { 30, 16, Tile::stairs },
                          { 32, 17, Tile::stairs },
                          { 29, 16, Tile::face },
                          { 33, 17, Tile::face },
                          { 30, 15, Tile::upper },
                          { 11, 10, Tile::stairs },
                          { 10, 10, Tile::face },
                          { 8, 31, Tile::waterfall },
                          { 7, 31, Tile::cliff },
                          { 8, 30, Tile::water },
                          { 10, 30, Tile::upper },
                          { 5, 34, Tile::water },
                          { 19, 41, Tile::water },
                      });
}

TEST(VillageMap, RiverColumnsAndBridge)
{
    WorldMap map(Theme::village());
    // The pond's water reaches at least column 19, so a search from column 0 would mix it into the
    // river's columns.
    constexpr int eastOfThePond = 30;
    struct Rows {
        int first, last;
        std::vector<int> columns;
    };
    // Row ranges include both ends and together cover all 42 rows. The river is four tiles wide
    // throughout and shifts by one column between runs.
    const Rows runs[] = {
        { 0, 1, { 52, 53, 54, 55 } },
        { 2, 12, { 53, 54, 55, 56 } },
        { 13, 15, { 52, 53, 54, 55 } },
        { 16, 26, { 51, 52, 53, 54 } },
        { 27, 29, { 52, 53, 54, 55 } },
        { 30, 40, { 53, 54, 55, 56 } },
        { 41, 41, { 52, 53, 54, 55 } },
    };
    for (const Rows& run : runs) {
        for (int r = run.first; r <= run.last; ++r) {
            // On these two rows the bridge replaces the water across the river's full width, so
            // the same columns are expected with another tile kind.
            bool bridge = r == 20 || r == 21;
            EXPECT_EQ(columnsOf(map, r, bridge ? Tile::bridge : Tile::water, eastOfThePond), run.columns) << "row " << r;
        }
    }
    EXPECT_EQ(map.tileAt(51, 0), Tile::lower);
    EXPECT_EQ(map.tileAt(56, 0), Tile::lower);
    EXPECT_TRUE(columnsOf(map, 20, Tile::water, eastOfThePond).empty());
}

TEST(VillageMap, PathsMeetAndRunOffTheMap)
{
    WorldMap map(Theme::village());
    // Stops the test here if the count is off, since the lines below index paths up to 7.
    ASSERT_EQ(map.paths.size(), 8u);
    EXPECT_EQ(map.pathRadius, 22);
    // Tile units times 32 give pixels: 10.5 x 32 = 336 and 22.5 x 32 = 720. A distance of 0 means
    // the point lies on a path's centre line.
    EXPECT_EQ(map.pathDistance(336, 720), 0) << "paths 0, 3 and 7 meet at tile point (10.5, 22.5)";
    EXPECT_EQ(map.pathDistance(31.5 * 32, 25 * 32), 0);
    EXPECT_EQ(map.pathDistance(31.5 * 32, 15.5 * 32), 0);
    // The ends lie one tile outside the 66 x 42 map, at row 43, column 67 and column -1, so these
    // paths run right across the border instead of stopping short of it.
    EXPECT_EQ(map.paths[1].back(), (MapPoint { 25.5 * 32, 43 * 32 }));
    EXPECT_EQ(map.paths[2].back(), (MapPoint { 67 * 32, 18 * 32 }));
    EXPECT_EQ(map.paths[7].back(), (MapPoint { -32, 24 * 32 }));
    // Path 2 crosses the river on the bridge rows.
    EXPECT_EQ(map.pathDistance(53 * 32, 21 * 32), 0);
    EXPECT_EQ(map.tileAt(53, 21), Tile::bridge);
}

TEST(VillageMap, CobblesPaveOnlyLandAndAreTheSameEveryRun)
{
    WorldMap first(Theme::village());
    WorldMap second(Theme::village());
    // Compares two separate builds of the same theme; any state carried from the first into the
    // second would show as a difference.
    EXPECT_EQ(first.cobble, second.cobble);
    EXPECT_EQ(first.tiles, second.tiles);
    EXPECT_FALSE(anyPaved(first, Tile::face));
    EXPECT_FALSE(anyPaved(first, Tile::water));
    EXPECT_TRUE(anyPaved(first, Tile::upper)) << "the patch at (8, 4) lies on the north-west terrace top";
    int paved = 0;
    for (const auto& row : first.cobble)
        for (bool tile : row)
            paved += tile;
    // The five patches hold 163 tiles, about 97 of them paved on average; seed 7 gives 91.
    EXPECT_EQ(paved, 91);
    // The village has no ice, yet its ice grid still has full-width rows, so it can be indexed
    // like the others.
    for (const auto& row : first.ice)
        EXPECT_EQ(row, std::vector<bool>(66, false));
}

TEST(ArcticMap, TerracesAndStairs)
{
    WorldMap map(Theme::arctic());
    EXPECT_EQ(map.tile, 16);
    EXPECT_EQ(map.cols, 46);
    EXPECT_EQ(map.rows, 32);
    // With 16-pixel tiles this is (26.5, 20), centred on the stairs in columns 25 to 27 checked
    // below.
    EXPECT_EQ(map.spawn, (MapPoint { 424, 320 }));
    EXPECT_EQ(map.focus, (MapPoint { 432, 176 }));
    for (int r = 11; r <= 12; ++r)
        for (int c = 25; c <= 27; ++c)
            EXPECT_EQ(map.tileAt(c, r), Tile::stairs) << c << "," << r;
    expectProbes(map, {
                          { 24, 11, Tile::face },
                          { 28, 12, Tile::face },
                          { 45, 12, Tile::face },
                          { 12, 11, Tile::upper },
                          { 9, 17, Tile::stairs },
                          { 10, 18, Tile::stairs },
                          { 34, 25, Tile::stairs },
                          { 35, 26, Tile::stairs },
                          { 33, 25, Tile::face },
                          { 45, 0, Tile::upper },
                      });
    EXPECT_TRUE(map.paths.empty());
    EXPECT_TRUE(map.stairCuts.empty());
}

TEST(ArcticMap, WestSeaWobblesWithinItsBounds)
{
    WorldMap map(Theme::arctic());
    for (int r = 0; r < map.rows; ++r) {
        int n = 0;
        // The column check comes first, so a row that is water all the way across ends the count
        // instead of reading past the row.
        while (n < map.cols && map.tiles[std::size_t(r)][std::size_t(n)] == Tile::water)
            ++n;
        // The least width grows from 3 to 4 tiles from row 19 down; the upper bound of 8 is the
        // same for every row.
        EXPECT_GE(n, r >= 19 ? 4 : 3) << "row " << r;
        EXPECT_LE(n, 8) << "row " << r;
        EXPECT_NE(map.tileAt(n, r), Tile::water) << "the sea is one run from the west edge, row " << r;
    }
}

TEST(ArcticMap, PavingAndIce)
{
    WorldMap map(Theme::arctic());
    EXPECT_FALSE(anyPaved(map, Tile::water));
    EXPECT_FALSE(anyPaved(map, Tile::face));
    // One paved tile of upper ground is enough: a patch need not be paved throughout, as the
    // village's count shows.
    bool blockPaved = false;
    for (int r = 21; r <= 23; ++r)
        for (int c = 31; c <= 39; ++c)
            blockPaved = blockPaved || (map.cobble[r][c] && map.tiles[r][c] == Tile::upper);
    EXPECT_TRUE(blockPaved) << "the patch (31, 21, 9, 3) paves the top of the south-east block";
    int iced = 0;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!map.ice[r][c])
                continue;
            ++iced;
            // Ice lies on bare lower ground only, never on water, stairs, terraces or cobbles.
            EXPECT_EQ(map.tiles[r][c], Tile::lower) << c << "," << r;
            EXPECT_FALSE(map.cobble[r][c]) << c << "," << r;
        }
    }
    EXPECT_GT(iced, 20);
    // The sheet spans columns 38 to 42 and rows 15 to 17, so column 40, row 16 is its middle tile.
    EXPECT_TRUE(map.ice[16][40]) << "inside the sheet (38, 15, 5, 3)";

    WorldMap again(Theme::arctic());
    EXPECT_EQ(again.tiles, map.tiles);
    EXPECT_EQ(again.cobble, map.cobble);
    EXPECT_EQ(again.ice, map.ice);
}
