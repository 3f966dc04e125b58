#pragma once

#include "core/HalfWorld/MapGen/WorldMap.h"

#include <algorithm>
#include <optional>

namespace dioravel {

// Water, waterfall and bridge tiles are wet: the water pass, the shore and the glints follow them.
inline bool isWet(Tile kind)
{
    return kind == Tile::water || kind == Tile::waterfall || kind == Tile::bridge;
}

// The smallest box of tiles (columns minC ... maxC, rows minR ... maxR) holding every tile of a
// kind; nothing when the map has none.
struct TileBounds {
    int minC, maxC, minR, maxR;

    static std::optional<TileBounds> of(const WorldMap& map, Tile kind)
    {
        std::optional<TileBounds> box;
        for (int r = 0; r < map.rows; ++r) {
            for (int c = 0; c < map.cols; ++c) {
                if (map.tiles[std::size_t(r)][std::size_t(c)] != kind)
                    continue;
                if (!box)
                    box = TileBounds { c, c, r, r };
                box->minC = std::min(box->minC, c);
                box->maxC = std::max(box->maxC, c);
                box->minR = std::min(box->minR, r);
                box->maxR = std::max(box->maxR, r);
            }
        }
        return box;
    }
};

}
