/*
 * Reworks the character grid of a layout plan in place, in two independent ways. cityGrid finds or
 * falls back to a set of streets, paves them, fills the open blocks between with B and splits deep
 * blocks with an alley. organicCoasts takes the four map edges in turn and bends a long, nearly
 * straight band of ~ water into a wavy shoreline. Cells change directly, so the order of steps
 * decides what later steps see.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"

#include <algorithm>
#include <cmath>

namespace dioravel::PlanRepair {

namespace {

constexpr int streetRowCells = 12;
constexpr int streetColumnCells = 8;
constexpr int streetSpacing = 3;
constexpr int alleyBand = 5;
const std::vector<int> defaultStreetRows { 3, 8, 13 };
const std::vector<int> defaultStreetColumns { 4, 10, 16, 21 };

// Needs ascending lines; a line closer than streetSpacing to the last one kept is dropped, so 3,
// 5, 6 becomes 3, 6.
std::vector<int> spaced(const std::vector<int>& lines)
{
    std::vector<int> kept;
    for (int line : lines) {
        if (kept.empty() || line >= kept.back() + streetSpacing)
            kept.push_back(line);
    }
    return kept;
}

void pave(char32_t& cell)
{
    if (!isWater(cell))
        cell = U'=';
}

// One map edge seen as lines running inward: the cell of line `line` at depth `depth`.
struct Side {
    int index; // 0 bottom, 1 top, 2 left, 3 right
    int lines() const { return index < 2 ? columns : rows; }
    int length() const { return index < 2 ? rows : columns; }
    PlanCell cell(int line, int depth) const
    {
        switch (index) {
        case 0:
            return { line, rows - 1 - depth };
        case 1:
            return { line, depth };
        case 2:
            return { depth, line };
        default:
            return { columns - 1 - depth, line };
        }
    }
};

constexpr int coastSides = 4;
constexpr int coastMinDepth = 2;
constexpr int coastLandLeft = 3;
constexpr int phaseSteps = 100;
constexpr double phaseUnit = 0.0625;
constexpr int sidePhase = 37;

void roughen(PlanRows& cells, Side side, std::uint16_t seed)
{
    std::vector<int> depth(std::size_t(side.lines()), 0);
    for (int line = 0; line < side.lines(); ++line) {
        int& d = depth[std::size_t(line)];
        while (d < side.length()) {
            PlanCell cell = side.cell(line, d);
            if (at(cells, cell.c, cell.r) != U'~')
                break;
            ++d;
        }
    }
    int coastLines = 0;
    int deepest = 0;
    int shallowest = side.length();
    for (int d : depth) {
        if (d < coastMinDepth)
            continue;
        ++coastLines;
        deepest = std::max(deepest, d);
        shallowest = std::min(shallowest, d);
    }
    // Leaves the edge alone unless at least two thirds of its lines are coast and their depths
    // differ by at most one: a coast that is already uneven keeps its shape.
    if (coastLines < side.lines() * 2 / 3 || deepest - shallowest > 1)
        return;

    // Seed 90 on side 2 gives (90 + 74) % 100 = 64, a phase of 4.0; the four sides of one map get
    // different phases.
    double phase = double((seed + sidePhase * side.index) % phaseSteps) * phaseUnit;
    for (int line = 0; line < side.lines(); ++line) {
        int from = depth[std::size_t(line)];
        if (from < coastMinDepth)
            continue;
        double wave = 2.2 * std::sin(0.5 * line + phase) + 1.2 * std::sin(1.3 * line + 2 * phase);
        // The wave moves the shore by at most three cells either way; the clamp keeps at least one
        // cell of water at the border and stops three cells short of the far edge.
        int target = std::clamp(from + int(std::round(wave)), 1, side.length() - coastLandLeft);
        for (int d = from; d < target; ++d) {
            PlanCell cell = side.cell(line, d);
            char32_t& c = at(cells, cell.c, cell.r);
            if (c == U'.' || c == U':' || c == U'T')
                c = U'~';
        }
        for (int d = target; d < from; ++d) {
            PlanCell cell = side.cell(line, d);
            at(cells, cell.c, cell.r) = U':';
        }
    }
}

}

void cityGrid(PlanRows& cells)
{
    std::vector<int> streetRows;
    std::vector<int> streetColumns;
    // Both counts run before any paving, so rows paved below cannot turn extra columns into
    // streets.
    for (int r = 0; r < rows; ++r) {
        if (std::count(cells[std::size_t(r)].begin(), cells[std::size_t(r)].begin() + columns, U'=') >= streetRowCells)
            streetRows.push_back(r);
    }
    for (int c = 0; c < columns; ++c) {
        int count = 0;
        for (int r = 0; r < rows; ++r)
            count += at(cells, c, r) == U'=';
        if (count >= streetColumnCells)
            streetColumns.push_back(c);
    }
    streetRows = spaced(streetRows.size() < 2 ? defaultStreetRows : streetRows);
    streetColumns = spaced(streetColumns.size() < 2 ? defaultStreetColumns : streetColumns);

    for (int r : streetRows) {
        for (int c = 0; c < columns; ++c)
            pave(at(cells, c, r));
    }
    for (int c : streetColumns) {
        for (int r = 0; r < rows; ++r)
            pave(at(cells, c, r));
    }
    auto street = [](const std::vector<int>& lines, int line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            char32_t& cell = at(cells, c, r);
            bool open = cell == U'.' || cell == U':' || cell == U'T' || cell == U'#';
            if (open && !street(streetRows, r) && !street(streetColumns, c))
                cell = U'B';
        }
    }

    // The sentinels -1 and rows make the strips outside the first and last street count as bands
    // too.
    std::vector<int> bounds { -1 };
    bounds.insert(bounds.end(), streetRows.begin(), streetRows.end());
    bounds.push_back(rows);
    for (std::size_t i = 1; i < bounds.size(); ++i) {
        int g = bounds[i - 1];
        int h = bounds[i];
        if (h - g - 1 < alleyBand)
            continue;
        // Streets at rows 3 and 10 leave six rows between, so an alley runs along row 6; the
        // default rows 3, 8, 13 leave at most four and get none.
        int alley = (g + h) / 2;
        for (int c = 0; c < columns; ++c) {
            if (at(cells, c, alley) == U'B')
                at(cells, c, alley) = U'=';
        }
    }
}

// Sides are handled in turn on the same grid, so a later side measures corners already changed by
// an earlier one.
void organicCoasts(PlanRows& cells, std::uint16_t seed)
{
    for (int side = 0; side < coastSides; ++side)
        roughen(cells, Side { side }, seed);
}

}
