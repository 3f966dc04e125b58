/*
 * Runs the whole repair on small layout plans and checks the plan that comes back: row fitting,
 * the grid hash, drowned blocks, the city biome and the handling of customs. Each test builds a
 * plan with planOf, passes it through repaired and inspects cells or custom positions. The repair
 * returns a new plan, so input and result can be compared side by side.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;

namespace {

// The default biome keeps the city streets out of tests that are about something else.
LayoutPlan planOf(std::vector<std::string> grid, std::optional<std::string> biome = std::string("desert"))
{
    LayoutPlan plan;
    plan.grid = std::move(grid);
    plan.biome = std::move(biome);
    return plan;
}

LayoutPlan::CustomProp custom(std::string name, int c, int r)
{
    return { std::move(name), "a thing", c, r, "medium", std::nullopt };
}

char cellOf(const LayoutPlan& plan, int c, int r)
{
    return plan.grid[std::size_t(r)][std::size_t(c)];
}

TEST(PlanRepair, RowsAreFilledUpAndFitted)
{
    struct Case {
        const char* name;
        std::vector<std::string> grid;
        std::vector<std::string> expected;
    };
    const std::string open(24, '.');
    std::vector<std::string> twelve(12, open);
    std::vector<std::string> sixteen(16, open);
    std::vector<std::string> ragged = sixteen;
    // A short row is widened by repeating its end characters, not by adding open ground: 22
    // characters gain one at each end, so four water cells become five.
    ragged[2] = "~~~~..................";
    ragged[3] = "..............................";
    std::vector<std::string> raggedFitted = sixteen;
    raggedFitted[2] = "~~~~~...................";
    std::vector<std::string> foreign = sixteen;
    // The é takes two bytes in UTF-8, so this row stays whole only if its length is counted in
    // characters.
    foreign[5] = "??????????????????????é.";
    std::vector<std::string> eighteen(18, open);
    eighteen[16] = "~~~~";
    // A row of 28 is cut, not squeezed: the strict alternation survives in the 24 that remain,
    // while sampling 24 out of 28 would break it.
    eighteen[17] = "T.T.T.T.T.T.T.T.T.T.T.T.T.T.";
    std::vector<std::string> eighteenFitted(18, open);
    eighteenFitted[16] = "~~~~~~~~~~~~~~~~~~~~~~~~";
    eighteenFitted[17] = "T.T.T.T.T.T.T.T.T.T.T.T.";

    const Case cases[] = {
        { "an empty grid becomes 16 rows of 24", {}, sixteen },
        { "12 rows gain 4", twelve, sixteen },
        { "rows of 22 and 30 characters are fitted to 24", ragged, raggedFitted },
        { "a row of exactly 24 characters stays as it is, one of them non-ASCII", foreign, foreign },
        { "rows beyond 16 stay, fitted", eighteen, eighteenFitted },
    };
    for (const Case& each : cases)
        EXPECT_EQ(PlanRepair::repaired(planOf(each.grid)).grid, each.expected) << each.name;
}

TEST(PlanRepair, GridHashFoldsCodePoints)
{
    // The hash multiplies by 31 and adds the next code point, beginning from the second argument:
    // 0 * 31 + 97 = 97, then 97 * 31 + 98 = 3105.
    EXPECT_EQ(PlanRepair::gridHash({ "ab" }, 0), 97 * 31 + 98);
    EXPECT_EQ(PlanRepair::gridHash({ "a", "b" }, 0), 97 * 31 + 98) << "rows are joined without a separator";
    EXPECT_EQ(PlanRepair::gridHash({ "é" }, 0), 0xE9) << "one code point, not two UTF-8 bytes";
    EXPECT_EQ(PlanRepair::gridHash({ "é" }, 7), (7 * 31 + 0xE9));
    EXPECT_EQ(PlanRepair::gridHash({ std::string(40, 'T') }, 0), PlanRepair::gridHash({ std::string(40, 'T') }, 0));
    // A plain fold over 400 characters would grow far past this bound, so the result has to be
    // reduced.
    EXPECT_LT(PlanRepair::gridHash({ std::string(400, '~') }, 7), 65536);
}

TEST(PlanRepair, BlocksWithWaterOnThreeSidesDrown)
{
    struct Case {
        const char* name;
        std::vector<std::string> top;
        int c;
        int r;
        char expected;
    };
    // Only neighbours inside the grid count, so a corner, which has two, can't reach three. In the
    // last case the block in column 3 has water above and to the right; its left neighbour drowns
    // first and becomes the third side, which needs changes to show within the same pass.
    const Case cases[] = {
        { "three sides", { "", "..~", ".~B~" }, 2, 2, '~' },
        { "two sides", { "", "..~", ".~B." }, 2, 2, 'B' },
        { "a corner never drowns", { "B~", "~" }, 0, 0, 'B' },
        { "an edge block with its three inside neighbours wet", { "~B~", ".~" }, 1, 0, '~' },
        { "a drowned block counts as water for the next one", { "", "..~~", ".~BB~", "..~." }, 3, 2, '~' },
    };
    for (const Case& each : cases) {
        std::vector<std::string> grid = each.top;
        // The rows are filled with open ground here because the repair would widen a short row
        // with copies of its end characters and so change the neighbours under test.
        grid.resize(16);
        for (std::string& row : grid)
            row.resize(24, '.');
        LayoutPlan repaired = PlanRepair::repaired(planOf(grid));
        EXPECT_EQ(cellOf(repaired, each.c, each.r), each.expected) << each.name;
    }
}

TEST(PlanRepair, CityBiomeIsCaseSensitive)
{
    std::vector<std::string> grid(16, std::string(24, '.'));
    LayoutPlan city = PlanRepair::repaired(planOf(grid, std::string("city")));
    EXPECT_EQ(city.grid[3], std::string(24, '='));
    EXPECT_EQ(city.grid[0][0], 'B');
    // The same open grid with a capital C must get neither the street in row 3 nor blocks in row
    // 0.
    LayoutPlan capital = PlanRepair::repaired(planOf(grid, std::string("City")));
    EXPECT_EQ(std::count(capital.grid[3].begin(), capital.grid[3].end(), '='), 0);
    EXPECT_EQ(std::count(capital.grid[0].begin(), capital.grid[0].end(), 'B'), 0);
}

TEST(PlanRepair, BridgeCustomsMoveOntoRealCrossings)
{
    // A river two cells wide: the bridge is laid beside the custom and the custom stands on it.
    std::vector<std::string> river(16, ".....rr.................");
    LayoutPlan plan = planOf(river);
    plan.customs = { custom("Old Bridge", 3, 8), custom("well", 10, 2) };
    LayoutPlan repaired = PlanRepair::repaired(plan);
    ASSERT_EQ(repaired.customs.size(), 2u);
    // The crossing covers the two river columns and a bank on each side, columns 4 to 7; the
    // custom takes the right one of the two middle cells, column 6.
    EXPECT_EQ(repaired.customs[0].c, 6);
    EXPECT_EQ(repaired.customs[0].r, 8);
    EXPECT_EQ(repaired.customs[0].name, "Old Bridge");
    EXPECT_EQ(repaired.grid[8].substr(4, 4), "====");
    EXPECT_EQ(cellOf(repaired, 10, 2), '*') << "other customs become landmarks";
    EXPECT_EQ(plan.customs[0].c, 3) << "the plan itself is unchanged";

    // Far from the water: bridged near the nearest water cell.
    LayoutPlan far = planOf(std::vector<std::string>(16, "...................rr..."));
    far.customs = { custom("stone bridge", 2, 3) };
    LayoutPlan farRepaired = PlanRepair::repaired(far);
    // The exact crossing is left open: the custom has to stand on a paved cell, no further west
    // than the river's first column, 19.
    EXPECT_EQ(cellOf(farRepaired, farRepaired.customs[0].c, farRepaired.customs[0].r), '=');
    EXPECT_GE(farRepaired.customs[0].c, 19);

    // No water at all: a stream is cut through the custom's column and bridged.
    LayoutPlan dry = planOf(std::vector<std::string>(16, std::string(24, '.')));
    dry.customs = { custom("BRIDGE of sighs", 10, 8) };
    LayoutPlan dryRepaired = PlanRepair::repaired(dry);
    // A stream is two cells wide only in the rows where it steps sideways, and a width of one is
    // not bridged. Row 7 is such a row, with water in columns 10 and 11, so the crossing covers
    // columns 9 to 12 and the custom moves to 11.
    EXPECT_EQ(dryRepaired.customs[0].c, 11);
    EXPECT_EQ(dryRepaired.customs[0].r, 7);
    EXPECT_EQ(dryRepaired.grid[7].substr(9, 4), "====");
    EXPECT_EQ(dryRepaired.grid[0][10], 'r');
}

TEST(PlanRepair, CustomsMarkLandmarksExceptOnPathsAndWater)
{
    std::vector<std::string> grid(16, std::string(24, '.'));
    grid[4] = "..B..=..+..#..~.........";
    LayoutPlan plan = planOf(grid);
    plan.customs = { custom("tower", 2, 4), custom("statue", 5, 4), custom("fountain", 8, 4), custom("hut", 11, 4), custom("buoy", 14, 4) };
    LayoutPlan repaired = PlanRepair::repaired(plan);
    std::string marked;
    for (int c : { 2, 5, 8, 11, 14 })
        marked += cellOf(repaired, c, 4);
    // The block, the plaza and the # give way to a landmark; the path and the water keep their
    // cells.
    EXPECT_EQ(marked, "*=**~");
}

TEST(PlanRepair, CustomsOutsideTheGridAreLeftAlone)
{
    std::vector<std::string> grid(16, ".....rr.................");
    LayoutPlan plain = planOf(grid);
    LayoutPlan outside = plain;
    // Row 16 and column 24 are the first ones outside the grid. The bridge in row 16 shares a
    // column with the river and still must not cause a crossing.
    outside.customs = { custom("bridge", 40, 3), custom("tower", -1, 20), custom("bridge", 5, 16), custom("Spire", 24, 0) };
    LayoutPlan repaired = PlanRepair::repaired(outside);
    // Compared with the repaired plain plan, not the raw grid, so that repairs unrelated to
    // customs cancel out.
    EXPECT_EQ(repaired.grid, PlanRepair::repaired(plain).grid);
    EXPECT_EQ(repaired.customs, outside.customs);
}

TEST(PlanRepair, OnlyGridAndCustomCellsChange)
{
    LayoutPlan plan = planOf(std::vector<std::string>(16, std::string(24, '.')), std::string("town"));
    plan.props = { { "tree", 3, 3 } };
    plan.light = "dusk";
    plan.style = "elven";
    plan.forest = true;
    LayoutPlan repaired = PlanRepair::repaired(plan);
    // With the grid put back and no customs in the plan, the comparison covers each remaining
    // field at once.
    repaired.grid = plan.grid;
    EXPECT_EQ(repaired, plan);
}

}
