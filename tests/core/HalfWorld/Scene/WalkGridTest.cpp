#include "core/HalfWorld/Scene/WalkGrid.h"
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Scene/PathHeap.h"
#include "core/HalfWorld/Scene/PathPlanner.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dioravel;

namespace {

// A field of lower ground, 16-pixel tiles, with the given tiles changed.
std::shared_ptr<WorldMap> walkField(int cols, int rows)
{
    return std::make_shared<WorldMap>(Theme::arctic(), 16, cols, rows);
}

void put(WorldMap& map, int c, int r, Tile kind) { map.tiles[std::size_t(r)][std::size_t(c)] = kind; }

// An opaque picture of w x h standing with its foot line at y (top-left at x, y - h).
Occluder wall(int x, int y, int w, int h)
{
    return { std::make_shared<Canvas>(w, h, RGBA { 9, 9, 9, 255 }), x, y - h, double(y) };
}

TEST(WalkGrid, BlockerWithinTheMarginMakesATileUnwalkable)
{
    auto map = walkField(6, 4);
    put(*map, 5, 0, Tile::water);
    WalkGrid grid(map);
    // Tile (2, 1) has its centre at (40, 24); the test rectangle reaches 10 px left and right.
    grid.blockers.push_back({ 49, 20, 4, 4 });
    grid.buildWalkable();
    EXPECT_FALSE(grid.isWalkable(2, 1));
    EXPECT_TRUE(grid.isWalkable(2, 2));
    EXPECT_FALSE(grid.isWalkable(5, 0)); // water
    EXPECT_FALSE(grid.isWalkable(-1, 0));
}

TEST(WalkGrid, HiddenNeedsMoreThanHalfOfTheSamplesCovered)
{
    auto map = walkField(4, 4);
    // The body of an 8 x 12 box on tile (1, 1): foot (24, 24), samples x 20, 22, 24, 26 and y 12 ... 22.
    struct Case {
        int coverWidth; // columns covered from x = 20
        double feet;
        bool hidden;
    };
    const Case cases[] = {
        { 4, 30, false }, // exactly half
        { 5, 30, true }, // one more column of samples
        { 8, 24, false }, // foot line level with the tile's foot point
    };
    for (const Case& c : cases) {
        WalkGrid grid(map);
        grid.occluders.push_back({ std::make_shared<Canvas>(c.coverWidth, 20, RGBA { 1, 1, 1, 255 }), 20, 8, c.feet });
        grid.buildWalkable();
        grid.buildHiddenTiles({ 8, 12 });
        EXPECT_EQ(grid.isHidden(1, 1), c.hidden) << c.coverWidth << " " << c.feet;
    }
}

TEST(WalkGrid, AnOccluderBelowTheLastRowHidesNothing)
{
    auto map = walkField(4, 4);
    WalkGrid grid(map);
    grid.occluders.push_back(wall(0, 200, 64, 30));
    grid.occluders.push_back(wall(0, -100, 64, 30));
    grid.buildWalkable();
    grid.buildHiddenTiles({ 8, 12 });
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_FALSE(grid.isHidden(c, r));
    }
}

TEST(WalkGrid, FreeTestsTheFeetBoxAgainstTilesAndBlockers)
{
    auto map = walkField(4, 4);
    put(*map, 2, 1, Tile::water);
    WalkGrid grid(map);
    grid.blockers.push_back({ 10, 50, 4, 4 });
    EXPECT_TRUE(grid.free({ 24, 24 }, 0));
    EXPECT_FALSE(grid.free({ 29, 24 }, 0)); // the right half reaches the water
    EXPECT_FALSE(grid.free({ 8, 52 }, 0));
    EXPECT_FALSE(grid.free({ 24, 24 }, 1)); // the wrong level
    EXPECT_FALSE(grid.free({ 2, 24 }, 0)); // leaves the map
    // The grids built, the blockers kept by row meet the feet; one added since does too.
    grid.buildWalkable();
    EXPECT_FALSE(grid.free({ 8, 52 }, 0));
    EXPECT_TRUE(grid.free({ 40, 52 }, 0));
    grid.blockers.push_back({ 40, 50, 4, 4 });
    EXPECT_FALSE(grid.free({ 40, 52 }, 0));
}

