/*
 * Classifies one tile by its own kind, the two rows below it and its four neighbours.
 */
#include "core/HalfWorld/Placement/TerrainBlock.h"

#include "core/HalfWorld/MapGen/WorldMap.h"

namespace dioravel {

TerrainBlock TerrainBlock::of(const WorldMap& map, int c, int r)
{
    auto is = [&](int x, int y, Tile kind) { return map.tileAt(x, y) == kind; };
    Tile here = *map.tileAt(c, r);
    TerrainBlock block;
    block.ground = here == Tile::face || here == Tile::stairs || here == Tile::water;
    block.aboveFace = is(c, r + 1, Tile::face);
    // With a face in row 7, the upper tiles above it in rows 5 and 6 are lips.
    block.lip = here == Tile::upper && (block.aboveFace || is(c, r + 2, Tile::face));
    block.besideWater = is(c - 1, r, Tile::water) || is(c + 1, r, Tile::water) || is(c, r - 1, Tile::water) || is(c, r + 1, Tile::water);
    return block;
}

}
