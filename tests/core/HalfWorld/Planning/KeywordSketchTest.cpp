/*
 * Paints 24 by 16 character grids from seeds and descriptions and checks the cells that come out.
 * The first tests drive the Grid's drawing steps one at a time, comparing exact cells where the
 * shape is fixed and bounds where the seed decides. The later ones feed descriptions through the
 * biome choice, the list of named things and the full plan, whose landmark cells and customs must
 * agree. Each Grid carries its own random state, so tests that need variety loop over seeds, and
 * an equal seed must repeat the same map.
 */
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Planning/KeywordSketchGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;
using KeywordSketch::Cell;
using KeywordSketch::Grid;

namespace {

int countOf(const Grid& grid, char ch)
{
    int n = 0;
    for (const auto& row : grid.cells)
        n += int(std::count(row.begin(), row.end(), ch));
    return n;
}

// The plan keeps its rows as strings, so it needs its own overload; both overloads scan every
// cell.
int countOf(const LayoutPlan& plan, char ch)
{
    int n = 0;
    for (const std::string& row : plan.grid)
        n += int(std::count(row.begin(), row.end(), ch));
    return n;
}

// Rows given as text, "." for the rest.
Grid gridOf(std::initializer_list<const char*> rows, std::uint64_t seed = 1)
{
    // Cells the text does not reach keep what the constructor gave them. The copy below has no
    // bounds check, so the text must fit in 16 rows of 24 characters.
    Grid grid(seed);
    int r = 0;
    for (const char* row : rows) {
        for (int c = 0; row[c]; ++c)
            grid.cells[std::size_t(r)][std::size_t(c)] = row[c];
        ++r;
    }
    return grid;
}

// Collects matches row by row from the top and left to right within a row. Expected lists must be
// written in that order, and back() is the rightmost match in the lowest row that has one.
std::vector<Cell> cellsHolding(const Grid& grid, char ch)
{
    std::vector<Cell> cells;
    for (int r = 0; r < Grid::rows; ++r) {
        for (int c = 0; c < Grid::columns; ++c) {
            if (grid.at(c, r) == ch)
                cells.push_back({ c, r });
        }
    }
    return cells;
}

}

TEST(KeywordSketchGrid, RectangleAndSetClipAndFilter)
{
    Grid grid(7);
    // A width of 0 or a negative height paints nothing.
    grid.rect(3, 3, 0, 5, 'B');
    grid.rect(3, 3, 5, -1, 'B');
    EXPECT_EQ(countOf(grid, 'B'), 0);
    // Only columns 22 and 23 and rows 14 and 15 lie inside the grid, so a 5 by 5 rectangle is
    // clipped to 4 cells.
    grid.rect(22, 14, 5, 5, 'B');
    EXPECT_EQ(cellsHolding(grid, 'B'), (std::vector<Cell> { { 22, 14 }, { 23, 14 }, { 22, 15 }, { 23, 15 } }));
    // The last argument lists the characters that may be overwritten. The rectangle covers 8
    // cells, but only the 4 holding 'B' change.
    grid.rect(20, 14, 4, 2, '#', "B");
    EXPECT_EQ(countOf(grid, '#'), 4);
    // Three positions just outside the grid are ignored. The fourth is inside but holds '.', which
    // its filter "#" does not admit.
    grid.set(-1, 0, '~');
    grid.set(24, 0, '~');
    grid.set(0, 16, '~');
    grid.set(0, 0, '~', "#");
    EXPECT_EQ(countOf(grid, '~'), 0);
    grid.fill('T');
    // 24 columns times 16 rows is 384 cells.
    EXPECT_EQ(countOf(grid, 'T'), 384);
}

