/*
 * Draws small grids as text, runs the path repair on them and compares the result. The first test
 * hands before and after pairs to expectGrids, which pads both drawings to the full grid, so a
 * drawing shows only the cells that matter. The second looks at chosen cells instead, since routes
 * of equal cost can differ.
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

TEST(PlanPaths, ConnectPaths)
{
    Drawn lonePlaza(16, "");
    // Column 12, row 8 is 7 rows from the bottom, 8 from the top, 11 columns from the right and 12
    // from the left, so the link runs down.
    lonePlaza[8] = "............+";
    Drawn lonePlazaLinked = lonePlaza;
    for (std::size_t r = 9; r < 16; ++r)
        lonePlazaLinked[r] = "............=";

    // The blocks span columns 2 to 5 and 8 to 10, so they anchor in row 5 at columns 4 and 9; the
    // path joins both and runs on to column 0.
    Drawn twoBlocks { "", "", "", "", "..BBBB..BBB" };
    Drawn twoBlocksLinked { "", "", "", "", "..BBBB..BBB", "==========" };

    Drawn bottomBlock(16, "");
    bottomBlock[14] = "..........BBB";
    bottomBlock[15] = "..........BBB";
    Drawn bottomBlockLinked = bottomBlock;
    bottomBlockLinked[14] = ".........=BBB";
    bottomBlockLinked[15] = ".........=BBB";

    Drawn acrossRiver(16, "...........rr");
    acrossRiver[8] = "........+..rr..*";
    Drawn acrossRiverLinked(16, "...........rr");
    acrossRiverLinked[8] = "........+======*";
    for (std::size_t r = 9; r < 16; ++r)
        acrossRiverLinked[r] = "........=..rr";

    Drawn strays(16, "");
    // The cell in row 2 and the pair in row 8 go, although the pair touches the plaza; the four
    // cells in row 12 stay.
    strays[2] = "..=";
    strays[8] = "........==+.*";
    strays[12] = "..====";
    Drawn straysCleaned(16, "");
    straysCleaned[8] = "..........+=*";
    for (std::size_t r = 9; r < 16; ++r)
        straysCleaned[r] = "..........=";
    straysCleaned[12] = "..====....=";

    Drawn onEdge { "", "", "", "", "", "", "", "", "+" };
    Drawn wooded(16, "TTTTTTTTTTTTTTTTTTTTTTTT");
    for (std::size_t r = 1; r < 15; ++r)
        wooded[r] = "T......................T";
    wooded[8] = "T...........+..........T";

    const GridCase cases[] = {
        { "a lone plaza is the hub and is linked to the nearest edge", lonePlaza, lonePlazaLinked },
        { "blocks anchor below the middle of their lowest row, the right one of two", twoBlocks, twoBlocksLinked },
        { "a block on the bottom row anchors at its first cell", bottomBlock, bottomBlockLinked },
        { "a route over a river two wide paves it", acrossRiver, acrossRiverLinked },
        { "strays of up to three cells outside the network are cleared", strays, straysCleaned },
        { "a network on the edge gets no edge link", onEdge, onEdge },
        { "an edge of trees only gets no edge link", wooded, wooded },
        { "without anchors nothing changes, strays included", { "", "", "..=" }, { "", "", "..=" } },
    };
    expectGrids(cases, PlanRepair::connectPaths);
}

TEST(PlanPaths, RoutesPreferLandAndCrossBlocksOnlyWhenTheyMust)
{
    // A lake between the plaza and the landmark: the route goes round it at 1 a cell rather
    // than through it at 30.
    Drawn lake(16, "");
    // Straight through, the three water cells alone cost 90; the way round by row 4 or row 12
    // takes 14 steps.
    for (std::size_t r = 5; r <= 11; ++r)
        lake[r] = "..........~~~";
    lake[8] = "........+.~~~.*";
    PlanRows cells = planRows(lake);
    PlanRepair::connectPaths(cells);
    for (std::size_t r = 5; r <= 11; ++r)
        EXPECT_EQ(PlanRepair::rowOf(cells[r]).substr(10, 3), "~~~") << r;

    // Walled in by blocks: the route goes through them and leaves them blocks.
    Drawn walled(16, "");
    walled[7] = "...........BBB";
    walled[8] = "...........B*B";
    walled[9] = "...........BBB";
    walled[3] = "...........+";
    cells = planRows(walled);
    PlanRepair::connectPaths(cells);
    EXPECT_EQ(PlanRepair::rowOf(cells[7]).substr(11, 3), "BBB");
    EXPECT_EQ(PlanRepair::rowOf(cells[9]).substr(11, 3), "BBB");
    // The ring of blocks has an anchor of its own: its lowest row spans columns 11 to 13, so the
    // cell below column 12 must be paved.
    EXPECT_EQ(PlanRepair::at(cells, 12, 10), U'=') << planText(cells);
}

}
