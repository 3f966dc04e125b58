/*
 * Computes smooth value noise and nearest-feature-point noise from the same lattice hash(),
 * keeping no state. Both floor the sample to a lattice cell, then combine hashes around it:
 * value() blends four corners, cell() compares nine jittered points.
 */
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Noise {

double value(double x, double y, std::int64_t seed)
{
    double floorX = std::floor(x);
    double floorY = std::floor(y);
    auto x0 = std::int64_t(floorX);
    auto y0 = std::int64_t(floorY);
    double fx = x - floorX;
    double fy = y - floorY;
    // Easing with zero slope at both ends hides the lattice lines: fx 0.25 becomes 2.5 * 0.0625 =
    // 0.15625.
    double sx = (3 - 2 * fx) * fx * fx;
    double sy = (3 - 2 * fy) * fy * fy;
    double v00 = hash(x0, y0, seed);
    double v10 = hash(x0 + 1, y0, seed);
    double v01 = hash(x0, y0 + 1, seed);
    double v11 = hash(x0 + 1, y0 + 1, seed);
    double a = v00 + sx * (v10 - v00);
    double b = v01 + sx * (v11 - v01);
    return a + sy * (b - a);
}

Cell cell(double x, double y, double size, std::int64_t seed)
{
    auto cx = std::int64_t(std::floor(x / size));
    auto cy = std::int64_t(std::floor(y / size));
    Cell result { 1'000'000'000.0, 1'000'000'000.0, 0, 0, 0 };
    for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i) {
            // Keeps the point between 0.15 and 0.85 of the way across its cell; y hashes with seed
            // + 1 so that it does not repeat x's jitter.
            double fx = ((double(i) + 0.15) + hash(i, j, seed) * 0.7) * size;
            double fy = ((double(j) + 0.15) + hash(i, j, seedPlus(seed, 1)) * 0.7) * size;
            double d = std::sqrt((x - fx) * (x - fx) + (y - fy) * (y - fy));
            // The old nearest becomes the runner-up: distances 5, 3, 4 end as nearest 3, second 4.
            if (d < result.nearest) {
                result.second = result.nearest;
                result.nearest = d;
                result.cellID = std::int64_t(std::uint64_t(i) * 7919u + std::uint64_t(j) * 104729u);
                result.offsetX = x - fx;
                result.offsetY = y - fy;
            } else {
                result.second = std::min(result.second, d);
            }
        }
    }
    return result;
}

}
