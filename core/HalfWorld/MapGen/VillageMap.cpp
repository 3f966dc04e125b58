/*
 * Lays out a fixed village from constant tables, so the same fresh map gets the same result each
 * time. Ground comes first, then the river across every row, then the walking lines, and paving
 * last, because paving looks at the finished tiles to find land. The constructor that calls it
 * sets spawn and focus afterwards.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/SeededRNG.h"

#include <cmath>

namespace dioravel {

namespace {

struct Area {
    int x, y, w, h;
    Tile kind;
};

// Two terraces along the top with stairs, then the south-west terrace with its pond, waterfall
// and stream, in the order later areas overwrite earlier ones.
constexpr Area villageAreas[] = {
    { 19, 0, 31, 16, Tile::upper },
    { 19, 16, 31, 2, Tile::face },
    { 30, 16, 3, 2, Tile::stairs },
    { 0, 0, 19, 10, Tile::upper },
    { 0, 10, 19, 2, Tile::face },
    { 11, 10, 3, 2, Tile::stairs },
    { 0, 26, 13, 5, Tile::upper },
    { 0, 31, 13, 2, Tile::cliff },
    { 0, 27, 8, 2, Tile::water },
    { 8, 27, 2, 4, Tile::water },
    { 8, 31, 2, 2, Tile::waterfall },
    { 6, 33, 8, 4, Tile::water },
    { 5, 34, 1, 2, Tile::water },
    { 13, 36, 4, 1, Tile::water },
    { 9, 37, 11, 2, Tile::water },
    { 17, 39, 3, 3, Tile::water },
};

constexpr double riverColumn = 54;
constexpr double riverSwing = 1.5;
constexpr double riverWavelength = 4.5;
constexpr double riverHalfWidth = 1.5;
// The third path crosses the river at y = 21, the line between these two rows.
constexpr int bridgeRows[] = { 20, 21 };

// In tiles; the paths join at (10.5, 22.5), (31.5, 25) and (31.5, 15.5).
const std::vector<std::vector<MapPoint>> villagePaths = {
    { { 10.5, 22.5 }, { 14, 24.5 }, { 20, 26 }, { 26, 26.5 }, { 31.5, 25 }, { 36, 27 }, { 40, 30 }, { 42.5, 33 } },
    { { 31.5, 25 }, { 30, 29 }, { 27.5, 33 }, { 26, 36 }, { 25.5, 39 }, { 25.5, 43 } },
    { { 36, 21.5 }, { 42, 21.5 }, { 47, 21 }, { 51, 21 }, { 57, 21 }, { 61, 19.5 }, { 67, 18 } },
    { { 12.5, 12.5 }, { 14.5, 15 }, { 16.5, 18.5 }, { 16, 22 }, { 14, 24.5 } },
    { { 31.5, 15.5 }, { 34, 13.5 }, { 39, 13 }, { 44.5, 13.2 } },
    { { 31.5, 15.5 }, { 27, 12 }, { 22, 9.5 }, { 19.5, 7 } },
    { { 58, 21.3 }, { 58.8, 24 }, { 58.4, 27 }, { 58.2, 29.6 } },
    { { 10.5, 22.5 }, { 6, 23.5 }, { -1, 24 } },
};

constexpr std::uint64_t villageSeed = 7;
constexpr int villageCobbles[][4] = { { 26, 18, 11, 6 }, { 8, 4, 9, 5 }, { 35, 5, 5, 5 }, { 19, 28, 5, 3 }, { 44, 16, 4, 3 } };

}

void WorldMap::buildVillage()
{
    for (const Area& area : villageAreas)
        fill(area.x, area.y, area.w, area.h, area.kind);

    for (int r = 0; r < rows; ++r) {
        double c = riverColumn + riverSwing * std::sin(r / riverWavelength);
        bool bridged = r == bridgeRows[0] || r == bridgeRows[1];
        // The two bounds lie 3 apart before flooring, so a row gets four columns: row 0 has c = 54
        // and fills 52 to 55.
        int first = int(std::floor(c - riverHalfWidth)); // floor, then exact
        int last = int(std::floor(c + riverHalfWidth));
        fill(first, r, last - first + 1, 1, bridged ? Tile::bridge : Tile::water);
    }

    paths.clear();
    for (const auto& line : villagePaths) {
        std::vector<MapPoint> points;
        for (MapPoint p : line)
            points.push_back({ p.x * tile, p.y * tile });
        paths.push_back(std::move(points));
    }

    // One generator runs through the patches in table order, so changing a patch or the ground
    // under it shifts the draws of later ones. The last patch spans rows 16 to 18, but 16 and 17
    // are face there, so it draws only for the 4 tiles of row 18.
    SeededRNG rng(villageSeed);
    for (const auto& patch : villageCobbles)
        paveRagged(patch[0], patch[1], patch[2], patch[3], rng);
}

}
