/*
 * Runs the repair steps one after another over a single grid of code points, then writes the rows
 * back as UTF-8 into a copy of the plan. Each step sees what the earlier ones left, so their order
 * matters. The seeds for coasts and woods are hashes of the grid as it came in, not of the working
 * grid, so changes made by earlier steps do not alter them.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"

#include "platform/text/Text.h"

#include <cstdlib>

namespace dioravel::PlanRepair {

namespace {

constexpr std::uint16_t coastHashStart = 0;
constexpr std::uint16_t forestHashStart = 7;
constexpr int drownedSides = 3;

PlanRows fittedRows(const std::vector<std::string>& grid)
{
    PlanRows cells;
    for (const std::string& row : grid)
        cells.push_back(cellsOf(row));
    while (cells.size() < std::size_t(LayoutPlan::rows))
        cells.emplace_back(std::size_t(LayoutPlan::columns), U'.');
    // Width is counted in code points, not bytes. The later steps index up to the last column
    // without a check, so a row of another length must not get through.
    for (std::u32string& row : cells) {
        if (row.size() != std::size_t(LayoutPlan::columns))
            row = cellsOf(LayoutPlan::normalize(rowOf(row), std::nullopt));
    }
    return cells;
}

// A block with water on three of its sides inside the grid is under water itself.
void drownBlocks(PlanRows& cells)
{
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c) {
            if (at(cells, c, r) != U'B')
                continue;
            // Only '~' counts, not 'r', and only sides inside the grid, so a block in a corner can
            // never drown. A drowned block counts as water for the blocks scanned after it.
            int wet = 0;
            for (PlanCell side : sideSteps)
                wet += inGrid(c + side.c, r + side.r) && at(cells, c + side.c, r + side.r) == U'~';
            if (wet >= drownedSides)
                at(cells, c, r) = U'~';
        }
    }
}

std::optional<PlanCell> nearestWater(const PlanRows& cells, PlanCell from)
{
    std::optional<PlanCell> best;
    int bestDistance = 0;
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c) {
            if (!isWater(at(cells, c, r)))
                continue;
            int distance = std::abs(c - from.c) + std::abs(r - from.r);
            // Strictly less, so on a tie the first cell in reading order is kept.
            if (!best || distance < bestDistance) {
                best = PlanCell { c, r };
                bestDistance = distance;
            }
        }
    }
    return best;
}

bool namesBridge(const LayoutPlan::CustomProp& custom)
{
    return Text::lowercased(custom.name).find("bridge") != std::string::npos;
}

// A bridge custom moves onto a real crossing: near its cell, else near the nearest water, else
// over a stream cut through its column.
void placeOnBridge(PlanRows& cells, LayoutPlan::CustomProp& custom)
{
    PlanCell at { custom.c, custom.r };
    std::optional<PlanCell> laid = bridge(cells, at);
    if (!laid) {
        if (std::optional<PlanCell> water = nearestWater(cells, at))
            laid = bridge(cells, *water);
    }
    if (!laid) {
        stream(cells, at.c);
        laid = bridge(cells, at);
    }
    // If every attempt failed, the custom keeps its old cell.
    if (laid) {
        custom.c = laid->c;
        custom.r = laid->r;
    }
}

}

std::u32string cellsOf(std::string_view row)
{
    return Text::decodeUtf8(row);
}

std::string rowOf(const std::u32string& cells)
{
    return Text::encodeUtf8(cells);
}

std::uint16_t gridHash(const std::vector<std::string>& grid, std::uint16_t start)
{
    std::uint32_t h = start;
    for (const std::string& row : grid) {
        // From start 7, a first '.' (46) gives 7 * 31 + 46 = 263. Row ends are not hashed.
        for (char32_t v : cellsOf(row))
            h = (h * 31 + std::uint32_t(v)) % 65536;
    }
    return std::uint16_t(h);
}

LayoutPlan repaired(const LayoutPlan& plan)
{
    PlanRows cells = fittedRows(plan.grid);
    drownBlocks(cells);
    if (plan.biome == "city")
        cityGrid(cells);
    else
        organicCoasts(cells, gridHash(plan.grid, coastHashStart));

    // Customs outside the grid are left where they are: no step may index outside it.
    std::vector<LayoutPlan::CustomProp> customs = plan.customs;
    for (LayoutPlan::CustomProp& custom : customs) {
        if (inGrid(custom.c, custom.r) && namesBridge(custom))
            placeOnBridge(cells, custom);
    }
    for (const LayoutPlan::CustomProp& custom : customs) {
        if (!inGrid(custom.c, custom.r))
            continue;
        char32_t& cell = at(cells, custom.c, custom.r);
        // The mark makes connectPaths link the custom. Water and path keep their character, so a
        // custom standing on them does not interrupt a river or a path.
        if (!isWater(cell) && cell != U'=')
            cell = U'*';
    }

    continueRivers(cells);
    closeFords(cells);
    // This lays paths that frontage then reads as streets; forests comes last so that new trees
    // stay clear of both paths and plots.
    connectPaths(cells);
    std::string biome = plan.biome.value_or("meadow");
    if (biome != "city")
        frontage(cells, biome);
    forests(cells, biome, gridHash(plan.grid, forestHashStart), plan.forest == true);

    LayoutPlan result = plan;
    result.grid.clear();
    for (const std::u32string& row : cells)
        result.grid.push_back(rowOf(row));
    result.customs = std::move(customs);
    return result;
}

}
