/*
 * Checks the water steps of the repair one at a time on drawn grids: bridging near a cell, cutting
 * a stream, running rivers on to an edge and closing fords. Each step changes the grid in place,
 * and the whole grid is compared as text, so a stray change anywhere fails the case. The bridge
 * step also returns a cell, which is why it has its own case type.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "tests/core/HalfWorld/MapGen/PlanText.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::testing::expectGrids;
using dioravel::testing::GridCase;
using dioravel::testing::planRows;
using dioravel::testing::planText;

namespace {

using Drawn = std::vector<std::string>;

// A north-south river `width` cells wide from column `left`.
Drawn river(int left, int width)
{
    // The range must fit in the 24 columns; the replacement has the same length as the part it
    // replaces, so the row keeps its width.
    std::string row(24, '.');
    row.replace(std::size_t(left), std::size_t(width), std::size_t(width), 'r');
    return Drawn(16, row);
}

struct BridgeCase {
    const char* name;
    Drawn before;
    PlanCell near;
    // Empty when no crossing is possible, and then the grid must come back unchanged.
    std::optional<PlanCell> answer;
    Drawn after;
};

TEST(PlanWater, BridgeNearACell)
{
    Drawn twoWide = river(5, 2);
    Drawn bridged = twoWide;
    bridged[8] = "....====";
    Drawn blockBank = twoWide;
    blockBank[8][7] = 'B';
    Drawn blockBridged = blockBank;
    // The crossing still counts four cells, with the block as its far bank, so the answer is
    // column 6 as before although only three cells are paved.
    blockBridged[8] = "....===B";

    // A crossing needs a bank on both sides. In the case of equal cost the water lies in columns 8
    // to 9 and 11 to 12 with a shared bank in column 10; the left crossing, columns 7 to 10, is
    // taken and answers with column 9.
    const BridgeCase cases[] = {
        { "a river two wide gets a crossing of four cells", twoWide, { 3, 8 }, PlanCell { 6, 8 }, bridged },
        { "a river seven wide gets none", river(5, 7), { 3, 8 }, std::nullopt, river(5, 7) },
        { "water running off the map edge gets none", river(20, 4), { 18, 8 }, std::nullopt, river(20, 4) },
        { "a block on the bank stays a block", blockBank, { 3, 8 }, PlanCell { 6, 8 }, blockBridged },
        { "of two crossings at equal cost the first found wins", { "", "", "", "", "", "", "", "", "........~~.~~" }, { 10, 8 },
            PlanCell { 9, 8 }, { "", "", "", "", "", "", "", "", ".......====~~" } },
        { "a stream one cell wide is never bridged here", river(5, 1), { 3, 8 }, std::nullopt, river(5, 1) },
    };
    for (const BridgeCase& each : cases) {
        PlanRows cells = planRows(each.before);
        EXPECT_EQ(PlanRepair::bridge(cells, each.near), each.answer) << each.name;
        EXPECT_EQ(planText(cells), planText(each.after)) << each.name;
    }
}

TEST(PlanWater, StreamZigzagsWithinColumnsTwoToTwentyOne)
{
    struct Case {
        int column;
        Drawn after;
    };
    // Column 0 is moved to 2 and 23 to 21. Every fourth row the stream steps aside, first east,
    // then west, and fills both cells of that row to stay connected. From column 21 the first step
    // east, in row 3, has no room and is dropped, so the first double row is 7.
    const Case cases[] = {
        { 0,
            { "..r", "..B", "..r", "..rr", "...r", "...r", "...r", "..rr", "..r", "..r", "..r", "..rr", "...r", "...r", "...r", "..rr" } },
        { 23,
            { ".....................r", "..B..................r", ".....................r", ".....................r",
                ".....................r", ".....................r", ".....................r", "....................rr",
                "....................r", "....................r", "....................r", "....................rr",
                ".....................r", ".....................r", ".....................r", "....................rr" } },
    };
    for (const Case& each : cases) {
        // The block lies in the stream's way when it starts in column 2, and has to survive it.
        PlanRows cells = planRows({ "", "..B" });
        PlanRepair::stream(cells, each.column);
        EXPECT_EQ(planText(cells), planText(each.after)) << each.column;
    }
}

TEST(PlanWater, RiversRunOnFromTheirOpenEnds)
{
    // An end is a river cell with more river behind it. In the diagonal case the river goes on
    // from column 2 in row 4 with columns 3 and 4 in row 5, then 5 and 6 in row 6, and the block
    // in column 7 ends it.
    const GridCase cases[] = {
        { "an end in a meadow runs east to the edge", { "", "", "", "", "", "rrrrrr" }, { "", "", "", "", "", "rrrrrrrrrrrrrrrrrrrrrrrr" } },
        { "an end beside a lake stays", { "", "", "", "", "", "rrrrrr~" }, { "", "", "", "", "", "rrrrrr~" } },
        { "an end on the edge stays", { "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "r" },
            { "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "r" } },
        { "a lone river cell is no end", { "", "", "", "", "", "...r" }, { "", "", "", "", "", "...r" } },
        { "a diagonal river runs two columns for every row, until a block", { "", "", "r", ".r", "..r", "", "", ".......B" },
            { "", "", "r", ".r", "..r", "...rr", ".....rr", ".......B" } },
        { "a path is crossed and kept", { "", "", "", "", "", "rrrrrr..=" }, { "", "", "", "", "", "rrrrrrrr=rrrrrrrrrrrrrrr" } },
        { "a plaza, a landmark or a block stops it", { "", "", "", "", "", "rrrr..+", "", "", "", "", "rrrr..*" },
            { "", "", "", "", "", "rrrrrr+", "", "", "", "", "rrrrrr*" } },
    };
    expectGrids(cases, PlanRepair::continueRivers);
}

TEST(PlanWater, FordsOfUpToThreeCellsAreClosed)
{
    // Replacing row 5 leaves the river above and below it, so closing the ford must pave that row
    // alone.
    Drawn twoWide = river(2, 2);
    twoWide[5] = "==rr==";
    Drawn twoClosed = river(2, 2);
    twoClosed[5] = "======";
    Drawn fourWide = river(2, 4);
    fourWide[5] = "==rrrr==";
    Drawn downward { "", "", "", "", "....=", "....~", "....~", "....~", "....=" };
    Drawn downClosed { "", "", "", "", "....=", "....=", "....=", "....=", "....=" };
    // Water is paved only when a path lies on both sides of it in one line, along a row or down a
    // column, with no more than three cells between.
    const GridCase cases[] = {
        { "two river cells between paths", twoWide, twoClosed },
        { "four water cells stay", fourWide, fourWide },
        { "three water cells down a column", downward, downClosed },
        { "a path that ends at the water stays", { "", "", "", "", "", "==~~.." }, { "", "", "", "", "", "==~~.." } },
    };
    expectGrids(cases, PlanRepair::closeFords);
}

}
