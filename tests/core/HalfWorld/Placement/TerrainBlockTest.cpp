#include "core/HalfWorld/Placement/TerrainBlock.h"

#include "tests/support/TileText.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(TerrainBlock, GivesEveryReasonATileCarriesNoProp)
{
    const WorldMap map = testing::tileMap({
        ":::.",
        ":::.",
        "##=#",
        "..~.",
    });
    struct Case {
        int c, r;
        bool ground, lip, aboveFace, besideWater;
    };
    const Case cases[] = {
        { 0, 0, false, true, false, false }, // upper, a face two rows below
        { 0, 1, false, true, true, false }, // upper, a face directly below
        { 3, 1, false, false, true, false }, // lower ground above a face: no lip
        { 3, 0, false, false, false, false }, // lower ground, a face two rows below
        { 2, 2, true, false, false, true }, // stairs, water below
        { 0, 2, true, false, false, false }, // face
        { 2, 3, true, false, false, false }, // water
        { 1, 3, false, false, false, true },
        { 3, 3, false, false, false, true },
        { 0, 3, false, false, false, false }, // the map's edge below counts as no face
    };
    for (const Case& c : cases) {
        TerrainBlock block = TerrainBlock::of(map, c.c, c.r);
        EXPECT_EQ(block.ground, c.ground) << c.c << "," << c.r;
        EXPECT_EQ(block.lip, c.lip) << c.c << "," << c.r;
        EXPECT_EQ(block.aboveFace, c.aboveFace) << c.c << "," << c.r;
        EXPECT_EQ(block.besideWater, c.besideWater) << c.c << "," << c.r;
    }
}

}
}
