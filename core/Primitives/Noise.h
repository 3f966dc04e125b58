#pragma once

#include <cstdint>

// Reproducible randomness for pixels and maps: a lattice hash, value noise over it, and Worley
// cell noise over it. Pure functions of their arguments.
namespace dioravel::Noise {

// The lattice value of integer point (x, y) for seed: a 16-bit value as a fraction of 65536.
inline double hash(std::int64_t x, std::int64_t y, std::int64_t seed)
{
    // Wrapping 64-bit arithmetic, logical shifts.
    std::uint64_t h = std::uint64_t(x) * 374761393u + std::uint64_t(y) * 668265263u + std::uint64_t(seed) * 1274126177u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
}

// seed + k in wrapping arithmetic: the seeds of the separate noise layers of one picture.
inline std::int64_t seedPlus(std::int64_t seed, std::uint64_t k) { return std::int64_t(std::uint64_t(seed) + k); }

// Smooth value noise at a real point, in [0, 65535/65536]; equals hash() at integer points.
double value(double x, double y, std::int64_t seed);

struct Cell {
    double nearest;
    double second;
    std::int64_t cellID; // cellX * 7919 + cellY * 104729, wrapping
    double offsetX; // sample minus the nearest feature point
    double offsetY;
};

// Worley noise with cells of size x size (size > 0): one feature point per cell, nine cells visited.
Cell cell(double x, double y, double size, std::int64_t seed);

}
