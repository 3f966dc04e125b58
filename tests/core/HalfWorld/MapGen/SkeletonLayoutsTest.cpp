/*
 * Generates complete maps for the different kinds, mostly over a range of seeds, and checks the
 * properties that must hold whatever the random numbers are. Maps come by two routes: built goes
 * through build and yields the cleaned-up result, while templateOnly stops after Builder::run, so
 * slots can be counted before any are dropped. Tests about valid placement use the first route,
 * and tests with exact slot counts or positions use the second. Theme, tile size and default map
 * size are shared, so literal rows and columns in the tests hold for 46 by 32 tiles.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "tests/core/HalfWorld/MapGen/DrawCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace dioravel;
using namespace dioravel::Skeletons;
using dioravel::testing::drawsBetween;

namespace {

// Changing either size moves the expected positions: W / 2 is 23, the middle column of the temple
// stairs, and H - 10 is 22, the first row where the harbour's sea may start.
constexpr int W = 46;
constexpr int H = 32;
constexpr int tileSize = 16;

Theme layoutsTheme()
{
    WorldSpec spec;
    spec.id = "layouts";
    spec.layout = WorldSpec::Layout::generated;
    return Theme { spec };
}

WorldMap fresh(int cols = W, int rows = H)
{
    return WorldMap(layoutsTheme(), tileSize, cols, rows);
}

// The slots returned here have passed the clean-up, so a slot the template placed badly is already
// gone.
WorldMap built(Kind kind, std::uint64_t seed)
{
    WorldMap map = fresh();
    build(kind, map, seed);
    return map;
}

// The template alone, before the slot clean-up.
Builder templateOnly(Kind kind, std::uint64_t seed)
{
    Builder b(fresh(), seed);
    b.run(kind);
    return b;
}

bool land(const WorldMap& map, int c, int r)
{
    return map.isLandAt(c, r);
}

std::vector<PropSlot> slotsOf(const WorldMap& map, PropSlot::Role role)
{
    std::vector<PropSlot> found;
    std::copy_if(map.slots.begin(), map.slots.end(), std::back_inserter(found), [&](const PropSlot& s) { return s.role == role; });
    return found;
}

}

TEST(SkeletonLayouts, EveryKindKeepsTheSlotRulesOverASeedSweep)
{
    using Role = PropSlot::Role;
    for (Kind kind : allCases<Kind>()) {
        for (std::uint64_t seed = 0; seed < 200; ++seed) {
            // The trace adds kind and seed to a failure inside this scope, which is what is needed
            // to rebuild the failing map.
            SCOPED_TRACE(std::string(rawValue(kind)) + " seed " + std::to_string(seed));
            WorldMap map = built(kind, seed);
            ASSERT_EQ(map.cols, W);
            ASSERT_EQ(map.rows, H);
            ASSERT_FALSE(map.slots.empty());
            const int sx = int(map.spawn.x);
            const int sy = int(map.spawn.y);
            int sc = sx / tileSize, sr = sy / tileSize;
            EXPECT_TRUE(map.contains(sc, sr));
            // The spawn sits at a tile centre and the focus on a tile's left edge in the same
            // column, hence the 8 pixels.
            EXPECT_EQ(map.focus.x, sx - 8);
            for (const PropSlot& slot : map.slots) {
                if (slot.role != Role::water) {
                    // A slot is too close only when it is under two tiles away on both axes; one
                    // straight below at 32 pixels is allowed.
                    EXPECT_FALSE(std::abs(slot.x - sx) < 32 && std::abs(slot.y - sy) < 32) << rawValue(slot.role) << " by the spawn";
                }
                // The sign is checked before dividing, because -8 / 16 gives 0 and would pass for
                // column 0.
                ASSERT_GE(slot.x, 0);
                ASSERT_GE(slot.y, 0);
                int c = slot.x / tileSize, r = slot.y / tileSize;
                ASSERT_TRUE(map.contains(c, r));
                switch (slot.role) {
                case Role::water:
                    EXPECT_EQ(map.tiles[r][c], Tile::water);
                    break;
                case Role::building:
                case Role::centerpiece:
                    // These props stand on five columns and two rows. A slot in column 10, row 12
                    // needs land in columns 8 to 12 of rows 11 and 12.
                    for (int y = r - 1; y <= r; ++y)
                        for (int x = c - 2; x <= c + 2; ++x)
                            EXPECT_TRUE(land(map, x, y)) << rawValue(slot.role) << " foot tile " << x << "," << y;
                    break;
                default:
                    EXPECT_TRUE(land(map, c, r)) << rawValue(slot.role) << " at " << c << "," << r;
                }
            }
            for (int r = 0; r < H; ++r)
                for (int c = 0; c < W; ++c)
                    if (map.cobble[r][c] && kind != Kind::plazaGrid) {
                        EXPECT_TRUE(land(map, c, r)) << "paved " << c << "," << r;
                    }
        }
    }
}

TEST(SkeletonLayouts, SameKindAndSeedGiveTheSameMap)
{
    for (Kind kind : allCases<Kind>()) {
        WorldMap a = built(kind, 2024);
        WorldMap b = built(kind, 2024);
        EXPECT_EQ(a.tiles, b.tiles) << rawValue(kind);
        EXPECT_EQ(a.cobble, b.cobble) << rawValue(kind);
        EXPECT_EQ(a.slots, b.slots) << rawValue(kind);
        EXPECT_EQ(a.spawn, b.spawn) << rawValue(kind);
        EXPECT_EQ(a.focus, b.focus) << rawValue(kind);
        EXPECT_EQ(a.stairCuts, b.stairCuts) << rawValue(kind);
        bool differs = false;
        // One seed might happen to give an equal map, so up to five others are tried and the first
        // difference is enough.
        for (std::uint64_t seed = 1; seed < 6 && !differs; ++seed) {
            WorldMap other = built(kind, 2024 + seed);
            differs = other.tiles != a.tiles || other.cobble != a.cobble || other.slots != a.slots;
        }
        EXPECT_TRUE(differs) << rawValue(kind) << " never changes with the seed";
    }
}

TEST(SkeletonLayouts, EveryKindBuildsOnEmptyAndTinyMaps)
{
    for (Kind kind : allCases<Kind>()) {
        // The sizes include no tiles at all, maps smaller than a building's foot, and long strips
        // in both directions, where the templates' fixed rows and columns fall outside. The first
        // pair spells out its type so that the rest can be plain braces.
        for (auto [cols, rows] : { std::pair { 0, 0 }, { 1, 1 }, { 3, 3 }, { 12, 5 }, { 2, 40 }, { 60, 2 } }) {
            WorldMap map = fresh(cols, rows);
            build(kind, map, 9);
            EXPECT_EQ(map.tiles.size(), std::size_t(rows)) << rawValue(kind);
            // On the 0 by 0 map no position is contained, so this also requires an empty slot list
            // there.
            for (const PropSlot& slot : map.slots)
                EXPECT_TRUE(map.contains(slot.x / tileSize, slot.y / tileSize)) << rawValue(kind);
        }
    }
}

TEST(SkeletonLayouts, PlazaGridStreetsPlotsAndPlazaDoNotDependOnTheSeed)
{
    const std::vector<PropSlot> plots = [] {
        std::vector<PropSlot> expected;
        // The plots form a grid of columns 8, 17, 26 and 35 and rows 15, 22 and 29. (26, 15) is
        // absent because it falls within the plaza, which leaves eleven. Plot (8, 15) becomes
        // pixel x 8.5 * 16 = 136 and y 14.8 * 16 = 236.8, truncated to 236.
        for (auto [x, y] : { std::pair { 8, 15 }, { 17, 15 }, { 35, 15 }, { 8, 22 }, { 17, 22 }, { 26, 22 }, { 35, 22 }, { 8, 29 },
                 { 17, 29 }, { 26, 29 }, { 35, 29 } })
            expected.push_back({ PropSlot::Role::building, int((x + 0.5) * 16), int((y - 0.2) * 16), std::nullopt });
        return expected;
    }();
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        Builder b = templateOnly(Kind::plazaGrid, seed);
        // Vector equality fixes the order of the plots as well as their positions.
        EXPECT_EQ(slotsOf(b.map, PropSlot::Role::building), plots) << "seed " << seed;
        const WorldMap& map = b.map;
        // Streets are pairs of rows seven apart and avenues pairs of columns nine apart. Comparing
        // cobble with land in both directions means land there must be paved and anything else
        // must not be.
        for (int c = 0; c < W; ++c)
            for (int r : { 8, 9, 15, 16, 22, 23, 29, 30 })
                EXPECT_EQ(map.cobble[r][c], land(map, c, r)) << "street " << c << "," << r;
        for (int c : { 3, 4, 12, 13, 21, 22, 30, 31, 39, 40 })
            for (int r = 7; r < H; ++r)
                EXPECT_EQ(map.cobble[r][c], land(map, c, r)) << "avenue " << c << "," << r;
        for (int r = 13; r <= 19; ++r)
            for (int c = 18; c <= 28; ++c)
                EXPECT_TRUE(map.cobble[r][c]) << "plaza " << c << "," << r;
        // Column 6 lies between the avenues at 3 to 4 and 12 to 13, and row 10 between the streets
        // at 8 to 9 and 15 to 16.
        EXPECT_FALSE(map.cobble[10][6]) << "inside a block";
        // The strip's face and stairs stay unpaved even where an avenue runs down to them.
        for (int c = 0; c < W; ++c) {
            EXPECT_FALSE(map.cobble[5][c]);
            EXPECT_FALSE(map.cobble[6][c]);
        }
        // The count is asserted first because the lines below index both cuts.
        ASSERT_EQ(map.stairCuts.size(), 2u);
        EXPECT_GE(map.stairCuts[0].c, 10);
        EXPECT_LE(map.stairCuts[0].c, 14);
        EXPECT_GE(map.stairCuts[1].c, 30);
        EXPECT_LE(map.stairCuts[1].c, 34);
    }
}

TEST(SkeletonLayouts, TempleStairsLineUpUnderAFixedAvenue)
{
    // The middle column is 23, so the five-wide stairs and the avenue cover columns 21 to 25.
    const int c = W / 2;
    WorldMap first = built(Kind::templeStairs, 0);
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Builder b = templateOnly(Kind::templeStairs, seed);
        const WorldMap& map = b.map;
        EXPECT_FALSE(map.plazaCentre);
        EXPECT_EQ(map.stairCuts, (std::vector<StairCut> { { c - 2, 9, 5 }, { c - 2, 20, 5 } }));
        for (int x = c - 2; x <= c + 2; ++x) {
            // The upper flight is four rows high and the lower one two. Both start at the row
            // recorded in their cut.
            for (int r : { 9, 10, 11, 12, 20, 21 }) {
                EXPECT_EQ(map.tiles[r][x], Tile::stairs) << x << "," << r;
                EXPECT_FALSE(map.cobble[r][x]) << x << "," << r;
            }
        }
        // The avenue is not ragged: below the courtyard its paving is the same for every seed.
        for (int r = 8; r < H; ++r)
            for (int x = 16; x < W; ++x)
                EXPECT_EQ(map.cobble[r][x], first.cobble[r][x]) << x << "," << r;
        // From row 13 on the avenue has no gaps except where it meets stairs.
        for (int r = 13; r < H; ++r)
            for (int x = c - 2; x <= c + 2; ++x)
                EXPECT_EQ(map.cobble[r][x], map.tiles[r][x] != Tile::stairs) << x << "," << r;
        for (const PropSlot& s : slotsOf(map, PropSlot::Role::water))
            EXPECT_LT(std::hypot(s.x / 16 - 7, s.y / 16 - 25), 5);
    }
}

TEST(SkeletonLayouts, TempleStairsDrawsOnlyForCourtyardPondAndWaterSlots)
{
    for (std::uint64_t seed : { 0u, 5u, 77u }) {
        Builder b(fresh(), seed);
        SeededRNG start = b.rng;
        // The template is called directly after copying the generator, so the difference covers
        // its draws and nothing else.
        b.templeStairs();
        // The courtyard: 7 rows of 17 terrace tiles, one draw each; then the pond's column; then a
        // shuffle of the water candidates within five tiles of (7, 25).
        int candidates = 0;
        // The candidates are counted afterwards from the finished tiles. Staying one tile away
        // from the border keeps the four neighbour lookups inside the map.
        for (int r = 1; r <= H - 2; ++r)
            for (int x = 1; x <= W - 2; ++x) {
                auto water = [&](int cc, int rr) { return b.map.tiles[rr][cc] == Tile::water; };
                if (water(x, r) && water(x - 1, r) && water(x + 1, r) && water(x, r - 1) && water(x, r + 1) && std::hypot(x - 7, r - 25) < 5)
                    ++candidates;
            }
        // Shuffling n items takes n - 1 draws, and max covers the case of no candidates. With 12
        // candidates the total would be 119 + 1 + 11 = 131.
        EXPECT_EQ(drawsBetween(start, b.rng), std::uint64_t(7 * 17 + 1 + std::max(candidates - 1, 0))) << "seed " << seed;
    }
}

TEST(SkeletonLayouts, HarbourPromenadeAndPiers)
{
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WorldMap map = built(Kind::harbour, seed);
        int S = 0;
        // S becomes the first sea row. Column 2 is the probe, so the scan counts on finding open
        // water there and not a pier.
        while (map.tiles[S][2] != Tile::water)
            ++S;
        EXPECT_GE(S, H - 10);
        EXPECT_LE(S, H - 8);
        for (int r = S; r < H; ++r)
            for (int c = 0; c < W; ++c)
                EXPECT_TRUE(map.tiles[r][c] == Tile::water || map.tiles[r][c] == Tile::bridge) << c << "," << r;
        for (int r : { S - 3, S - 2, S - 1 })
            for (int c = 0; c < W; ++c)
                EXPECT_TRUE(map.cobble[r][c]) << "promenade " << c << "," << r;
        // Piers: pairs of bridge columns from the sea's first row.
        int piers = 0;
        // Only the left edge of a run of bridge tiles is counted, so a pier two columns wide adds
        // one.
        for (int c = 0; c < W; ++c)
            if (map.tiles[S][c] == Tile::bridge && (c == 0 || map.tiles[S][c - 1] != Tile::bridge))
                ++piers;
        EXPECT_GE(piers, 3);
        EXPECT_LE(piers, 4);
        // No dock slot is left after build; finish drops a dock slot that stands on a bridge tile.
        EXPECT_TRUE(slotsOf(map, PropSlot::Role::dock).empty());
    }
}

TEST(SkeletonLayouts, MountainPassStreamAndSingleStair)
{
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WorldMap map = built(Kind::mountainPass, seed);
        ASSERT_EQ(map.stairCuts.size(), 1u);
        int b = map.stairCuts[0].c;
        EXPECT_EQ(map.stairCuts[0], (StairCut { b, 7, 3 }));
        for (int r = 0; r < H; ++r) {
            // The expected stream column repeats the winding formula. The sine term rounds to -1,
            // 0 or 1, so j stays within 40 to 42: row 0 gives 41, and row 9 gives sin(1.5) * 1.2 =
            // 1.197, rounded to 1, hence 42.
            int j = W - 5 + int(std::round(std::sin(r / 6.0) * 1.2));
            if (r < 11) {
                EXPECT_NE(map.tiles[r][j], Tile::water) << "never on the ridge, row " << r;
            }
            // Rows 11 to 24 are deliberately not checked for water at j; from row 25 down both
            // stream columns must be water.
            if (r >= 25) {
                EXPECT_EQ(map.tiles[r][j], Tile::water) << "row " << r;
                EXPECT_EQ(map.tiles[r][j + 1], Tile::water) << "row " << r;
            }
            for (int c = 0; c < W; ++c) {
                if (c != j && c != j + 1) {
                    EXPECT_NE(map.tiles[r][c], Tile::water) << c << "," << r;
                }
            }
        }
        // The face is four rows high, and the three stair columns are the single gap in it across
        // the full width.
        for (int r = 7; r <= 10; ++r)
            for (int c = 0; c < W; ++c)
                EXPECT_EQ(map.tiles[r][c], c >= b && c < b + 3 ? Tile::stairs : Tile::face) << c << "," << r;
    }
}

TEST(SkeletonLayouts, CanyonBridgeCoversTheRiverInTwoColumns)
{
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WorldMap map = built(Kind::canyon, seed);
        int bridgeColumn = -1;
        // The search goes by columns, so it finds the bridge's left edge. If none is found the
        // value stays -1 and fails the range check below, which also keeps the index bridgeColumn
        // + 1 inside the map.
        for (int c = 0; c < W && bridgeColumn < 0; ++c)
            if (map.tiles[23][c] == Tile::bridge || map.tiles[24][c] == Tile::bridge)
                bridgeColumn = c;
        ASSERT_GE(bridgeColumn, 18);
        ASSERT_LE(bridgeColumn, 28);
        // Comparing the two columns row by row allows neither of them to be bridged alone.
        for (int r = 0; r < H; ++r)
            EXPECT_EQ(map.tiles[r][bridgeColumn] == Tile::bridge, map.tiles[r][bridgeColumn + 1] == Tile::bridge) << r;
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(map.tiles[r], std::vector<Tile>(W, Tile::upper)) << "the northern wall, row " << r;
        // Full rows of face mean no stairs were cut into the northern wall.
        for (int r = 6; r < 10; ++r)
            EXPECT_EQ(map.tiles[r], std::vector<Tile>(W, Tile::face)) << "no way up, row " << r;
        EXPECT_EQ(map.tiles[14][W - 7], Tile::stairs);
    }
}

TEST(SkeletonLayouts, RiverTownBridgeIsTwoRowsOverTheRiver)
{
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Builder b = templateOnly(Kind::riverTown, seed);
        const WorldMap& map = b.map;
        int br = -1;
        for (int r = 0; r < H && br < 0; ++r)
            if (std::count(map.tiles[r].begin(), map.tiles[r].end(), Tile::bridge) > 0)
                br = r;
        ASSERT_GE(br, 13);
        ASSERT_LE(br, 18);
        // Four bridge tiles and no water in the same row show that the crossing spans the whole
        // river there.
        EXPECT_EQ(std::count(map.tiles[br].begin(), map.tiles[br].end(), Tile::bridge), 4);
        EXPECT_EQ(std::count(map.tiles[br].begin(), map.tiles[br].end(), Tile::water), 0);
        for (int c = 0; c < W; ++c) {
            if (map.tiles[br][c] == Tile::bridge) {
                EXPECT_EQ(map.tiles[br + 1][c], Tile::bridge) << c;
            }
            // Bridge tiles must stay unpaved even where a road leads across.
            EXPECT_FALSE(map.cobble[br][c] && map.tiles[br][c] == Tile::bridge);
        }
        EXPECT_EQ(slotsOf(map, PropSlot::Role::building).size(), 7u);
        EXPECT_EQ(slotsOf(map, PropSlot::Role::dock).size(), 1u);
    }
}

TEST(SkeletonLayouts, LagoonDockIsTheLowestShoreSlot)
{
    int islets = 0;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        Builder b = templateOnly(Kind::lagoon, seed);
        auto docks = slotsOf(b.map, PropSlot::Role::dock);
        auto shores = slotsOf(b.map, PropSlot::Role::shore);
        // The dock exists exactly when there is a shore slot. Asserting this first makes docks[0]
        // valid below, since without shores the loop does not run.
        ASSERT_EQ(docks.size(), shores.empty() ? 0u : 1u);
        // Pixel y grows downward, so the lowest slot is the one with the largest y.
        for (const PropSlot& s : shores)
            EXPECT_LE(s.y, docks[0].y);
        // A second centerpiece marks a map with the islet, and the comparison adds 1 for each of
        // them.
        islets += slotsOf(b.map, PropSlot::Role::centerpiece).size() == 2;
    }
    // A chance of 0.6 over 40 seeds gives about 24. The limits are wide, and since the seeds are
    // fixed the count is the same on each run.
    EXPECT_GT(islets, 10) << "the islet comes with chance 0.6";
    EXPECT_LT(islets, 35);
}

TEST(SkeletonLayouts, SuggestionsAndKeepClear)
{
    Builder castle = templateOnly(Kind::castleHill, 3);
    int towers = 0;
    for (const PropSlot& s : castle.map.slots)
        towers += s.suggest == "castle tower";
    EXPECT_EQ(towers, 3);

    Builder clearing = templateOnly(Kind::forestClearing, 3);
    EXPECT_EQ(clearing.map.keepClear, (std::vector<KeepClear> { { 23, 18, 6 } }));
    auto groves = slotsOf(clearing.map, PropSlot::Role::grove);
    ASSERT_EQ(groves.size(), 10u);
    for (std::size_t j = 0; j < groves.size(); ++j)
        EXPECT_EQ(groves[j].suggest, j % 2 == 0 ? std::optional<std::string>("tree") : std::nullopt) << j;

    Builder swamp = templateOnly(Kind::swampIslands, 3);
    // The first slot in insertion order carries the hut, which is why the template's own list is
    // inspected.
    EXPECT_EQ(swamp.map.slots.front().suggest, "witch hut");
    Builder oasis = templateOnly(Kind::oasis, 3);
    EXPECT_EQ(slotsOf(oasis.map, PropSlot::Role::grove).size(), 8u);
    for (const PropSlot& s : slotsOf(oasis.map, PropSlot::Role::grove))
        EXPECT_EQ(s.suggest, "palm");
}
