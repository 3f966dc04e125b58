#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "tests/core/HalfWorld/MapGen/PlanText.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;
using dioravel::testing::planRows;
using dioravel::testing::planText;

namespace {

using Drawn = std::vector<std::string>;
constexpr std::int64_t seed = 1234;

int count(const PlanRows& cells, char32_t kind)
{
    int n = 0;
    for (const std::u32string& row : cells)
        n += int(std::count(row.begin(), row.end(), kind));
    return n;
}

// Land that trees may not take: every cell ":" except where drawn.
Drawn sandWith(std::vector<std::pair<std::size_t, std::string>> rows)
{
    Drawn drawn(16, std::string(24, ':'));
    for (auto& [r, row] : rows)
        drawn[r].replace(0, row.size(), row);
    return drawn;
}

TEST(PlanForests, ShareByBiome)
{
    for (const char* biome : { "forest", "autumn", "fae", "jungle" })
        EXPECT_EQ(PlanRepair::forestShare(biome), 0.34) << biome;
    for (const char* biome : { "swamp", "blossom", "mountain", "eastTemple", "meadow", "snow" })
        EXPECT_EQ(PlanRepair::forestShare(biome), 0.16) << biome;
    for (const char* biome : { "town", "ruins" })
        EXPECT_EQ(PlanRepair::forestShare(biome), 0.1) << biome;
    for (const char* biome : { "desert", "beach", "volcanic", "city", "Forest", "" })
        EXPECT_EQ(PlanRepair::forestShare(biome), 0) << biome;
}

struct ForestCase {
    const char* name;
    Drawn before;
    const char* biome;
    bool forest;
    Drawn after;
};

TEST(PlanForests, GrowthStopsAtBlockedCellsAndAtTheShare)
{
    Drawn coveredMeadow { "TTTTT.TTTTTTTTTTTTTTTTTT", std::string(24, 'T'), std::string(24, 'T'), "", "", "", "", "", "", "", "", "", "............T" };
    Drawn coveredAfter { "TTTTT.TTTTTTTTTTTTTTTTTT", std::string(24, 'T'), std::string(24, 'T') };

    // A strip open to the west edge, two cells below a block: a forest world's margin of one
    // leaves it free, the margin of two of other worlds blocks all but the edge cell.
    Drawn strip = sandWith({ { 3, "...B" }, { 5, "........." } });
    Drawn stripForest = sandWith({ { 3, "...B" }, { 5, "TTTTTTTTT" } });
    Drawn stripMeadow = sandWith({ { 3, "...B" }, { 5, "T........" } });

    // A path at the west edge blocks columns 0 and 1 of its row and the rows beside it.
    Drawn path = sandWith({});
    for (std::size_t r = 0; r < 16; ++r)
        path[r].replace(0, 4, "....");
    path[10][0] = '=';
    Drawn pathAfter = sandWith({});
    for (std::size_t r = 0; r < 16; ++r)
        pathAfter[r].replace(0, 4, "TTTT");
    pathAfter[9].replace(0, 2, "..");
    pathAfter[10].replace(0, 2, "=.");
    pathAfter[11].replace(0, 2, "..");

    Drawn closedBorder(16, ":......................:");
    closedBorder[0] = std::string(24, ':');
    closedBorder[15] = std::string(24, ':');

    const ForestCase cases[] = {
        { "a desert loses its lone tree and gets none", { "", "", "...T" }, "desert", false, {} },
        { "woods already at the share: lone trees go, nothing grows, no hole is filled", coveredMeadow, "meadow", false, coveredAfter },
        { "a forest world's margin is one cell", strip, "desert", true, stripForest },
        { "other worlds keep two cells from a block", strip, "meadow", false, stripMeadow },
        { "a path blocks the 3 x 3 square around it, cut at the edge", path, "meadow", true, pathAfter },
        { "no free border and no woods: nothing grows", closedBorder, "forest", false, closedBorder },
    };
    for (const ForestCase& each : cases) {
        PlanRows cells = planRows(each.before);
        PlanRepair::forests(cells, each.biome, seed, each.forest);
        EXPECT_EQ(planText(cells), planText(each.after)) << each.name;
    }
}

TEST(PlanForests, ForestWorldsKeepOnlyTheSmallClearing)
{
    PlanRows cells = planRows({});
    PlanRepair::forests(cells, "desert", seed, true);
    for (int r = 7; r <= 8; ++r) {
        for (int c = 10; c <= 13; ++c)
            EXPECT_EQ(PlanRepair::at(cells, c, r), U'.') << c << ", " << r;
    }
    EXPECT_GE(count(cells, U'T'), int(384 * 0.62));
}

TEST(PlanForests, BorderSeedsLieTenCellsApart)
{
    // Two isolated free cells on the border and nothing else to grow from.
    for (auto [second, trees] : { std::pair { 9, 1 }, std::pair { 10, 2 } }) {
        Drawn drawn = sandWith({});
        drawn[0][0] = '.';
        drawn[0][std::size_t(second)] = '.';
        PlanRows cells = planRows(drawn);
        PlanRepair::forests(cells, "meadow", seed, false);
        EXPECT_EQ(count(cells, U'T'), trees) << second;
    }
}

TEST(PlanForests, HolesWithThreeWoodedSidesAreClosed)
{
    // 60 trees of a target of 61 and three frontier cells: the hole A inside the wood with four
    // wooded sides, and the notches B and C with two. Growth takes one of them; A ends up wooded
    // either way, and of B and C at least one stays open.
    Drawn drawn(16, std::string(24, ':'));
    for (std::size_t r = 2; r <= 4; ++r)
        drawn[r].replace(2, 20, std::string(20, 'T'));
    drawn[3][10] = '.';
    drawn[2][2] = '.';
    drawn[2][21] = '.';
    drawn[3][22] = 'T';
    drawn[3][23] = 'T';
    drawn[4][23] = 'T';
    PlanRows cells = planRows(drawn);
    ASSERT_EQ(count(cells, U'T'), 60);
    PlanRepair::forests(cells, "meadow", seed, false);
    EXPECT_EQ(PlanRepair::at(cells, 10, 3), U'T');
    EXPECT_LE(int(PlanRepair::at(cells, 2, 2) == U'T') + int(PlanRepair::at(cells, 21, 2) == U'T'), 1);
}

struct FrontageCase {
    const char* name;
    Drawn before;
    const char* biome;
    Drawn after;
};

TEST(PlanForests, Frontage)
{
    const std::string street(24, '=');
    Drawn townStreet { "", "", "", "", "", street };
    Drawn townPlots { "", "", "", ".BBB.BBB", ".BBB.BBB", street, ".BBB", ".BBB" };
    Drawn sixRun { "", "", "", ".T", "", street };
    Drawn sixRunPlots { "", "", "", ".TBBB.BB", "..BBB.BB", street, ".BBB", ".BBB" };
    Drawn edgeStreet { street };
    Drawn edgePlots { street, ".BBB.BBB", ".BBB.BBB" };

    // 52 blocks (cap 56): the nearest plot has 6 cells and ends the build, although the column
    // street's plot of 4 would have fitted.
    Drawn crowded(16, "");
    crowded[12] = "BBBB";
    crowded[13] = std::string(24, 'B');
    crowded[14] = std::string(24, 'B');
    for (std::size_t r = 5; r <= 9; ++r)
        crowded[r] = "....=";
    Drawn crowdedWithRow = crowded;
    crowdedWithRow[10] = "........=======";
    Drawn crowdedPlot = crowded;
    crowdedPlot[8] = "....=BB";
    crowdedPlot[9] = "....=BB";

    const FrontageCase cases[] = {
        { "one block outside a town changes nothing", { "", "", "", "", "...B", street }, "meadow", { "", "", "", "", "...B", street } },
        { "a town without blocks centres on the north-west corner", townStreet, "town", townPlots },
        { "a run of six gives plots of three and two", sixRun, "town", sixRunPlots },
        { "a street on the edge row gets plots on its inner side", edgeStreet, "town", edgePlots },
        { "the first plot over the cap ends the build", crowdedWithRow, "meadow", crowdedWithRow },
        { "a plot along a column street is two by two", crowded, "meadow", crowdedPlot },
        { "landmarks, plazas and water keep their surroundings", { "", "", "", "", "......*", street }, "town",
            { "", "", "", ".BBB.....", ".BBB..*", street, ".BBB", ".BBB" } },
    };
    for (const FrontageCase& each : cases) {
        PlanRows cells = planRows(each.before);
        PlanRepair::frontage(cells, each.biome);
        EXPECT_EQ(planText(cells), planText(each.after)) << each.name;
    }
}

}
