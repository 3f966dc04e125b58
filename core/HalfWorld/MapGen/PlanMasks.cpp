/*
 * Turns the characters of a plan into yes-or-no masks and carries cell values over to finer tiles.
 * Two functions derive cell masks from the plan, one decides a single tile from a grid of cell
 * values, and one evens out a finished tile mask. They share no state and leave their arguments
 * unchanged.
 */
#include "core/HalfWorld/MapGen/PlanMasks.h"

#include "core/Primitives/Noise.h"

#include <cmath>
#include <utility>

namespace dioravel::PlanMasks {

namespace {

constexpr int longestCrossing = 3;

// The cells from (c, r) to water along (dx, dy), counting the water's step, when only path lies
// between; water is looked for on the three cells across the walking direction.
std::optional<int> toWater(const PlanChars& plan, int c, int r, int dx, int dy)
{
    // Water is tested before path, so a path cell with water beside it already ends the walk.
    // Steps outside the plan read the nearest edge cell, because PlanChars clamps its indices.
    for (int k = 1; k <= longestCrossing; ++k) {
        int x = c + k * dx;
        int y = r + k * dy;
        for (int o = -1; o <= 1; ++o) {
            if (dx == 0 ? plan.wet(x + o, y) : plan.wet(x, y + o))
                return k;
        }
        if (plan(x, y) != '=')
            return std::nullopt;
    }
    return std::nullopt;
}

}

CellGrid<bool> plateauCells(const PlanChars& plan)
{
    CellGrid<bool> plateau {};
    for (int r = 0; r < planRows; ++r) {
        for (int c = 0; c < planCols; ++c)
            plateau[std::size_t(r)][std::size_t(c)] = plan(c, r) == '#';
    }
    // Two notch-filling passes, each reading the cells as they stood before it.
    for (int pass = 0; pass < 2; ++pass) {
        CellGrid<bool> before = plateau;
        auto was = [&](int c, int r) { return c >= 0 && r >= 0 && c < planCols && r < planRows && before[std::size_t(r)][std::size_t(c)]; };
        for (int r = 0; r < planRows; ++r) {
            for (int c = 0; c < planCols; ++c) {
                if (was(c, r) || plan.wet(c, r))
                    continue;
                // In a one-wide notch two cells deep, the inner cell has three plateau sides at
                // once, the outer one only after the inner is filled; hence the second pass.
                int sides = was(c, r - 1) + was(c, r + 1) + was(c - 1, r) + was(c + 1, r);
                if (sides >= 3)
                    plateau[std::size_t(r)][std::size_t(c)] = true;
            }
        }
    }
    return plateau;
}

CellGrid<bool> crossingCells(const PlanChars& plan)
{
    CellGrid<bool> crossing {};
    for (int r = 0; r < planRows; ++r) {
        for (int c = 0; c < planCols; ++c) {
            if (plan(c, r) != '=')
                continue;
            for (auto [dx, dy] : { std::pair { 1, 0 }, std::pair { 0, 1 } }) {
                auto a = toWater(plan, c, r, -dx, -dy);
                auto b = toWater(plan, c, r, dx, dy);
                // The sum counts the cells strictly between the two water steps: distances 2 and 2
                // give 3 and pass, 3 and 2 give 4 and fail.
                if (a && b && *a + *b - 1 <= longestCrossing)
                    crossing[std::size_t(r)][std::size_t(c)] = true;
            }
        }
    }
    return crossing;
}

bool field(int x, int y, int cols, int rows, std::int64_t seed, const CellGrid<double>& value)
{
    // Shifts the scale so that whole numbers fall on cell centres. With 48 columns, tile 0 lands
    // at -0.25, and clamping then makes both neighbours column 0, so border values extend outward.
    double fx = 24 * ((x + 0.5) / cols) - 0.5;
    double fy = 16 * ((y + 0.5) / rows) - 0.5;
    double gx = std::floor(fx);
    double gy = std::floor(fy);
    auto c0 = std::size_t(std::clamp(int(gx), 0, planCols - 1));
    auto c1 = std::size_t(std::clamp(int(gx) + 1, 0, planCols - 1));
    auto r0 = std::size_t(std::clamp(int(gy), 0, planRows - 1));
    auto r1 = std::size_t(std::clamp(int(gy) + 1, 0, planRows - 1));
    double tx = fx - gx;
    double ty = fy - gy;
    double top = value[r0][c0] * (1 - tx) + value[r0][c1] * tx;
    double bottom = value[r1][c0] * (1 - tx) + value[r1][c1] * tx;
    double base = top * (1 - ty) + bottom * ty;
    if (base == 0 || base == 1)
        return base == 1;
    double coarse = Noise::value(x / 4.5, y / 4.5, seed);
    double fine = Noise::value(x / 1.7, y / 1.7, seed + 1);
    // Only a base between about 0.17 and 0.83 can be tipped over by the noise.
    return base + 0.5 * (coarse - 0.5) + 0.16 * (fine - 0.5) > 0.5;
}

TileGrid<bool> smooth(const TileGrid<bool>& mask, const TileGrid<bool>* keep)
{
    int rows = int(mask.size());
    int cols = rows ? int(mask[0].size()) : 0;
    TileGrid<bool> out = mask;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (keep && (*keep)[std::size_t(y)][std::size_t(x)])
                continue;
            int count = 0;
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i)
                    count += mask[std::size_t(std::clamp(y + j, 0, rows - 1))][std::size_t(std::clamp(x + i, 0, cols - 1))];
            }
            // The tile itself is among the 9 counted, and a count of 4 or 5 leaves it as it is.
            // Clamping counts a corner tile four times, so a set corner is never cleared.
            if (count >= 6)
                out[std::size_t(y)][std::size_t(x)] = true;
            else if (count < 4)
                out[std::size_t(y)][std::size_t(x)] = false;
        }
    }
    return out;
}

}