TEST(KeywordSketchGrid, CoastIsNeverNarrowerThanOneCell)
{
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        for (Grid::Side side : { Grid::Side::left, Grid::Side::right, Grid::Side::bottom }) {
            Grid grid(seed);
            // Even at depth 0 the outermost row or column must be water along its whole length,
            // whatever the seed.
            grid.coast(side, 0);
            if (side == Grid::Side::bottom) {
                for (int c = 0; c < Grid::columns; ++c)
                    EXPECT_EQ(grid.at(c, 15), '~');
            } else {
                int edge = side == Grid::Side::left ? 0 : 23;
                for (int r = 0; r < Grid::rows; ++r)
                    EXPECT_EQ(grid.at(edge, r), '~');
            }
            // The band is ragged: at most depth + 2 cells (depth / 2 + 2 at the bottom).
            Grid deep(seed);
            // With depth 6 the left band is at most 8 cells wide, columns 0 to 7, so column 8 must
            // still be untouched in every row.
            deep.coast(side, 6);
            if (side == Grid::Side::left) {
                for (int r = 0; r < Grid::rows; ++r)
                    EXPECT_EQ(deep.at(8, r), '.');
            }
        }
    }
}

TEST(KeywordSketchGrid, PathWalksAndKeepsWhatItMustNotPaint)
{
    Grid straight(1);
    // The expected cells fit a walk that steps along the axis with more distance left and takes
    // the column on a tie: 3 against 2 goes right, 2 against 2 goes right again, then 1 against 2
    // goes down.
    straight.path({ 0, 0 }, { 3, 2 }, false, '=');
    EXPECT_EQ(cellsHolding(straight, '='), (std::vector<Cell> { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 3, 1 }, { 3, 2 } }));

    struct Case {
        const char* what;
        Grid grid;
        Cell from, to;
        std::vector<Cell> painted;
    };
    // The walk passes over every cell between its ends, but only some take the paint: trees and
    // plateau are replaced, while water, sand, blocks, plazas and landmarks stay as they were. A
    // skipped cell does not stop the walk, as the third case shows by painting both ends.
    Case cases[] = {
        { "start is the end", gridOf({ "T" }), { 0, 0 }, { 0, 0 }, { { 0, 0 } } },
        { "ending on water", gridOf({ "..~" }), { 0, 0 }, { 2, 0 }, { { 0, 0 }, { 1, 0 } } },
        { "crossing blocks, plazas and landmarks", gridOf({ ".B+*." }), { 0, 0 }, { 4, 0 }, { { 0, 0 }, { 4, 0 } } },
        { "over plateau and trees", gridOf({ "#T:." }), { 0, 0 }, { 3, 0 }, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } } },
        { "ending on sand", gridOf({ "..:" }), { 0, 0 }, { 2, 0 }, { { 0, 0 }, { 1, 0 } } },
    };
    for (Case& c : cases) {
        c.grid.path(c.from, c.to, false, '=');
        EXPECT_EQ(cellsHolding(c.grid, '='), c.painted) << c.what;
    }

    // 80 steps at most: from far outside the grid the walk stops before reaching it.
    Grid far(1);
    // 80 steps from column -100 end at column -20, still outside the grid.
    far.path({ -100, 0 }, { 5, 0 }, false, '=');
    EXPECT_EQ(countOf(far, '='), 0);
    Grid near(1);
    // 80 steps from column -70 end at column 10, so columns 0 to 10 are painted, 11 cells, and the
    // goal at column 23 is not reached.
    near.path({ -70, 3 }, { 23, 3 }, false, '=');
    EXPECT_EQ(cellsHolding(near, '=').back(), (Cell { 10, 3 }));
    EXPECT_EQ(countOf(near, '='), 11);

    // A wiggling walk is still 4-connected and reaches its end.
    Grid wiggle(5);
    // The ends are 18 columns and 13 rows apart, so a shortest 4-connected walk covers 32 cells
    // counting the start. Exactly that count means the wiggle only reorders the steps and makes no
    // detour.
    wiggle.path({ 2, 1 }, { 20, 14 }, true, '=');
    EXPECT_EQ(countOf(wiggle, '='), 18 + 13 + 1);
}

