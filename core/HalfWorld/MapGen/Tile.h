#pragma once

namespace dioravel {

// The kind of one map tile. Land is lower or upper.
enum class Tile { lower,
    upper,
    face,
    stairs,
    water,
    cliff,
    waterfall,
    bridge };

inline bool isLand(Tile tile)
{
    return tile == Tile::lower || tile == Tile::upper;
}

}
