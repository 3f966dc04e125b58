/*
 * Checks the questions the ambience asks of the ground: which tile lies under a point, whether it
 * is open water or shore, whether a critter can stand there, and how a random spot is searched
 * for. One small map holds a lake, a cliff, a pool and a bridged river, so each rule has a tile
 * that meets it and a neighbour that does not. The search takes scripted draws, which lets the
 * test count how many it uses.
 */
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// A 40 x 25 field of 16-pixel tiles with a lake over tiles 10...14 x 5...9, a cliff face at
// (20, 7) beside a pool at (21, 7), a bridge at (30, 12) across a river in column 30, and the
// point (tile column, row) at its centre.
struct TerrainWorld : test::AmbientWorld {
    TerrainWorld()
    {
        // water takes the first and last tile, both included, while fill takes a position and a
        // size.
        stage->water(10, 5, 14, 9);
        stage->field.fill(20, 7, 1, 1, Tile::face);
        stage->water(21, 7, 21, 7);
        stage->water(30, 10, 30, 14);
        // The bridge has to come after the river, because it replaces one of the river's tiles.
        stage->field.fill(30, 12, 1, 1, Tile::bridge);
        make({});
    }
    // Tile (12, 7) has its centre at (200, 120).
    static Point at(double c, double r) { return { (c + 0.5) * 16, (r + 0.5) * 16 }; }
};

TEST(AmbienceTerrain, OpenWaterShoreAndTiles)
{
    TerrainWorld world;
    const HalfAmbience& life = *world.life;
    struct Case {
        const char* what;
        Point p;
        bool openWater;
        bool shore;
    };
    // Open water needs water around it as well: (12, 7) has it, while (10, 7) in the lake's first
    // column does not. Shore looks at the diagonals too, since (15, 10) touches the lake only at
    // the corner tile (14, 9).
    const Case cases[] = {
        { "the middle of the lake", TerrainWorld::at(12, 7), true, false },
        { "water one tile from the bank", TerrainWorld::at(10, 7), false, false },
        { "grass beside the lake", TerrainWorld::at(9, 7), false, true },
        { "grass only diagonal to water", TerrainWorld::at(15, 10), false, true },
        { "a cliff face beside water", TerrainWorld::at(20, 7), false, false },
        { "a bridge over the river", TerrainWorld::at(30, 12), false, true },
        { "dry grass", TerrainWorld::at(2, 2), false, false },
        { "off the map", { -8, 40 }, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(life.openWater(c.p), c.openWater) << c.what;
        EXPECT_EQ(life.shore(c.p), c.shore) << c.what;
    }
    EXPECT_EQ(life.tileAt(TerrainWorld::at(12, 7)), Tile::water);
    // The column has to be rounded down: cutting -0.5 towards zero would give column 0, which is
    // on the map.
    EXPECT_EQ(life.tileAt({ -0.5, 10 }), std::nullopt) << "column -1";
    EXPECT_EQ(life.tileAt({ 40 * 16, 10 }), std::nullopt) << "the right edge is outside";
    EXPECT_EQ(life.tileAt({ 40 * 16 - 0.01, 10 }), Tile::lower);
}

TEST(AmbienceTerrain, StandableNeedsGroundAndNoBlocker)
{
    TerrainWorld world;
    const HalfAmbience& life = *world.life;
    EXPECT_TRUE(life.standable({ 40, 40 }, 3));
    EXPECT_FALSE(life.standable(TerrainWorld::at(12, 7), 3)) << "water";
    EXPECT_FALSE(life.standable({ 2, 40 }, 3)) << "the box leaves the map";
    // A box 6 x 3 around (100, 100): [97, 103] x [98.5, 101.5].
    world.stage->blockerList = { { 102.5, 50, 10, 100 } };
    EXPECT_FALSE(life.standable({ 100, 100 }, 3)) << "half a pixel of overlap";
    world.stage->blockerList = { { 103, 50, 10, 100 } };
    EXPECT_TRUE(life.standable({ 100, 100 }, 3)) << "touching is not overlapping";
    world.stage->gone = true;
    EXPECT_FALSE(life.standable({ 40, 40 }, 3)) << "the scene is gone";
}

TEST(AmbienceTerrain, SpotSearchDrawsXThenYAndGivesUp)
{
    // Declared before the world so that it is destroyed after it, as the stage keeps a pointer to
    // it.
    ScriptedRandom draws;
    TerrainWorld world;
    // The script is connected only after the build, which would otherwise use up draws meant for
    // the search.
    world.stage->draws = &draws;
    HalfAmbience& life = *world.life;
    int asked = 0;
    auto never = [&](Point) {
        ++asked;
        return false;
    };
    // A margin of 12 on each side uses up the width of 24, so the search ends before drawing or
    // asking.
    EXPECT_EQ(life.spot({ 0, 0, 24, 100 }, 12, 40, never), std::nullopt) << "no width left";
    EXPECT_EQ(life.spot({ 0, 0, 100, 100 }, 12, 0, never), std::nullopt) << "no tries";
    EXPECT_EQ(asked, 0);

    // Draws are used in pairs, x then y: (20, 30) is refused because 20 is not above 40, and (50,
    // 60) is taken, so only two of the five tries are used.
    draws.uniformGives(20).uniformGives(30).uniformGives(50).uniformGives(60);
    auto right = [&](Point p) {
        ++asked;
        return p.x > 40;
    };
    EXPECT_EQ(life.spot({ 0, 0, 100, 100 }, 12, 5, right), (Point { 50, 60 }));
    EXPECT_EQ(asked, 2);

    draws.uniformGives(20).uniformGives(30).uniformGives(21).uniformGives(31);
    EXPECT_EQ(life.spot({ 0, 0, 100, 100 }, 12, 2, right), std::nullopt) << "gives up after its tries";
    // Two refused tries use exactly four draws; an extra or missing draw would shift the random
    // values of whatever draws next.
    EXPECT_EQ(draws.remaining(), 0u);
}

TEST(AmbienceTerrain, PickWrapsBothWays)
{
    std::vector<TexturePtr> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(Texture::make(Canvas(1, 1).image(), Filtering::nearest));
    // In C++ -1 % 3 is -1, so a plain remainder would index before the start. -3 covers the other
    // edge: its remainder is already 0, and adding 3 without wrapping again would run past the
    // end.
    EXPECT_EQ(HalfAmbience::pick(frames, -1), frames[2]);
    EXPECT_EQ(HalfAmbience::pick(frames, 7), frames[1]);
    EXPECT_EQ(HalfAmbience::pick(frames, -3), frames[0]);
}

}
}