TEST(WalkGrid, SlideMovesTheWholeLengthAlongTheFreeAxis)
{
    auto map = walkField(6, 6);
    for (int c = 0; c < 6; ++c)
        put(*map, c, 3, Tile::water);
    WalkGrid grid(map);
    Point pos { 40, 42 };
    // Straight down-right runs into the water; sliding keeps the full length of 5 along x.
    EXPECT_TRUE(grid.slide(pos, 0, { 3, 4 }));
    EXPECT_NEAR(pos.x, 40, 1e-9);
    EXPECT_NEAR(pos.y, 45, 1e-9); // the vertical axis goes first and advances 3 of its 5 steps
    Point blocked { 40, 45.5 };
    EXPECT_TRUE(grid.slide(blocked, 0, { 4, 3 }));
    EXPECT_NEAR(blocked.x, 45, 1e-9);
    EXPECT_NEAR(blocked.y, 45.5, 1e-9);
    Point still { 40, 46 };
    EXPECT_FALSE(grid.slide(still, 0, { 0, 0 }));
}

TEST(WalkGrid, StairsHaveNoLevel)
{
    auto map = walkField(4, 4);
    put(*map, 1, 1, Tile::stairs);
    put(*map, 2, 1, Tile::upper);
    WalkGrid grid(map);
    EXPECT_EQ(grid.levelAt({ 24, 24 }), std::nullopt);
    EXPECT_EQ(grid.levelAt({ 40, 24 }), 1);
    EXPECT_EQ(grid.levelAt({ -0.5, 8 }), 0); // truncation toward zero keeps -0.5 in column 0
    EXPECT_EQ(grid.levelAt({ 8, 64 }), std::nullopt);
}

TEST(WalkGrid, SettleSpawnLeavesAHiddenTileForTheNearestOpenOne)
{
    auto map = walkField(5, 5);
    WalkGrid grid(map);
    grid.buildWalkable();
    grid.hiddenTiles.assign(5, std::vector<bool>(5, false));
    grid.hiddenTiles[2][2] = true;
    Point pos { 40, 40 };
    int level = 0;
    grid.settleSpawn(pos, level);
    EXPECT_EQ(pos, (Point { 40, 24 })); // (2, 1): the first of the nearest in row order
    Point open { 24, 24 };
    grid.settleSpawn(open, level);
    EXPECT_EQ(open, (Point { 24, 24 }));
}

TEST(WalkGrid, SalientSpawnNeedsSomethingToLookAt)
{
    auto map = walkField(30, 20);
    WalkGrid grid(map);
    grid.buildWalkable();
    EXPECT_EQ(grid.salientSpawn({ 160, 120 }, false), std::nullopt);
    grid.salientItems.push_back({ { 300, 200 }, 3 });
    // The best window is centred at (304, 204); of the two nearest tile centres the first in row order.
    EXPECT_EQ(grid.salientSpawn({ 160, 120 }, false), (Point { 296, 200 }));
    grid.landmark = Landmark { { 100, 100 }, 90 };
    EXPECT_EQ(grid.salientSpawn({ 160, 120 }, false), (Point { 104, 120 }));
    EXPECT_EQ(grid.salientSpawn({ 483, 120 }, false), std::nullopt); // wider than the map by more than a pixel
}

TEST(PathHeap, PopsByCostWithTiesKeepingTheParent)
{
    PathHeap heap;
    heap.push(1, 3);
    heap.push(2, 1);
    heap.push(3, 1);
    heap.push(4, 2);
    std::vector<int> order;
    while (auto index = heap.pop())
        order.push_back(*index);
    EXPECT_EQ(order, (std::vector<int> { 2, 3, 4, 1 }));
    EXPECT_EQ(heap.pop(), std::nullopt);
}

TEST(PathPlanner, FloodCostsStraightDiagonalHiddenAndOutside)
{
    auto map = walkField(6, 6);
    WalkGrid grid(map);
    grid.buildWalkable();
    grid.hiddenTiles.assign(6, std::vector<bool>(6, false));
    grid.hiddenTiles[0][3] = true;
    auto flood = PathPlanner::flood(grid, { 8, 8 }, std::nullopt);
    ASSERT_TRUE(flood);
    EXPECT_EQ(flood->start, 0);
    EXPECT_EQ(flood->reached.front(), 0);
    EXPECT_DOUBLE_EQ(flood->dist[1], 1);
    EXPECT_DOUBLE_EQ(flood->dist[6 + 1], 1.4);
    EXPECT_DOUBLE_EQ(flood->dist[3], 1 + 1 + 1 + 6); // the last step enters a hidden tile
    EXPECT_EQ(flood->prev[0], -1);
    // Bounds that do not hold the start: each step outside them costs 40 more.
    auto soft = PathPlanner::flood(grid, { 8, 8 }, Rect { 40, 0, 56, 96 });
    EXPECT_DOUBLE_EQ(soft->dist[1], 41);
    EXPECT_DOUBLE_EQ(soft->dist[2], 42);
    // Bounds that hold it confine the flood.
    auto confined = PathPlanner::flood(grid, { 8, 8 }, Rect { 0, 0, 40, 40 });
    EXPECT_EQ(confined->prev[3], -2);
    EXPECT_EQ(PathPlanner::flood(grid, { -20, 8 }, std::nullopt), std::nullopt);
}