TEST(KeywordSketchGrid, RingPlacesWholeBlocksInsideAndOnFilteredCells)
{
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        Grid grid(seed);
        // Rows 0 to 7 hold '#', which the ring's filter "." does not admit, so every block cell
        // must be in row 8 or below.
        grid.rect(0, 0, 24, 8, '#');
        grid.ring({ 20, 12 }, 4, 'B', 6, ".");
        for (Cell cell : cellsHolding(grid, 'B'))
            EXPECT_GE(cell.r, 8);
        // Blocks are 2 by 2 cells. A total divisible by 4 shows that none was clipped or partly
        // overwritten, and 6 blocks give at most 24 cells. Fewer are allowed, since a spot may not
        // fit.
        EXPECT_EQ(countOf(grid, 'B') % 4, 0);
        EXPECT_LE(countOf(grid, 'B'), 24);
        Grid corner(seed);
        corner.ring({ 23, 15 }, 1, 'B', 4, ".");
        for (Cell cell : cellsHolding(corner, 'B'))
            EXPECT_TRUE(cell.c > 0 && cell.r > 0) << "a block whose top-left cell is in column 23 or row 15";
    }
    Grid none(3);
    // A count of 0 must not draw from the random state, otherwise everything painted afterwards
    // would differ for the same seed.
    none.ring({ 12, 8 }, 4, 'B', 0, ".");
    EXPECT_EQ(none.rng.state, Grid(3).rng.state);
}

TEST(KeywordSketchGrid, DilateGrowsByOneEdgeCell)
{
    Grid grid = gridOf({ "....", ".~..", "...." });
    grid.dilate('~', ':', ".");
    // Only the four cells sharing an edge with the water are painted; the diagonal ones stay
    // empty.
    EXPECT_EQ(cellsHolding(grid, ':'), (std::vector<Cell> { { 1, 0 }, { 0, 1 }, { 2, 1 }, { 1, 2 } }));
    // A second pass changes nothing, because the water's neighbours now hold ':' and the filter
    // admits only '.'.
    grid.dilate('~', ':', ".");
    EXPECT_EQ(countOf(grid, ':'), 4);
    // Growing ':' from itself must start from the cells as they were before the call. The four old
    // cells have six distinct empty neighbours; if fresh cells counted as sources too, the paint
    // would run on past those six.
    grid.dilate(':', ':', ".");
    EXPECT_EQ(countOf(grid, ':'), 4 + 6);
}

TEST(KeywordSketchGrid, RiverRunsTopToBottomAroundStreetsAndSand)
{
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Grid grid(seed);
        // A street across row 5 and sand across row 9 lie in the river's way. It must leave both
        // whole and carry on below them.
        grid.rect(0, 5, 24, 1, '=');
        grid.rect(0, 9, 24, 1, ':');
        grid.river({ 11, 7 });
        for (int r = 0; r < Grid::rows; ++r) {
            std::string row(grid.cells[std::size_t(r)].begin(), grid.cells[std::size_t(r)].end());
            if (r == 5 || r == 9)
                EXPECT_EQ(row.find('~'), std::string::npos);
            else
                EXPECT_NE(row.find("~~"), std::string::npos) << "row " << r;
        }
    }
}

TEST(KeywordSketchGrid, SameSeedSameCells)
{
    // Runs several random steps on one Grid, so an extra or missing draw in any of them shifts
    // what the later ones paint.
    auto paint = [](std::uint64_t seed) {
        Grid grid(seed);
        grid.blob(12, 8, 6, 3, '#', 0.4);
        grid.scatterBlobs('T', 5, 1.6, ".");
        grid.coast(Grid::Side::right, 3);
        grid.river({ 6, 0 });
        return grid.rowStrings();
    };
    EXPECT_EQ(paint(42), paint(42));
    EXPECT_NE(paint(42), paint(43));
}

