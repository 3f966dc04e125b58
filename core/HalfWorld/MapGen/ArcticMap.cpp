/*
 * Paints the arctic map in a fixed order, where later fills overwrite earlier ones: terrace, cliff
 * and stair rectangles, then the sea along the west edge, then ragged cobble and ice. The seeds
 * are constants, not taken from a spec.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <cmath>

namespace dioravel {

namespace {

constexpr std::uint64_t arcticSeed = 11;
constexpr std::int64_t seaNoiseSeed = 88;
constexpr int seaWidenedFromRow = 19;

constexpr int cobblePatches[][4] = { { 14, 1, 10, 7 }, { 24, 13, 6, 6 }, { 18, 18, 14, 4 }, { 31, 21, 9, 3 },
    { 12, 25, 10, 5 }, { 7, 4, 5, 5 } };
constexpr int iceSheets[][4] = { { 12, 21, 6, 3 }, { 22, 25, 6, 3 }, { 38, 15, 5, 3 }, { 14, 22, 3, 2 } };

}

void WorldMap::buildArctic()
{
    // The north terrace spans the whole width; the rest are fixed tile rectangles.
    fill(0, 0, cols, 11, Tile::upper);
    fill(0, 11, cols, 2, Tile::face);
    fill(25, 11, 3, 2, Tile::stairs);
    // This block replaces the cliff just painted in columns 0 to 12, so the terrace reaches down
    // to row 16 there and gets its own face below.
    fill(0, 11, 13, 6, Tile::upper);
    fill(0, 17, 13, 2, Tile::face);
    fill(9, 17, 2, 2, Tile::stairs);
    fill(30, 21, 11, 4, Tile::upper);
    fill(30, 25, 11, 2, Tile::face);
    fill(34, 25, 2, 2, Tile::stairs);

    // A noise value of 0.5 gives 2 + 3 = 5 water tiles, and 6 from row 19 down.
    for (int r = 0; r < rows; ++r) {
        // Rounded half away from zero; between 3 and 8.
        int n = int(std::round(4 * Noise::value(0.5, r * 0.25, seaNoiseSeed))) + 3 + (r >= seaWidenedFromRow ? 1 : 0);
        fill(0, r, n, 1, Tile::water);
    }

    SeededRNG rng(arcticSeed);
    for (const auto& patch : cobblePatches)
        paveRagged(patch[0], patch[1], patch[2], patch[3], rng);
    for (const auto& sheet : iceSheets)
        glaze(sheet[0], sheet[1], sheet[2], sheet[3], rng);
}

}
