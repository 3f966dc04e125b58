#pragma once

namespace dioravel {

struct WorldMap;

// Why the terrain keeps props off a tile. Both placers read this one rule; each decides which of
// the reasons blocks its footprints.
struct TerrainBlock {
    bool ground = false; // a face, stairs or water tile
    bool lip = false; // an upper tile with a face one or two rows below: a terrace's front edge
    bool aboveFace = false; // any tile with a face directly below
    bool besideWater = false; // water left, right, above or below

    // Of a tile inside the map.
    static TerrainBlock of(const WorldMap& map, int c, int r);
};

}
