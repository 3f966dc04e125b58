/*
 * Tests how a run judges the surroundings of a tile (paving, town cells, wild ground) and how it
 * scatters props over free spots. The neighbourhood queries only read the map and the masks,
 * whereas scatter draws random numbers, appends to the placed list and adds circles, so repeated
 * calls on one run build on each other.
 */
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Placement/PlanRun.h"

#include "tests/support/TileText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

// A paved strip runs along row 5 from column 2 to 8, with stairs just below it at (5, 6) and a
// bridge tile apart from it at (10, 3).
WorldMap street()
{
    WorldMap map = testing::tileMap({
        "........................",
        "........................",
        "........................",
        "..........H.............",
        "........................",
        "........................",
        "........................",
        "........................",
    });
    map.theme.spec.plan = LayoutPlan {};
    map.spawn = { 1.0e6, 1.0e6 };
    for (int c = 2; c <= 8; ++c)
        map.cobble[5][std::size_t(c)] = true;
    map.tiles[6][5] = Tile::stairs;
    return map;
}

TEST(PlanStreetsTest, PathEdgeAndLampSpot)
{
    WorldMap map = street();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    EXPECT_TRUE(run.pathEdge(4, 4));
    EXPECT_FALSE(run.pathEdge(4, 5)) << "paving";
    EXPECT_FALSE(run.pathEdge(5, 6)) << "stairs";
    EXPECT_FALSE(run.pathEdge(10, 3)) << "bridge";
    EXPECT_TRUE(run.lampSpot(4, 4));
    EXPECT_FALSE(run.lampSpot(4, 5)) << "on the paving";
    EXPECT_FALSE(run.lampSpot(15, 2)) << "no paving beside it";
    EXPECT_TRUE(run.lampSpot(10, 4)) << "the northern neighbour is a bridge";
    // The claim's own radius of 1.0 would allow a distance of 2.0, so the refusal comes from what
    // the lamp itself needs. This line must stay after the positive check of the same tile.
    run.claim(4, 2, 1, 1, 1.0); // (4.5, 2) lies 2.0 from (4.5, 4)
    EXPECT_FALSE(run.lampSpot(4, 4));
}

TEST(PlanStreetsTest, InTownLooksThreeCellsAround)
{
    WorldMap map = testing::tileMap(std::vector<std::string>(16, std::string(24, '.')));
    map.theme.spec.plan = LayoutPlan {};
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    // The flat index is 4 * 24 + 22 = 118, which is also what column -2 of row 5 would give. A
    // window not clipped at the left edge would wrap around and find it.
    run.townCells[std::size_t(4 * 24 + 22)] = true;
    EXPECT_FALSE(run.inTown(0, 5)) << "cell (0, 5) sees columns 0 ... 3 only";
    // Cell (3, 8) is exactly three columns and three rows from (0, 5), the far corner of its
    // window; from (0, 12) it is four rows away.
    run.townCells[std::size_t(8 * 24 + 3)] = true;
    EXPECT_TRUE(run.inTown(0, 5));
    EXPECT_FALSE(run.inTown(0, 12));
}

TEST(PlanStreetsTest, WildTilesComeFirst)
{
    WorldMap map = testing::tileMap(std::vector<std::string>(16, std::string(24, '.')));
    LayoutPlan plan;
    plan.grid = std::vector<std::string>(16, std::string(24, '.'));
    plan.grid[0][0] = 'T';
    plan.grid[0][1] = ':';
    map.theme.spec.plan = plan;
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    EXPECT_TRUE(run.wildFirst({ 0, 0 }, { 5, 5 }));
    EXPECT_FALSE(run.wildFirst({ 5, 5 }, { 0, 0 }));
    // Both tiles are wild, so neither comes first. A strict ordering has to answer no for equals.
    EXPECT_FALSE(run.wildFirst({ 0, 0 }, { 1, 0 }));
}

// The picture has no label of its own, so the label found later must come from scatter.
PropArt dot()
{
    return PropArt(std::make_shared<Canvas>(1, 1), 0, 0, {}, {});
}

TEST(PlanStreetsTest, ScatterTakesFreeSpotsInOrderAndKeepsItsDistance)
{
    WorldMap map = street();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    int made = 0;
    run.scatter(
        2, 1.0, false, [&] {
            ++made;
            return dot();
        },
        10);
    ASSERT_EQ(run.placed.size(), 2u);
    // Art is made only for spots that are used, so no seed or drawing is wasted on refused ones.
    EXPECT_EQ(made, 2);
    for (const auto& placed : run.placed) {
        int x = int(placed.x) / 16;
        // The anchor is the tile centre, 8, moved by at most 3 pixels either way, so a prop stays
        // inside its tile.
        EXPECT_GE(placed.x, x * 16 + 5);
        EXPECT_LE(placed.x, x * 16 + 11);
        EXPECT_EQ(int(placed.y) % 16, 10);
        EXPECT_FALSE(map.isCobble(x, int(placed.y) / 16));
        EXPECT_EQ(placed.art.label, "scatter");
    }
    // The map has 24 * 8 = 192 tiles, so asking for 400 props runs until the spots are used up.
    // Two different spacings make circles of unequal size meet.
    run.scatter(400, 2.4, true, dot, 14);
    run.scatter(400, 1.3, false, dot, 10);
    for (std::size_t i = 0; i < run.circles.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const auto& a = run.circles[i];
            const auto& b = run.circles[j];
            EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), std::max(a.radius, b.radius)) << i << " " << j;
        }
    }
}

TEST(PlanStreetsTest, ScatterOfNothingDrawsNothingButTheSpots)
{
    WorldMap map = street();
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    run.scatter(0, 1.0, false, dot, 10);
    // The first call may draw to put the spots in order. The copy is taken after it, so the second
    // call must find that work done and draw nothing.
    SeededRNG after = run.rng;
    run.scatter(0, 1.0, false, dot, 10);
    EXPECT_EQ(run.rng.state, after.state);
    EXPECT_TRUE(run.placed.empty());
}

}
}