TEST(PathPlanner, DiagonalsDoNotCutCornersAndStairsAreEnteredEndOn)
{
    auto map = walkField(5, 5);
    put(*map, 1, 0, Tile::water);
    put(*map, 3, 2, Tile::stairs);
    WalkGrid grid(map);
    grid.buildWalkable();
    auto flood = PathPlanner::flood(grid, { 8, 8 }, std::nullopt);
    ASSERT_TRUE(flood);
    EXPECT_EQ(flood->prev[5 + 1], 5); // (1, 1) reached from (0, 1), not diagonally past the water
    EXPECT_DOUBLE_EQ(flood->dist[5 + 1], 2);
    int stairs = 2 * 5 + 3;
    int above = stairs - 5;
    int below = stairs + 5;
    EXPECT_TRUE(flood->prev[std::size_t(stairs)] == above || flood->prev[std::size_t(stairs)] == below);
}

TEST(PathPlanner, StringPullShortensButKeepsStairs)
{
    auto map = walkField(8, 4);
    WalkGrid grid(map);
    grid.buildWalkable();
    std::vector<Point> points { { 40, 24 }, { 56, 24 }, { 72, 24 }, { 88, 24 } };
    EXPECT_EQ(PathPlanner::stringPull(grid, { 24, 24 }, points), (std::vector<Point> { { 88, 24 } }));
    put(*map, 4, 1, Tile::stairs);
    WalkGrid withStairs(map);
    withStairs.buildWalkable();
    auto pulled = PathPlanner::stringPull(withStairs, { 24, 24 }, { { 40, 24 }, { 56, 24 }, { 72, 24 }, { 88, 24 } });
    EXPECT_NE(std::ranges::find(pulled, Point { 72, 24 }), pulled.end());
    EXPECT_TRUE(PathPlanner::stringPull(grid, { 0, 0 }, {}).empty());
}

TEST(PathPlanner, ClearSegmentSweepsTheBody)
{
    auto map = walkField(8, 4);
    WalkGrid grid(map);
    grid.buildWalkable();
    EXPECT_TRUE(PathPlanner::clearSegment(grid, { 24, 24 }, { 100, 24 }));
    grid.blockers.push_back({ 60, 28, 2, 2 }); // within the 5-pixel half height of the sweep
    EXPECT_FALSE(PathPlanner::clearSegment(grid, { 24, 24 }, { 100, 24 }));
    EXPECT_FALSE(PathPlanner::clearSegment(grid, { 24, 24 }, { 200, 24 }));
}

}

// On a pre-rendered map the picture's depth hides the avatar: a sample is covered where the depth
// is greater than the feet's row less the margin, plus one.
TEST(WalkGrid, BakedDepthHidesTiles)
{
    struct Case {
        const char* what;
        std::uint16_t depth;
        bool hidden;
    };
    // Tile (3, 3) of 8 pixels: feet at (28, 28), margin 2, threshold 27.
    const Case cases[] = {
        { "in front", 60000, true },
        { "one deeper than the threshold", 28, true },
        { "at the threshold", 27, false },
        { "behind", 0, false },
    };
    for (const Case& c : cases) {
        LoadedBakedWorld::Parts parts;
        parts.tile = 8;
        parts.margin = 2;
        parts.spawn = { 32, 24 };
        parts.focus = { 32, 24 };
        parts.image = Image::blank(64, 48);
        parts.depth.assign(64 * 48, c.depth);
        parts.walk.assign(64 * 48, 1);
        auto world = std::make_shared<LoadedBakedWorld>(std::move(parts));
        BakedWorld::setSource([world](const WorldSpec&) -> std::shared_ptr<const BakedWorld> { return world; });
        auto map = std::make_shared<WorldMap>(Theme { WorldSpec::kestrow() });
        BakedWorld::setSource(nullptr);
        ASSERT_TRUE(map->baked);
        WalkGrid grid(map);
        grid.buildWalkable();
        grid.buildHiddenTiles({ 8, 12 });
        ASSERT_TRUE(grid.isWalkable(3, 3)) << c.what;
        EXPECT_EQ(grid.isHidden(3, 3), c.hidden) << c.what;
    }
}
