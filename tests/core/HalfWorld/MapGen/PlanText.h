#pragma once

#include "core/HalfWorld/MapGen/PlanRepair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dioravel::testing {

// A 16 x 24 working grid drawn from its top rows: rows shorter than 24 are filled up with "."
// on the right, missing rows below are all ".". ASCII only.
inline PlanRows planRows(const std::vector<std::string>& drawn)
{
    PlanRows cells(LayoutPlan::rows, std::u32string(LayoutPlan::columns, U'.'));
    for (std::size_t r = 0; r < drawn.size() && r < cells.size(); ++r) {
        for (std::size_t c = 0; c < drawn[r].size() && c < cells[r].size(); ++c)
            cells[r][c] = char32_t(drawn[r][c]);
    }
    return cells;
}

// The grid as text, one line per row, for comparing whole grids in one message.
inline std::string planText(const PlanRows& cells)
{
    std::string text;
    for (const std::u32string& row : cells)
        text += PlanRepair::rowOf(row) + "\n";
    return text;
}

inline std::string planText(const std::vector<std::string>& drawn)
{
    return planText(planRows(drawn));
}

// A grid before and after one repair step.
struct GridCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

template<std::size_t N, typename Step>
void expectGrids(const GridCase (&cases)[N], Step step)
{
    for (const GridCase& each : cases) {
        PlanRows cells = planRows(each.before);
        step(cells);
        EXPECT_EQ(planText(cells), planText(each.after)) << each.name;
    }
}

}