TEST(KeywordSketch, BiomeByTheFirstMatchingList)
{
    struct Case {
        const char* description;
        const char* biome;
    };
    // Several descriptions match more than one list, and the order of the lists decides, not the
    // order of the words: "lava island" is a beach and "A cozy city village" a city. With no
    // match, as for the empty text, the biome is the meadow.
    const Case cases[] = {
        { "", "meadow" },
        { "Misty mountains", "mountain" },
        { "Snowy peaks", "snow" },
        { "A cozy city village", "city" },
        { "Harbour town", "beach" },
        { "a haunted fen", "swamp" },
        { "zen garden", "eastTemple" },
        { "sahara dunes", "desert" },
        { "lava island", "beach" },
        { "a volcano", "volcanic" },
        { "sakura", "blossom" },
        { "bamboo grove", "forest" },
        { "castle ruins", "ruins" },
        { "gingerbread houses", "fae" },
        { "pumpkin patch", "autumn" },
        { "a farm", "town" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeywordSketch::biome(c.description), c.biome) << c.description;
}

TEST(KeywordSketch, NamedThings)
{
    using Things = std::vector<std::string>;
    struct Case {
        const char* description;
        Things things;
    };
    // A name holds up to three words, and its leading article or "some" is dropped. Results need
    // not follow the text: "obsidian tower" comes before the dragon that is mentioned first. A
    // repeated thing is listed once, and a place such as "a meadow" gives nothing.
    const Case cases[] = {
        { "a village with a red windmill, and a pond", { "red windmill", "pond" } },
        { "ducks on a lake with a flock of geese", { "flock of geese" } },
        { "a meadow", {} },
        { "3 towers with the old stone statues and a castle", { "old stone statues", "castle" } },
        { "a town with a well. with a well", { "well" } },
        { "a bay with boats, a lighthouse", { "boats", "lighthouse" } },
        { "a farm with some sheep and cows", { "sheep" } },
        { "a dragon near a volcano with an obsidian tower", { "obsidian tower", "volcano with an", "dragon" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeywordSketch::namedThings(c.description), c.things) << c.description;
}

TEST(KeywordSketch, PlanPerBiomeShape)
{
    struct Case {
        const char* description;
        const char* biome;
        std::string mustHold; // characters the shape always paints
    };
    const Case cases[] = {
        { "a neon city", "city", "=B+" },
        { "a medieval town", "town", "#+=" },
        { "a zen temple", "eastTemple", "#+" },
        { "mountain pass", "mountain", "#+~" },
        { "a murky swamp", "swamp", "~" },
        { "the desert", "desert", ":~#" },
        { "a tropical lagoon", "beach", "~:" },
        { "a pirate cove by the sea", "beach", "~:" },
        { "winter", "snow", "#+=~" },
        { "old forest", "forest", "T~" },
        { "fairy glade", "fae", "T" },
        { "a volcano", "volcanic", "#=" },
        { "", "meadow", "#=" },
    };
    for (const Case& c : cases) {
        // Three seeds per description, so that a character the shape paints only by luck is likely
        // to show up as lacking.
        for (std::uint64_t seed : { 1ull, 99ull, 123456789ull }) {
            LayoutPlan plan = KeywordSketch::plan(c.description, seed);
            ASSERT_EQ(plan.grid.size(), 16u);
            for (const std::string& row : plan.grid) {
                ASSERT_EQ(row.size(), 24u);
                // Every character must belong to the plan's legend, and 'r', though ruled out by
                // name here, must never come from the sketch.
                for (char ch : row)
                    EXPECT_TRUE(LayoutPlan::isLegend(ch) && ch != 'r') << c.description << ": " << row;
            }
            EXPECT_EQ(plan.biome, c.biome);
            EXPECT_TRUE(plan.props.empty());
            // The sketch leaves these optional parts unset, so a reader of the plan must cope with
            // their absence.
            EXPECT_FALSE(plan.light || plan.decor || plan.style || plan.styleNote || plan.buildings || plan.liquid || plan.forest);
            for (char ch : c.mustHold)
                EXPECT_GT(countOf(plan, ch), 0) << c.description << " seed " << seed << " lacks " << ch;
            // Each of these maps carries exactly one landmark cell.
            EXPECT_EQ(countOf(plan, '*'), 1) << c.description;
            // Planning again with the same seed must give an equal plan in every compared field,
            // not just the same grid.
            EXPECT_EQ(plan, KeywordSketch::plan(c.description, seed));
        }
    }
    EXPECT_NE(KeywordSketch::plan("a neon city", 1).grid, KeywordSketch::plan("a neon city", 2).grid);
}

TEST(KeywordSketch, EmptyDescriptionMarksTheMeadowLandmark)
{
    LayoutPlan plan = KeywordSketch::plan("", 5);
    // The grid is indexed row first, so this is column 12 of row 7. The landmark is painted even
    // though no custom prop goes with it.
    EXPECT_EQ(plan.grid[7][12], '*');
    EXPECT_TRUE(plan.customs.empty());
}

TEST(KeywordSketch, NamedThingsBecomeLandmarkCells)
{
    LayoutPlan plan = KeywordSketch::plan("a village with a red windmill, and a pond", 8);
    ASSERT_EQ(plan.customs.size(), 2u);
    // With no count in the text, the thing's name also serves as its description, and size depends
    // on the thing: the windmill is large, the pond medium.
    EXPECT_EQ(plan.customs[0].name, "red windmill");
    EXPECT_EQ(plan.customs[0].description, "red windmill");
    EXPECT_EQ(plan.customs[0].size, "large");
    EXPECT_EQ(plan.customs[1].size, "medium");
    EXPECT_FALSE(plan.customs[1].count);
    // The second thing is placed near the first, within 4 columns and 3 rows.
    EXPECT_LE(std::abs(plan.customs[1].c - plan.customs[0].c), 4);
    EXPECT_LE(std::abs(plan.customs[1].r - plan.customs[0].r), 3);
    for (const auto& custom : plan.customs)
        EXPECT_EQ(plan.grid[std::size_t(custom.r)][std::size_t(custom.c)], '*');

    LayoutPlan flock = KeywordSketch::plan("a lake with flamingos, a statue, a hut and a boat", 3);
    // The plural "flamingos" becomes five separate small customs. With one boat and one statue
    // that makes seven entries, from three things.
    ASSERT_EQ(flock.customs.size(), 5u + 1 + 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(flock.customs[std::size_t(i)].name, "flamingos");
        EXPECT_EQ(flock.customs[std::size_t(i)].size, "small");
    }
    EXPECT_EQ(flock.customs[5].name, "boat");
    EXPECT_EQ(flock.customs[5].size, "medium");
    EXPECT_EQ(flock.customs[6].name, "statue"); // the fourth thing, hut, is ignored
    EXPECT_EQ(flock.customs[6].size, "large");
}

TEST(KeywordSketch, RiversAndCoastsFollowTheWords)
{
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        // The meadow gets a river that crosses every row but where a street runs.
        LayoutPlan river = KeywordSketch::plan("a river", seed);
        for (const std::string& row : river.grid)
            EXPECT_TRUE(row.find('~') != std::string::npos || row.find('=') != std::string::npos) << seed << ": " << row;
        // A forest with river words gets no second river: same rows as without them.
        EXPECT_EQ(KeywordSketch::plan("forest river", seed).grid, KeywordSketch::plan("forest", seed).grid);
        // Coast words flood the left edge, except in the city, whose coast is on the right or bottom.
        LayoutPlan coast = KeywordSketch::plan("a farm town by the sea", seed);
        // Column 0 is flooded in every row, except that a landmark may have replaced the water.
        for (const std::string& row : coast.grid)
            EXPECT_TRUE(row[0] == '~' || row[0] == '*') << seed;
        LayoutPlan city = KeywordSketch::plan("a city by the sea", seed);
        // Each flag stays true only if its whole edge is water. Exactly one of right and bottom
        // may hold for the city, and never the left.
        bool right = true, bottom = true, left = true;
        for (int r = 0; r < 16; ++r) {
            right = right && city.grid[std::size_t(r)][23] == '~';
            left = left && city.grid[std::size_t(r)][0] == '~';
        }
        for (int c = 0; c < 24; ++c)
            bottom = bottom && city.grid[15][std::size_t(c)] == '~';
        EXPECT_TRUE(right != bottom) << seed;
        EXPECT_FALSE(left) << seed;
        // An open shore: harbour words without water words.
        LayoutPlan harbour = KeywordSketch::plan("Harbour town", seed);
        // Without water words the shore may take either the left or the bottom edge, so one full
        // edge is enough.
        bool leftShore = true, bottomShore = true;
        for (int r = 0; r < 16; ++r)
            leftShore = leftShore && harbour.grid[std::size_t(r)][0] == '~';
        for (int c = 0; c < 24; ++c)
            bottomShore = bottomShore && harbour.grid[15][std::size_t(c)] == '~';
        EXPECT_TRUE(leftShore || bottomShore) << seed;
    }
}
