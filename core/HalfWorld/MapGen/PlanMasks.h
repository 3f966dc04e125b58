#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The masks a layout plan expands through: its cells read once, plateau and crossing cells, the
// noisy field between cell values, and the majority smoothing of tile masks.
namespace dioravel::PlanMasks {

inline constexpr int planCols = LayoutPlan::columns;
inline constexpr int planRows = LayoutPlan::rows;

template<typename T>
using CellGrid = std::array<std::array<T, planCols>, planRows>;
template<typename T>
using TileGrid = std::vector<std::vector<T>>;

// The plan read once, each row split once.
struct PlanChars {
    CellGrid<char> chars {};

    explicit PlanChars(const LayoutPlan& plan)
        : chars(plan.cells())
    {
    }
    char operator()(int c, int r) const
    {
        return chars[std::size_t(std::clamp(r, 0, planRows - 1))][std::size_t(std::clamp(c, 0, planCols - 1))];
    }
    // River or standing water.
    bool wet(int c, int r) const
    {
        char ch = (*this)(c, r);
        return ch == '~' || ch == 'r';
    }
};

// The '#' cells after two notch-filling passes.
CellGrid<bool> plateauCells(const PlanChars& plan);
// The path cells of crossings over narrow water (three cells at most, water counted).
CellGrid<bool> crossingCells(const PlanChars& plan);
// Whether a cell value interpolated at a tile centre and roughened by two octaves of value noise
// exceeds one half. The noise moves it by less than 0.33, so where the four cells around agree
// the noise is not looked up.
bool field(int x, int y, int cols, int rows, std::int64_t seed, const CellGrid<double>& value);
// One majority pass over the 3 x 3 squares, edges clamped; tiles whose `keep` is set stay.
TileGrid<bool> smooth(const TileGrid<bool>& mask, const TileGrid<bool>* keep);

}
