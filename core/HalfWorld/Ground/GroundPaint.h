#pragma once

#include "core/HalfWorld/Foundation/Palette.h"
#include "core/Primitives/Noise.h"

#include <cstdint>
#include <functional>
#include <vector>

// What the ground painters share: the lattice hash under its short name, the seeds the world seed
// reaches, and the plain grass colour.
namespace dioravel::GroundPaint {

inline double hash(std::int64_t x, std::int64_t y, std::int64_t seed)
{
    return Noise::hash(x, y, seed);
}

// The world seed folded below 9973 plus a pass's offset: worlds whose seeds differ by a multiple
// of 9973 share their rock.
inline std::int64_t foldedSeed(std::uint64_t worldSeed, std::int64_t offset)
{
    return std::int64_t(worldSeed % 9973u) + offset;
}

// The three bands of plain grass of a palette, mixed once per painter rather than per pixel.
struct GrassBands {
    RGBA low;
    RGBA middle;
    RGBA high;

    explicit GrassBands(const Palette& palette)
        : low(palette.grass)
        , middle(palette.grassMid)
        , high(palette.grass.mix(palette.grassLight, 0.6))
    {
    }

    // The grass of world pixel (x, y) before speckles: two octaves of value noise in three bands.
    RGBA at(int x, int y) const;
};

// One value per tile: the 3 x 3 weighted mean of the tiles for which marked(c, r) holds, with
// weights 2 for the centre, 1 for the sides and 0.6 for the corners; rows and columns beyond the
// map count as the nearest border tile.
std::vector<std::vector<double>> weightedMean(int cols, int rows, const std::function<bool(int, int)>& marked);

// A grid of one value per tile read at the centre of pixel (x, y): bilinear between tile centres,
// clamped at the border. The grid must have at least one row and column.
double sampleAt(const std::vector<std::vector<double>>& grid, int tile, int x, int y);

// How open ground is textured: snowy worlds by their spec, else dry where the palette's grass is
// reddish (green + 4 below red), else green.
enum class GrassMode { snowy,
    dry,
    green };
GrassMode grassMode(const Palette& palette, bool snow);

// Shadow ink at alpha a.
inline RGBA shadow(const Palette& palette, std::uint8_t alpha)
{
    return { palette.shadowInk.r, palette.shadowInk.g, palette.shadowInk.b, alpha };
}

}
