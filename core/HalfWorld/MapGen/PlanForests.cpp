/*
 * Grows woods on the plan grid and sets building plots along its streets, rewriting cells in
 * place. Woods grow best cell first: free cells beside existing trees and a few border cells enter
 * an ordered frontier, and each planted cell offers its free neighbours until a target count is
 * met. Plots are all collected while the grid stands still, then sorted by distance and written as
 * long as a cap allows. Trees keep clear of buildings, paths and landmarks, so those must be on
 * the grid before the woods are grown.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace dioravel::PlanRepair {

namespace {

constexpr double forestWorldShare = 0.62;
constexpr double scoreNoise = 1.4;
constexpr double scoreScale = 0.32;
// Each step away from the nearest edge costs 0.22. At the innermost cells, 7 steps in, that makes
// 1.54, more than the noise weight of 1.4, so woods favour the rim.
constexpr double scoreEdgePull = 0.22;
constexpr int seedSpacing = 10;
constexpr double manySeedsShare = 0.3;
constexpr int holeSides = 3;

constexpr int townCap = 78;
constexpr int otherCap = 56;
constexpr double townReach = 9.5;
constexpr double villageReach = 7.0;
constexpr int townBuildings = 10;
constexpr double rowStretch = 1.3;

bool isOpen(char32_t cell)
{
    return cell == U'.' || cell == U':';
}

double score(int c, int r, std::int64_t seed)
{
    int edge = std::min({ c, columns - 1 - c, r, rows - 1 - r });
    return scoreNoise * Noise::value(c * scoreScale, r * scoreScale, seed) - scoreEdgePull * edge;
}

// Marks every cell of the square of half-side `reach` around (c, r) that lies in the grid.
void blockAround(std::vector<bool>& blocked, int c, int r, int reach)
{
    for (int y = r - reach; y <= r + reach; ++y) {
        for (int x = c - reach; x <= c + reach; ++x) {
            if (inGrid(x, y))
                blocked[std::size_t(cellKey(x, y))] = true;
        }
    }
}

std::vector<bool> blockedCells(const PlanRows& cells, bool forest)
{
    int margin = forest ? 1 : 2;
    std::vector<bool> blocked(columns * rows, false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            char32_t cell = at(cells, c, r);
            if (cell == U'B' || cell == U'+' || cell == U'*')
                blockAround(blocked, c, r, margin);
            if (cell == U'=')
                blockAround(blocked, c, r, 1);
        }
    }
    // The central clearing.
    int top = forest ? 7 : 6;
    // With the forest flag the clearing is 4 x 2 cells, otherwise 6 x 4; no new tree is planted
    // there however high the share is.
    int bottom = forest ? 8 : 9;
    int left = forest ? 10 : 9;
    int right = forest ? 13 : 14;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c)
            blocked[std::size_t(cellKey(c, r))] = true;
    }
    return blocked;
}

int sideCount(const PlanRows& cells, int c, int r, char32_t kind)
{
    // Neighbours outside the grid never match, so an edge cell counts at most 3 and a corner at
    // most 2.
    int count = 0;
    for (PlanCell side : sideSteps)
        count += inGrid(c + side.c, r + side.r) && at(cells, c + side.c, r + side.r) == kind;
    return count;
}

// A building lot: its cells, and the distance from the settlement centre that decides which lots
// are built first.
struct Plot {
    std::vector<PlanCell> cells;
    double d = 0;
};

// The frame of one street pass: a settlement centre and how far its plots may lie from it.
struct Town {
    double c = 0;
    double r = 0;
    double reach = 0;

    double distance(double x, double y) const { return std::hypot(x - c, (y - r) * rowStretch); }
};

// A plot cell must be open ground with no landmark, plaza or water in the 3 x 3 square around it.
bool plotCell(const PlanRows& cells, int c, int r)
{
    if (!isOpen(at(cells, c, r)))
        return false;
    for (int y = r - 1; y <= r + 1; ++y) {
        for (int x = c - 1; x <= c + 1; ++x) {
            if (!inGrid(x, y))
                continue;
            char32_t cell = at(cells, x, y);
            if (cell == U'*' || cell == U'+' || isWater(cell))
                return false;
        }
    }
    return true;
}

// A path cell counts as street only if the path goes on before or behind it in the same direction;
// a lone cell, or one merely crossed at right angles, gives no frontage.
bool streetCell(const PlanRows& cells, int c, int r, PlanCell along)
{
    if (at(cells, c, r) != U'=')
        return false;
    auto street = [&](int x, int y) { return inGrid(x, y) && at(cells, x, y) == U'='; };
    return street(c - along.c, r - along.r) || street(c + along.c, r + along.r);
}

// Plots on one side of the streets running along rows (`alongRows`) or along columns. Position
// `i` runs along the street, `line` across it; plots lie at line + t and line + 2t.
void streetPlots(const PlanRows& cells, const Town& town, bool alongRows, std::vector<Plot>& plots)
{
    int lines = alongRows ? rows : columns;
    int length = alongRows ? columns : rows;
    int blockLength = alongRows ? 3 : 2;
    int blockStride = blockLength + 1;
    auto cellAt = [&](int i, int line) { return alongRows ? PlanCell { i, line } : PlanCell { line, i }; };
    PlanCell along = alongRows ? PlanCell { 1, 0 } : PlanCell { 0, 1 };
    int lastInner = alongRows ? rows - 2 : columns - 2;

    for (int line = 0; line < lines; ++line) {
        for (int t : { -1, 1 }) {
            int near = line + t;
            int far = line + 2 * t;
            std::vector<int> run;
            auto flush = [&] {
                // Cuts the run into blocks with one open cell between them. Along a row, a run of
                // 6 gives blocks of 3 and 2 with the fourth cell skipped; a run of 5 gives only
                // the first block, since the one cell left over is too short for a plot.
                for (std::size_t start = 0; run.size() >= 2 && start < run.size(); start += std::size_t(blockStride)) {
                    std::size_t end = std::min(run.size(), start + std::size_t(blockLength));
                    if (end - start < 2)
                        break;
                    Plot plot;
                    double mean = 0;
                    for (std::size_t k = start; k < end; ++k) {
                        plot.cells.push_back(cellAt(run[k], near));
                        plot.cells.push_back(cellAt(run[k], far));
                        mean += run[k];
                    }
                    mean /= double(end - start);
                    plot.d = alongRows ? town.distance(mean, near) : town.distance(near, mean);
                    plots.push_back(std::move(plot));
                }
                run.clear();
            };
            for (int i = 0; i < length; ++i) {
                PlanCell street = cellAt(i, line);
                PlanCell first = cellAt(i, near);
                PlanCell second = cellAt(i, far);
                // The bounds come first because plotCell reads its own cell without a check; they
                // also keep plots off the outermost rows and columns. Reach is tested on the near
                // cell only, so the far one may lie slightly beyond it.
                bool fits = i >= 1 && i <= length - 2 && near >= 1 && near <= lastInner && far >= 1 && far <= lastInner
                    && streetCell(cells, street.c, street.r, along) && town.distance(first.c, first.r) <= town.reach
                    && plotCell(cells, first.c, first.r) && plotCell(cells, second.c, second.r);
                if (fits)
                    run.push_back(i);
                else
                    flush();
            }
            flush();
        }
    }
}

}

double forestShare(std::string_view biome)
{
    if (biome == "forest" || biome == "autumn" || biome == "fae" || biome == "jungle")
        return 0.34;
    if (biome == "swamp" || biome == "blossom" || biome == "mountain" || biome == "eastTemple" || biome == "meadow" || biome == "snow")
        return 0.16;
    if (biome == "town" || biome == "ruins")
        return 0.1;
    return 0;
}

void forests(PlanRows& cells, std::string_view biome, std::int64_t seed, bool forest)
{
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (at(cells, c, r) == U'T' && sideCount(cells, c, r, U'T') == 0)
                at(cells, c, r) = U'.';
        }
    }
    double share = forest ? forestWorldShare : forestShare(biome);
    if (share <= 0)
        return;
    std::vector<bool> blocked = blockedCells(cells, forest);
    auto free = [&](int c, int r) { return at(cells, c, r) == U'.' && !blocked[std::size_t(cellKey(c, r))]; };

    int land = 0;
    int trees = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            char32_t cell = at(cells, c, r);
            // Water, paths, buildings, plazas and landmarks are not land, so the share applies to
            // the ground that is left. With 205 land cells and a share of 0.16, the product 32.8
            // gives a target of 32.
            land += cell == U'.' || cell == U'_' || cell == U':' || cell == U'T' || cell == U'#';
            trees += cell == U'T';
        }
    }
    auto target = int(double(land) * share); // truncated
    if (trees >= target)
        return;

    // Highest score first; equal scores by cell key.
    std::set<std::pair<double, int>> frontier;
    // The score is negated so that the set's first entry is the best cell. Equal pairs are stored
    // once, so a cell offered by two neighbours waits only once.
    auto addFrontier = [&](int c, int r) { frontier.insert({ -score(c, r, seed), cellKey(c, r) }); };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (free(c, r) && sideCount(cells, c, r, U'T') > 0)
                addFrontier(c, r);
        }
    }

    std::vector<PlanCell> border;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            bool edge = c == 0 || r == 0 || c == columns - 1 || r == rows - 1;
            if (edge && free(c, r))
                border.push_back({ c, r });
        }
    }
    std::stable_sort(border.begin(), border.end(), [&](PlanCell a, PlanCell b) { return score(a.c, a.r, seed) > score(b.c, b.r, seed); });
    std::size_t seedLimit = share > manySeedsShare ? 4 : 3;
    std::vector<PlanCell> seeds;
    for (PlanCell candidate : border) {
        if (seeds.size() >= seedLimit)
            break;
        // Column and row differences are added: (0, 3) and (6, 0) are 9 apart, too close for both
        // to be seeds.
        bool apart = std::all_of(seeds.begin(), seeds.end(),
            [&](PlanCell s) { return std::abs(s.c - candidate.c) + std::abs(s.r - candidate.r) >= seedSpacing; });
        if (apart)
            seeds.push_back(candidate);
    }
    // Seeds only join the frontier. They compete by score with cells beside existing woods and may
    // stay unplanted if the target is met first.
    for (PlanCell s : seeds)
        addFrontier(s.c, s.r);

    while (trees < target && !frontier.empty()) {
        int key = frontier.begin()->second;
        frontier.erase(frontier.begin());
        int c = key % columns;
        int r = key / columns;
        if (!free(c, r))
            continue;
        at(cells, c, r) = U'T';
        ++trees;
        for (PlanCell side : sideSteps) {
            if (inGrid(c + side.c, r + side.r) && free(c + side.c, r + side.r))
                addFrontier(c + side.c, r + side.r);
        }
    }

    // A filled hole counts as a tree for the cells scanned after it. `trees` is no longer updated,
    // so the final number may pass the target.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (free(c, r) && sideCount(cells, c, r, U'T') >= holeSides)
                at(cells, c, r) = U'T';
        }
    }
}

void frontage(PlanRows& cells, std::string_view biome)
{
    bool town = biome == "town";
    int buildings = 0;
    int settled = 0;
    Town centre;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            char32_t cell = at(cells, c, r);
            if (cell != U'B' && cell != U'+')
                continue;
            buildings += cell == U'B';
            ++settled;
            centre.c += c;
            centre.r += r;
        }
    }
    if (buildings < 2 && !town)
        return;
    // A town may have no building or plaza yet; the check then avoids dividing by zero and the
    // centre stays at (0, 0).
    if (settled > 0) {
        centre.c /= settled;
        centre.r /= settled;
    }
    centre.reach = town || buildings >= townBuildings ? townReach : villageReach;
    int cap = town ? townCap : otherCap;

    std::vector<Plot> plots;
    streetPlots(cells, centre, true, plots);
    streetPlots(cells, centre, false, plots);
    std::stable_sort(plots.begin(), plots.end(), [](const Plot& a, const Plot& b) { return a.d < b.d; });
    for (const Plot& plot : plots) {
        // Stops at the first plot that would pass the cap, even if a smaller one follows: with 52
        // building cells and a cap of 56, a plot of 6 ends the loop.
        if (buildings + int(plot.cells.size()) > cap)
            break;
        // Plots from different streets can share cells, as all were collected beforehand; one that
        // has lost a cell to a nearer plot is dropped whole.
        if (!std::all_of(plot.cells.begin(), plot.cells.end(), [&](PlanCell cell) { return isOpen(at(cells, cell.c, cell.r)); }))
            continue;
        for (PlanCell cell : plot.cells)
            at(cells, cell.c, cell.r) = U'B';
        buildings += int(plot.cells.size());
    }
}

}
