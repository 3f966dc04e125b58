#pragma once

#include "core/HalfWorld/MapGen/WorldMap.h"

#include <string>
#include <vector>

namespace dioravel::testing {

// One character per tile kind: . lower, : upper, # face, = stairs, ~ water, ^ cliff, | waterfall,
// H bridge.
inline constexpr std::string_view tileSymbols = ".:#=~^|H";

inline Tile tileOf(char symbol)
{
    return Tile(tileSymbols.find(symbol));
}

// A generated map of 16-pixel tiles drawn row by row; every row has the width of the first.
inline WorldMap tileMap(const std::vector<std::string>& rows)
{
    WorldSpec spec;
    spec.layout = WorldSpec::Layout::generated;
    WorldMap map(Theme { spec }, 16, rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            map.tiles[r][c] = tileOf(rows[r][c]);
    }
    return map;
}

inline std::vector<std::string> tileText(const WorldMap& map)
{
    std::vector<std::string> rows;
    for (const auto& row : map.tiles) {
        std::string line;
        for (Tile tile : row)
            line += tileSymbols[std::size_t(tile)];
        rows.push_back(line);
    }
    return rows;
}

}
