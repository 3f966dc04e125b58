/*
 * Builds whole maps from text plans and checks the tiles, the paving and sand masks, the stair
 * cuts and the points derived from them. A helper wraps a grid, biome and seed in a WorldSpec, and
 * constructing a WorldMap from its Theme does the entire expansion. Most tests use a plan drawn
 * for one rule; the seeded test instead runs many random plans and checks rules that must hold
 * whatever the layout. Plans are addressed in cells and maps in tiles, so exactCell links a tile
 * back to the character it came from. Tile layers are indexed row first, as [y][x].
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using namespace dioravel;

namespace {

constexpr int cols = WorldMap::fieldCols;
constexpr int rows = WorldMap::fieldRows;

WorldSpec planSpec(std::vector<std::string> grid, std::optional<std::string> biome = std::nullopt, std::uint64_t seed = 7)
{
    WorldSpec spec;
    spec.id = "plan";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    LayoutPlan plan;
    plan.grid = std::move(grid);
    plan.biome = std::move(biome);
    spec.plan = plan;
    return spec;
}

// A plan drawn from its top rows, filled up with "." to 16 rows of 24.
std::vector<std::string> drawn(std::vector<std::string> top)
{
    // Both resizes also cut: rows after the sixteenth and characters after the twenty-fourth are
    // dropped without notice.
    top.resize(16);
    for (std::string& row : top)
        row.resize(24, '.');
    return top;
}

WorldMap expand(const WorldSpec& spec)
{
    return WorldMap { Theme { spec } };
}

// The test receives coordinates, not a tile, so it can look at several layers at once. Its result
// is added as 0 or 1, so it should return a bool.
template<typename Test>
int countTiles(const WorldMap& map, Test test)
{
    int n = 0;
    for (int y = 0; y < map.rows; ++y) {
        for (int x = 0; x < map.cols; ++x)
            n += test(x, y);
    }
    return n;
}

// Several neighbouring tiles share one plan cell, so this is a many-to-one lookup. The plan passed
// in must be the one the map was built from.
char planCharAt(const WorldMap& map, const LayoutPlan& plan, int x, int y)
{
    PlanCell cell = map.exactCell(x, y);
    return plan.cell(cell.c, cell.r);
}

TEST(PlanExpansion, OpenPlanIsLowGroundWithTheSpawnBelowTheMiddle)
{
    WorldMap map = expand(planSpec(drawn({})));
    EXPECT_EQ(countTiles(map, [&](int x, int y) { return map.tiles[y][x] != Tile::lower; }), 0);
    EXPECT_EQ(countTiles(map, [&](int x, int y) { return map.sand[y][x] || map.cobble[y][x]; }), 0);
    // Points are in pixels, at the centre of a tile of 16: 23 * 16 + 8 = 376 and 19 * 16 + 8 =
    // 312. The focus lies 40 pixels above the spawn.
    EXPECT_EQ(map.spawn, (MapPoint { 376, 312 }));
    EXPECT_EQ(map.focus, (MapPoint { 376, 272 }));
    EXPECT_TRUE(map.stairCuts.empty());
    EXPECT_FALSE(map.plazaCentre);
    EXPECT_EQ(map.sandBlur, std::vector<std::vector<double>>(rows, std::vector<double>(cols, 0.0)));
}

TEST(PlanExpansion, CellsAndCentreTiles)
{
    WorldMap map = expand(planSpec(drawn({})));
    // Rows are two tiles to a cell, but columns are slightly narrower: tile 45 is in cell 23,
    // where halving would give 22. Use exactCell instead of dividing by two.
    EXPECT_EQ(map.exactCell(0, 0), (PlanCell { 0, 0 }));
    EXPECT_EQ(map.exactCell(45, 31), (PlanCell { 23, 15 }));
    EXPECT_EQ(map.exactCell(20, 11), (PlanCell { 10, 5 }));

    // The spawn goes to the low tile nearest the first plaza's centre tile: (10, 11) for cell (5, 5).
    WorldMap plaza = expand(planSpec(drawn({ "", "", "", "", "", ".....+" })));
    EXPECT_EQ(plaza.spawn, (MapPoint { 10 * 16 + 8, 11 * 16 + 8 }));
    EXPECT_TRUE(plaza.cobble[11][10]);
}

// Plans with blobs of water and plateau and a sprinkle of every other character.
std::vector<std::string> randomGrid(std::uint64_t seed)
{
    // The same seed drives both the noise and the generator, so a failing seed reproduces its
    // grid. Stepping the noise by a quarter per cell makes neighbours similar, which gives blobs
    // instead of single specks.
    SeededRNG rng(seed);
    constexpr std::string_view sprinkle = "r.:#=+BT*~";
    std::vector<std::string> grid;
    for (int r = 0; r < 16; ++r) {
        std::string row;
        for (int c = 0; c < 24; ++c) {
            double n = Noise::value(c * 0.25, r * 0.25, std::int64_t(seed));
            char ch = n < 0.3 ? '~' : n > 0.65 ? '#'
                                               : '.';
            // A number is drawn for each cell, but a character is drawn just for the sprinkled
            // ones. Changing the chance or the draws therefore changes the later cells of the grid
            // as well.
            if (rng.realUpTo(0, 1) < 0.25)
                ch = rng.element(sprinkle);
            row += ch;
        }
        grid.push_back(row);
    }
    return grid;
}

TEST(PlanExpansion, InvariantsOverSeededPlans)
{
    constexpr const char* biomes[] = { "meadow", "beach", "ruins", "town", "desert" };
    // The settings follow from remainders of the seed. Seed 7, for example, gives ruins (7 % 5 =
    // 2), no snow, a wall of 2 + 7 % 3 = 3 and, being odd, a repaired plan. Snow needs a multiple
    // of 4, so snowy worlds use the grid as drawn.
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        WorldSpec spec = planSpec(randomGrid(seed), std::string(biomes[seed % 5]), seed * 7919);
        spec.snow = seed % 4 == 0;
        spec.wallHeight = int(2 + seed % 3);
        if (seed % 2)
            spec.plan = PlanRepair::repaired(*spec.plan);
        // Refers to the spec's own plan, after any repair, so the characters checked below are
        // those the map was expanded from.
        const LayoutPlan& plan = *spec.plan;
        WorldMap map = expand(spec);
        SCOPED_TRACE("seed " + std::to_string(seed));

        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                char ch = planCharAt(map, plan, x, y);
                Tile tile = map.tiles[y][x];
                // A river cell must end up as water, while streets, plazas, blocks and landmarks
                // must not. Other characters are left out because expansion may change them; a
                // plateau that no stairs can join, for instance, is flattened.
                if (ch == 'r') {
                    ASSERT_EQ(tile, Tile::water) << x << ", " << y;
                }
                if (std::string_view("=+B*").find(ch) != std::string_view::npos) {
                    ASSERT_NE(tile, Tile::water) << x << ", " << y;
                }
                ASSERT_NE(tile, Tile::cliff);
                ASSERT_NE(tile, Tile::waterfall);
                if (tile == Tile::stairs) {
                    // Each stair tile must lie in one of the two columns of a recorded cut, at or
                    // below its top step. There is no lower bound because the cut stores no
                    // length.
                    bool inCut = std::any_of(map.stairCuts.begin(), map.stairCuts.end(),
                        [&](StairCut cut) { return cut.w == 2 && (x == cut.c || x == cut.c + 1) && y >= cut.r; });
                    ASSERT_TRUE(inCut) << x << ", " << y;
                }
            }
        }
        // Expanding the same spec a second time must give the same map, so randomness may come
        // only from the spec's seed and not from state left by an earlier expansion.
        WorldMap again = expand(spec);
        ASSERT_EQ(again.tiles, map.tiles);
        ASSERT_EQ(again.cobble, map.cobble);
        ASSERT_EQ(again.sand, map.sand);
        ASSERT_EQ(again.sandBlur, map.sandBlur);
        ASSERT_EQ(again.stairCuts, map.stairCuts);
        ASSERT_EQ(again.spawn, map.spawn);
        ASSERT_EQ(again.focus, map.focus);
        ASSERT_EQ(again.plazaCentre, map.plazaCentre);
    }
}

TEST(PlanExpansion, PlateausGetFacesOfTheWallHeightAndStairsJoinThem)
{
    std::vector<std::string> grid = drawn({});
    // The plateau covers plan columns 4 to 19 and rows 4 to 9, with open ground on all four sides,
    // so there is room below it for the tallest face.
    for (int r = 4; r <= 9; ++r)
        grid[std::size_t(r)].replace(4, 16, std::string(16, '#'));
    for (int wall : { 2, 3, 4 }) {
        WorldSpec spec = planSpec(grid);
        spec.wallHeight = wall;
        WorldMap map = expand(spec);
        int faces = 0;
        for (int x = 0; x < cols; ++x) {
            for (int y = 0; y < rows; ++y) {
                if (map.tiles[y][x] != Tile::face)
                    continue;
                // The inner loop moves y to the end of the run, so a run of faces is counted once.
                // A face in rows 17 to 19 has top 17 and y 19, which gives a height of 3.
                int top = y;
                while (y + 1 < rows && map.tiles[y + 1][x] == Tile::face)
                    ++y;
                ++faces;
                EXPECT_EQ(y - top + 1, wall) << x;
                EXPECT_EQ(map.tiles[top - 1][x], Tile::upper) << x;
            }
        }
        // Sixteen plan columns make about 30 tile columns. The bound stays well below that because
        // stairs replace the face in some of them.
        EXPECT_GT(faces, 20) << wall;
        // The plateau is reachable: its biggest region got a flight of stairs.
        ASSERT_FALSE(map.stairCuts.empty()) << wall;
        // The spawn is in pixels, so dividing by 16 gives its tile. The tile looked up next, x 22
        // and y 12, is inside the plateau, in plan row 6.
        std::vector<bool> reach = map.reachable(int(map.spawn.x) / 16, int(map.spawn.y) / 16);
        EXPECT_TRUE(reach[std::size_t(12 * cols + 22)]) << wall;
    }

    // A plateau on the bottom edge has no face, so no stairs can join it: it is flattened.
    std::vector<std::string> south = drawn({});
    for (int r = 12; r <= 15; ++r)
        south[std::size_t(r)] = std::string(24, '#');
    WorldMap map = expand(planSpec(south));
    EXPECT_EQ(countTiles(map, [&](int x, int y) { return map.tiles[y][x] != Tile::lower; }), 0);
}

TEST(PlanExpansion, PathsOverNarrowRiversAreBridged)
{
    std::vector<std::string> grid(16, "...........rr...........");
    // The street replaces the river characters in this row, so the plan itself no longer says that
    // water was there; the crossing has to be recognised from the river above and below.
    grid[8] = std::string(24, '=');
    LayoutPlan plan;
    plan.grid = grid;
    WorldMap map = expand(planSpec(grid));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            PlanCell cell = map.exactCell(x, y);
            // The river is in columns 11 and 12, but the bridge also covers columns 10 and 13, so
            // it rests on a land cell at each end.
            bool crossing = cell.r == 8 && cell.c >= 10 && cell.c <= 13;
            EXPECT_EQ(map.tiles[y][x] == Tile::bridge, crossing) << x << ", " << y;
        }
    }

    // Four river cells make a crossing of more than nine tiles: dry ground, no bridge.
    std::vector<std::string> wide(16, "..........rrrr..........");
    wide[8] = std::string(24, '=');
    WorldMap unbridged = expand(planSpec(wide));
    EXPECT_EQ(countTiles(unbridged, [&](int x, int y) { return unbridged.tiles[y][x] == Tile::bridge; }), 0);
    // This tile is on the street row in the middle of the wide river, and it is ordinary low
    // ground.
    EXPECT_EQ(unbridged.tiles[16][23], Tile::lower);
}

TEST(PlanExpansion, PavingAndSandFollowBiomeAndSnow)
{
    std::vector<std::string> grid = drawn({ "", "", "", "", "::::::::::::::::::::::::", "", "", "", "========================",
        "========================" });
    LayoutPlan plan;
    plan.grid = grid;
    // Returns how many tiles of one plan character are set in a mask, followed by how many such
    // tiles there are, so tests can compare shares without knowing the exact pattern.
    auto onCells = [](const WorldMap& map, const LayoutPlan& plan, char ch, const std::vector<std::vector<bool>>& mask) {
        int on = 0;
        int all = 0;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                if (planCharAt(map, plan, x, y) != ch)
                    continue;
                ++all;
                on += mask[y][x];
            }
        }
        return std::pair { on, all };
    };

    WorldSpec snowy = planSpec(grid, std::string("meadow"));
    snowy.snow = true;
    WorldMap snow = expand(snowy);
    // The masks are vectors of bool, whose elements come back as proxy objects; the cast makes the
    // lambda return a plain bool.
    EXPECT_EQ(countTiles(snow, [&](int x, int y) { return bool(snow.sand[y][x]); }), 0);
    for (int x = 0; x < cols; ++x) {
        // Plan rows 8 and 9 become tile rows 16 to 19. Rows 17 and 18 must be fully paved, so the
        // stones found missing below can only be from the outer rows 16 and 19.
        EXPECT_TRUE(snow.cobble[17][x] && snow.cobble[18][x]) << "the inner rows of a street are cobbled, " << x;
    }
    auto [kerbs, kerbTiles] = onCells(snow, plan, '=', snow.cobble);
    EXPECT_LT(kerbs, kerbTiles) << "some kerb stones are missing";

    WorldMap meadow = expand(planSpec(grid, std::string("meadow")));
    EXPECT_EQ(countTiles(meadow, [&](int x, int y) { return bool(meadow.cobble[y][x]); }), 0);
    auto [dirt, pathTiles] = onCells(meadow, plan, '=', meadow.sand);
    // Dirt paths are ragged but mostly whole: more than eight tenths of the tiles are set, yet not
    // all. Sand drawn in the plan has no such gaps.
    EXPECT_GT(dirt, pathTiles * 8 / 10);
    EXPECT_LT(dirt, pathTiles);
    auto [sandy, sandTiles] = onCells(meadow, plan, ':', meadow.sand);
    EXPECT_EQ(sandy, sandTiles);

    // A town street is cobbled even without snow.
    WorldMap town = expand(planSpec(grid, std::string("town")));
    EXPECT_TRUE(town.cobble[17][5]);
    EXPECT_FALSE(town.sand[17][5]);
}

TEST(PlanExpansion, BeachSandLinesTheWaterUnlessSnowy)
{
    std::vector<std::string> grid = drawn({});
    for (int r = 12; r <= 15; ++r)
        grid[std::size_t(r)] = std::string(24, '~');
    WorldMap beach = expand(planSpec(grid, std::string("beach")));
    int shore = 0;
    for (int x = 0; x < cols; ++x) {
        for (int y = 1; y < rows; ++y) {
            // In the last row the lookup below falls back to the tile itself, which keeps the
            // index in range. That tile cannot be both low ground and water, so the row adds
            // nothing to the count.
            if (beach.tiles[y][x] == Tile::lower && beach.tiles[y + 1 < rows ? y + 1 : y][x] == Tile::water)
                shore += beach.sand[y][x];
        }
    }
    EXPECT_GT(shore, cols * 8 / 10);
    EXPECT_FALSE(beach.sand[2][20]) << "far from the water";
    EXPECT_GT(beach.sandBlur[28][20], 0.44) << "open water weighs 0.45";

    WorldSpec snowy = planSpec(grid, std::string("beach"));
    snowy.snow = true;
    WorldMap snow = expand(snowy);
    EXPECT_EQ(countTiles(snow, [&](int x, int y) { return bool(snow.sand[y][x]); }), 0);
}

TEST(PlanExpansion, PlazaCentreOfLargeTemplePlazas)
{
    // The block is 4 by 3 cells, exactly the twelve needed; clearing one corner leaves eleven. Its
    // middle is at column 11.5, row 8, and the expected point is the centre of tile x 22, y 17: 22
    // * 16 + 8 = 360 and 17 * 16 + 8 = 280.
    std::vector<std::string> block = drawn({ "", "", "", "", "", "", "", "..........++++", "..........++++", "..........++++" });
    std::vector<std::string> eleven = block;
    eleven[9][13] = '.';
    // The ring has 5 + 2 + 2 + 5 = 14 plaza cells, enough by number, but its middle falls in the
    // open cells inside.
    std::vector<std::string> ring = drawn({ "", "", "", "", "", "", "..........+++++", "..........+...+", "..........+...+",
        "..........+++++" });
    struct Case {
        const char* name;
        std::vector<std::string> grid;
        const char* biome;
        std::optional<PixelPoint> centre;
    };
    const Case cases[] = {
        { "twelve plaza cells in ruins", block, "ruins", PixelPoint { 360, 280 } },
        { "the same in an east temple", block, "eastTemple", PixelPoint { 360, 280 } },
        { "eleven cells are too few", eleven, "ruins", std::nullopt },
        { "a town plaza has no centre", block, "town", std::nullopt },
        { "the centroid cell is not plaza", ring, "fae", std::nullopt },
    };
    for (const Case& each : cases)
        EXPECT_EQ(expand(planSpec(each.grid, std::string(each.biome))).plazaCentre, each.centre) << each.name;
}

}
