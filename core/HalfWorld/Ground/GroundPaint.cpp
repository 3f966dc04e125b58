/*
 * Chooses grass colours and turns yes-or-no facts about tiles into smooth values per pixel. The
 * smoothing takes two steps: weightedMean builds a grid of shares from 0 to 1, and sampleAt reads
 * that grid between tile centres. The band and mode choices stand apart from it, and no function
 * here keeps state between calls.
 */
#include "core/HalfWorld/Ground/GroundPaint.h"

#include <algorithm>
#include <cmath>

namespace dioravel::GroundPaint {

RGBA GrassBands::at(int x, int y) const
{
    // The weights add up to 1, so the limits apply to the noise's own range. The noise seeds are
    // constants, so the pattern doesn't depend on the world seed.
    double n = 0.7 * Noise::value(x / 22.0, y / 22.0, 3) + 0.3 * Noise::value(x / 7.0, y / 7.0, 4);
    if (n < 0.38)
        return low;
    return n < 0.62 ? middle : high;
}

std::vector<std::vector<double>> weightedMean(int cols, int rows, const std::function<bool(int, int)>& marked)
{
    auto grid = std::vector<std::vector<double>>(std::size_t(rows), std::vector<double>(std::size_t(cols)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            double sum = 0;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    double weight = dr == 0 && dc == 0 ? 2.0 : dr == 0 || dc == 0 ? 1.0
                                                                                  : 0.6;
                    if (marked(std::clamp(c + dc, 0, cols - 1), std::clamp(r + dr, 0, rows - 1)))
                        sum += weight;
                }
            }
            // 8.4 is the sum of the weights, 2 + 4 * 1 + 4 * 0.6: fully marked surroundings give
            // 1, a lone inner tile about 0.24.
            grid[std::size_t(r)][std::size_t(c)] = sum / 8.4;
        }
    }
    return grid;
}

double sampleAt(const std::vector<std::vector<double>>& grid, int tile, int x, int y)
{
    const int rows = int(grid.size());
    const int cols = int(grid.front().size());
    // Measured from tile centres: with 16-pixel tiles x = 24 gives about 1.03, just past the
    // centre of column 1. Near the border the value turns negative, and the clamps below repeat
    // the edge tile.
    double fy = (y + 0.5) / tile - 0.5;
    double fx = (x + 0.5) / tile - 0.5;
    double r0 = std::floor(fy);
    double c0 = std::floor(fx);
    double ty = fy - r0;
    double tx = fx - c0;
    auto row = [&](double r) { return std::size_t(std::clamp(int(r), 0, rows - 1)); };
    auto col = [&](double c) { return std::size_t(std::clamp(int(c), 0, cols - 1)); };
    const auto& top = grid[row(r0)];
    const auto& bottom = grid[row(r0 + 1)];
    return (1 - ty) * ((1 - tx) * top[col(c0)] + tx * top[col(c0 + 1)]) + ty * ((1 - tx) * bottom[col(c0)] + tx * bottom[col(c0 + 1)]);
}

GrassMode grassMode(const Palette& palette, bool snow)
{
    if (snow)
        return GrassMode::snowy;
    return int(palette.grass.g) + 4 < int(palette.grass.r) ? GrassMode::dry : GrassMode::green;
}

}
