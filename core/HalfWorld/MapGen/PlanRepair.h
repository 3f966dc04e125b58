#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/MapGen/PlanCell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The working grid of a plan repair: one row of code points per plan row, row 0 the north. Every
// step below reads and writes only rows 0...15 and columns 0...23, and expects at least that many.
using PlanRows = std::vector<std::u32string>;

// Turns a plan as a planner wrote it into one the expansion can build a playable map from: rows
// filled up and fitted, then coasts or a city grid, bridges, rivers, fords, a path network,
// street frontage and forests. Only the grid and the customs' cells change. Never fails.
namespace PlanRepair {

// The plan grid's size, as every step counts it.
inline constexpr int columns = LayoutPlan::columns;
inline constexpr int rows = LayoutPlan::rows;

inline bool inGrid(int c, int r)
{
    return c >= 0 && r >= 0 && c < LayoutPlan::columns && r < LayoutPlan::rows;
}
inline bool isWater(char32_t cell)
{
    return cell == U'~' || cell == U'r';
}
// The cell at (c, r), which must lie in the grid.
inline char32_t& at(PlanRows& cells, int c, int r)
{
    return cells[std::size_t(r)][std::size_t(c)];
}
inline char32_t at(const PlanRows& cells, int c, int r)
{
    return cells[std::size_t(r)][std::size_t(c)];
}
inline int cellKey(int c, int r)
{
    return r * LayoutPlan::columns + c;
}
// The side neighbours in the order every step visits them: right, left, below, above.
inline constexpr PlanCell sideSteps[4] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };

LayoutPlan repaired(const LayoutPlan& plan);

// The rows folded code point by code point, h = (h * 31 + v) mod 65536 from h = start.
std::uint16_t gridHash(const std::vector<std::string>& grid, std::uint16_t start);
// The code points of a row, and back.
std::u32string cellsOf(std::string_view row);
std::string rowOf(const std::u32string& cells);

// A regular street grid with building blocks between the streets and alleys through tall blocks.
void cityGrid(PlanRows& cells);
// A coast drawn as a straight band along a map edge gets a wavy outline.
void organicCoasts(PlanRows& cells, std::uint16_t seed);

// Lays the cheapest short bridge across water near (c, r) and answers the middle of the crossing;
// nothing, and the grid unchanged, when there is no crossing of 2 to 6 water cells in reach.
std::optional<PlanCell> bridge(PlanRows& cells, PlanCell near);
// A zigzag stream from the top edge to the bottom edge near a column.
void stream(PlanRows& cells, int column);
// Rivers that stop in the open run on to water, a built feature or the map edge.
void continueRivers(PlanRows& cells);
// A path across one to three water cells in a straight line is closed into a bridge.
void closeFords(PlanRows& cells);

// Links every block, plaza and landmark to one path network, links that to the map edge and
// clears stray path fragments.
void connectPaths(PlanRows& cells);

// The share of land a biome's woods should cover.
double forestShare(std::string_view biome);
// Removes lone tree cells, grows woods from woods and from the border up to the biome's share,
// then closes holes in them.
void forests(PlanRows& cells, std::string_view biome, std::int64_t seed, bool forest);
// Lines the streets of a settlement with building plots, nearest the town centre first.
void frontage(PlanRows& cells, std::string_view biome);

}

}
