/*
 * Builds world maps from specs and checks the generated ground: terraces, stairs, sea, paving, ice
 * and plaza. plainSpec gives a minimal spec, the tests change single fields, and build turns it
 * into a map. Since the generator works from a seed, most checks state rules that hold whatever
 * the seed, and the sweep repeats them over many combinations of fields. Other tests compare two
 * maps built from the same seed, so a difference can come only from the field that was changed.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using namespace dioravel;

namespace {

// One terrace nine rows deep; with the default wall of two rows the face lies in rows 9 and 10 and
// the lower ground begins in row 11. Several tests count on these rows.
WorldSpec plainSpec(std::uint64_t seed)
{
    WorldSpec spec;
    spec.id = "procedural";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    spec.terraces = 1;
    spec.terraceDepth = 9;
    return spec;
}

// Uses the default size, 46 columns by 32 rows.
WorldMap build(const WorldSpec& spec)
{
    return WorldMap(Theme { spec });
}

// Varies every field the builder reads, from the seed, so a sweep covers their combinations.
WorldSpec sweptSpec(std::uint64_t seed)
{
    WorldSpec spec = plainSpec(seed);
    const WorldSpec::SeaSide seas[] = { WorldSpec::SeaSide::none, WorldSpec::SeaSide::west, WorldSpec::SeaSide::east };
    // The fields use different divisors, so that neighbouring seeds mix their values in new ways.
    spec.sea = seas[seed % 3];
    spec.terraces = int(seed % 4); // 0 counts as 1
    // 7 and 18 share no factor, so any 18 seeds in a row give each depth once.
    spec.terraceDepth = int(seed * 7 % 18); // 0 ... 17, clamped to 7 ... 12
    // Every fifth seed leaves the wall height unset, which covers the default; the others give 0
    // to 5 and so reach past both limits.
    if (seed % 5 != 0)
        spec.wallHeight = int(seed % 6);
    spec.paving = double(seed % 11) / 10;
    spec.streets = seed % 4 == 1;
    // Runs from -1 to 5, so a negative count is covered too.
    spec.iceSheets = int(seed % 7) - 1;
    spec.plaza = seed % 2 == 0;
    return spec;
}

int countPaved(const WorldMap& map)
{
    int n = 0;
    for (const auto& row : map.cobble)
        n += int(std::count(row.begin(), row.end(), true));
    return n;
}

}

TEST(ProceduralMap, InvariantsHoldOverASweepOfSeeds)
{
    constexpr std::uint64_t seeds = 240;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WorldSpec spec = sweptSpec(seed);
        WorldMap map = build(spec);
        ASSERT_EQ(map.cols, 46);
        ASSERT_EQ(map.rows, 32);
        // Works out the same limits as the generator is expected to apply, because the checks
        // below need the rows that result, not the raw numbers of the spec.
        const int D = std::clamp(spec.terraceDepth, 7, 12);
        const int F = spec.wallHeight ? std::clamp(*spec.wallHeight, 2, 4) : 2;

        ASSERT_GE(map.stairCuts.size(), 1u);
        // An upper bound only: a further terrace may find no room for its stairs. The main cut is
        // always there and comes first.
        ASSERT_LE(map.stairCuts.size(), size_t(std::max(1, std::min(spec.terraces, 3))));
        const StairCut main = map.stairCuts[0];
        EXPECT_EQ(main.r, D);
        EXPECT_EQ(main.w, 3);
        EXPECT_GE(main.c, 14);
        EXPECT_LE(main.c, 30);
        // The spawn is centred on the middle stair column, four rows below the face; the focus
        // lies at the top of the stairs. With the stairs at column 20, D = 9 and F = 2, the spawn
        // is at 344, 240 and the focus at 336, 144.
        EXPECT_EQ(map.spawn, (MapPoint { double((main.c + 1) * 16 + 8), double((D + F + 4) * 16) }));
        EXPECT_EQ(map.focus, (MapPoint { double((main.c + 1) * 16), double(D * 16) }));

        // Every cut runs through F face rows as stairs, unless the sea took the tile or, for the
        // main cut, the second terrace's tongue of upper ground reaches over it.
        for (const StairCut& cut : map.stairCuts) {
            for (int r = cut.r; r < cut.r + F; ++r) {
                for (int c = cut.c; c < cut.c + cut.w; ++c) {
                    // The result is optional, and a cell without a tile is passed over.
                    auto t = map.tileAt(c, r);
                    bool covered = cut == main && t == Tile::upper;
                    if (t) {
                        EXPECT_TRUE(*t == Tile::stairs || *t == Tile::water || covered) << "cut tile " << c << "," << r;
                    }
                }
            }
        }
        // The main terrace: D rows of upper, then F rows of face, wherever no sea or stairs lie.
        for (int c = 0; c < map.cols; ++c) {
            bool inStairs = c >= main.c && c < main.c + 3;
            for (int r = 0; r < D + F; ++r) {
                Tile t = map.tiles[r][c];
                // The sea may replace any part of the terrace, so water is left out of the rule.
                if (t == Tile::water)
                    continue;
                // A tongue of the second terrace may cover the face and the stairs with upper ground.
                if (r < D)
                    EXPECT_EQ(t, Tile::upper) << c << "," << r;
                else
                    EXPECT_TRUE(t == (inStairs ? Tile::stairs : Tile::face) || t == Tile::upper) << c << "," << r;
            }
        }

        for (int r = 0; r < map.rows; ++r) {
            for (int c = 0; c < map.cols; ++c) {
                if (map.cobble[r][c]) {
                    EXPECT_TRUE(isLand(map.tiles[r][c])) << "paved " << c << "," << r;
                }
                if (map.ice[r][c]) {
                    // Ice lies on lower ground alone and never shares a cell with paving.
                    EXPECT_EQ(map.tiles[r][c], Tile::lower) << "ice " << c << "," << r;
                    EXPECT_FALSE(map.cobble[r][c]);
                }
            }
        }
        // The paving share is multiplied by 6 and rounded to a number of patches. In this sweep
        // only 0 falls below the limit, as 0.1 already gives 0.6 and so one patch. Streets pave by
        // themselves, so they must be off as well.
        if (spec.paving * 6 < 0.5 && !spec.streets.value_or(false)) {
            EXPECT_EQ(countPaved(map), 0);
        }
        if (spec.iceSheets <= 0) {
            EXPECT_EQ(map.ice, std::vector<std::vector<bool>>(32, std::vector<bool>(46, false)));
        }

        if (spec.sea == WorldSpec::SeaSide::west) {
            for (int r = 0; r < map.rows; ++r) {
                EXPECT_EQ(map.tiles[r][0], Tile::water) << "row " << r;
                // The west sea is at least four columns wide from row 19 down.
                if (r >= 19) {
                    EXPECT_EQ(map.tiles[r][3], Tile::water) << "row " << r;
                }
            }
        }
        if (spec.sea == WorldSpec::SeaSide::east) {
            for (int r = 0; r < map.rows; ++r)
                EXPECT_EQ(map.tiles[r][45], Tile::water) << "row " << r;
        }
        if (spec.sea == WorldSpec::SeaSide::none) {
            for (const auto& row : map.tiles)
                EXPECT_EQ(std::count(row.begin(), row.end(), Tile::water), 0);
        }

        if (!spec.plaza) {
            // A plaza that was asked for may still be missing, so its place is checked only when
            // there is one.
            EXPECT_FALSE(map.plazaCentre);
        } else if (map.plazaCentre) {
            EXPECT_EQ(map.plazaCentre->x % 16, 0);
            // The lower bound matters for the smallest depth: D = 7 gives 3 * 16 + 4 = 52, which
            // is raised to 64, while D = 9 gives 68.
            EXPECT_EQ(map.plazaCentre->y, std::max(64, (D / 2) * 16 + 4));
        }
        EXPECT_TRUE(map.paths.empty());
        EXPECT_TRUE(map.slots.empty());
        EXPECT_TRUE(map.keepClear.empty());

        // A second build from the same spec must match, or a saved seed would not bring back the
        // same map.
        WorldMap again = build(spec);
        EXPECT_EQ(again.tiles, map.tiles);
        EXPECT_EQ(again.cobble, map.cobble);
        EXPECT_EQ(again.ice, map.ice);
        EXPECT_EQ(again.stairCuts, map.stairCuts);
        EXPECT_EQ(again.plazaCentre, map.plazaCentre);
    }
}

TEST(ProceduralMap, PlainSpecIsOneTerraceWithOneStair)
{
    for (std::uint64_t seed : { 1u, 2u, 99u }) {
        WorldMap map = build(plainSpec(seed));
        ASSERT_EQ(map.stairCuts.size(), 1u);
        int s = map.stairCuts[0].c;
        EXPECT_EQ(map.stairCuts[0], (StairCut { s, 9, 3 }));
        EXPECT_EQ(map.spawn.x, (s + 1) * 16 + 8);
        EXPECT_EQ(countPaved(map), 0);
        // Below the two face rows nothing but lower ground may remain: no sea, no second terrace.
        for (int r = 11; r < 32; ++r)
            EXPECT_EQ(map.tiles[r], std::vector<Tile>(46, Tile::lower));
    }
}

TEST(ProceduralMap, DepthAndFaceRowsAreClamped)
{
    auto withDepth = [](int depth) {
        WorldSpec spec = plainSpec(4);
        spec.terraceDepth = depth;
        return build(spec);
    };
    EXPECT_EQ(withDepth(3).tiles, withDepth(7).tiles);
    EXPECT_EQ(withDepth(20).tiles, withDepth(12).tiles);
    // The lowest int shows that the depth is limited before any arithmetic could overflow on it.
    EXPECT_EQ(withDepth(std::numeric_limits<int>::min()).tiles, withDepth(7).tiles);

    struct Case {
        std::optional<int> wallHeight;
        int faceRows;
    };
    for (Case c : { Case { std::nullopt, 2 }, Case { 9, 4 }, Case { 3, 3 }, Case { -4, 2 } }) {
        WorldSpec spec = plainSpec(4);
        spec.wallHeight = c.wallHeight;
        WorldMap map = build(spec);
        int face = 0;
        // Column 0 is clear of the stairs, which begin at column 14 or later, and there is no sea,
        // so the run of face tiles from row 9 is the wall height.
        while (map.tiles[9 + face][0] == Tile::face)
            ++face;
        EXPECT_EQ(face, c.faceRows);
    }
}

TEST(ProceduralMap, PavingRoundsToPatchCounts)
{
    auto paved = [](double paving) {
        WorldSpec spec = plainSpec(11);
        spec.paving = paving;
        return build(spec);
    };
    EXPECT_EQ(countPaved(paved(0.08)), 0) << "0.08 x 6 rounds to 0";

    // 0.09 rounds to 1: only the terrace top around the head of the stairs.
    WorldMap one = paved(0.09);
    // The same column serves for the two maps below, which relies on the paving share not moving
    // the stairs of a seed.
    int s = one.stairCuts[0].c;
    EXPECT_GT(countPaved(one), 0);
    for (int r = 0; r < one.rows; ++r)
        for (int c = 0; c < one.cols; ++c)
            if (one.cobble[r][c]) {
                // Eleven columns, four on each side of the three stair columns, and the six rows
                // directly above the face.
                EXPECT_TRUE(c >= s - 4 && c < s + 7 && r >= 3 && r < 9) << c << "," << r;
            }

    // 0.25 rounds half away from zero to 2: the yard at the foot of the stairs joins.
    WorldMap two = paved(0.25);
    // One paved cell is enough: the patch need not fill its rectangle, which reaches three columns
    // past the stairs on each side and five rows down from the face.
    bool yard = false;
    for (int r = 11; r < 16; ++r)
        for (int c = s - 3; c < s + 6; ++c)
            yard = yard || two.cobble[r][c];
    EXPECT_TRUE(yard);

    // 0.5 gives 3: one random patch more, so more than the two stair rectangles can hold.
    int stairRectangles = 0;
    // Despite its name, stairRectangles counts the paved cells that lie outside both rectangles.
    WorldMap three = paved(0.5);
    for (int r = 0; r < three.rows; ++r)
        for (int c = 0; c < three.cols; ++c)
            if (three.cobble[r][c] && !((c >= s - 4 && c < s + 7 && r >= 3 && r < 9) || (c >= s - 3 && c < s + 6 && r >= 11 && r < 16)))
                ++stairRectangles;
    EXPECT_GT(stairRectangles, 0) << "the random patch lies partly outside the two stair rectangles";
}

TEST(ProceduralMap, WestSeaPushesTheStairsEast)
{
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        WorldSpec spec = plainSpec(seed);
        spec.sea = WorldSpec::SeaSide::west;
        WorldMap map = build(spec);
        int widest = 0;
        for (int r = 0; r < map.rows; ++r) {
            int n = 0;
            // Counts the water from the west edge up to the first land, so each row must have some
            // land.
            while (map.tiles[r][n] == Tile::water)
                ++n;
            widest = std::max(widest, n);
            EXPECT_GE(n, r >= 19 ? 4 : 3);
        }
        // The widest row decides, not the row of the stairs: if the sea reaches 7 columns
        // anywhere, the stairs begin at column 16 or further east.
        EXPECT_GE(map.stairCuts[0].c, widest + 3 + 6) << "seed " << seed;
    }
}

TEST(ProceduralMap, SecondTerraceWithoutRoomForStairsKeepsItsTongue)
{
    // A wide west sea pushes W past the west block's last stair column: the tongue of upper ground
    // and its face stay, the stair cut does not.
    int found = 0;
    for (std::uint64_t seed = 0; seed < 400 && found < 3; ++seed) {
        WorldSpec spec = plainSpec(seed);
        spec.sea = WorldSpec::SeaSide::west;
        spec.terraces = 2;
        WorldMap map = build(spec);
        // Two cuts mean that the second terrace had room for its stairs, so this seed doesn't show
        // the case.
        if (map.stairCuts.size() != 1)
            continue;
        ++found;
        // Row 9 is the main face row; the tongue covers it with upper ground somewhere.
        const auto& faceRow = map.tiles[9];
        EXPECT_GT(std::count(faceRow.begin(), faceRow.end(), Tile::upper), 0) << "seed " << seed;
        bool faceBelowTongue = false;
        // The main face ends at row 10, so a face tile in rows 13 to 17 can only belong to the
        // tongue.
        for (int r = 13; r < 18; ++r)
            faceBelowTongue = faceBelowTongue || std::count(map.tiles[r].begin(), map.tiles[r].end(), Tile::face) > 0;
        EXPECT_TRUE(faceBelowTongue) << "seed " << seed;
    }
    // Without this the test would pass when no seed had shown the case at all.
    EXPECT_GT(found, 0);
}

TEST(ProceduralMap, SkeletonNameChoosesTheTemplateOnlyWhenExact)
{
    WorldSpec plain = plainSpec(5);
    WorldMap procedural = build(plain);
    // A different case, a trailing space or an unknown word must all fall back to the generated
    // map, with no error.
    for (const char* name : { "Lagoon", "lagoon ", "", "volcano" }) {
        WorldSpec spec = plain;
        spec.skeleton = name;
        WorldMap map = build(spec);
        EXPECT_EQ(map.tiles, procedural.tiles) << name;
        EXPECT_EQ(map.stairCuts, procedural.stairCuts) << name;
    }
    WorldSpec spec = plain;
    spec.skeleton = "lagoon";
    WorldMap lagoon = build(spec);
    EXPECT_NE(lagoon.tiles, procedural.tiles);
    // The template brings its own slots, which generated maps leave empty.
    EXPECT_FALSE(lagoon.slots.empty());
}

TEST(ProceduralMap, CountsFromAHandEditedSpecAreHeldToTheirRanges)
{
    auto same = [](const WorldSpec& a, const WorldSpec& b) {
        WorldMap x = build(a);
        WorldMap y = build(b);
        return x.tiles == y.tiles && x.cobble == y.cobble && x.ice == y.ice && x.stairCuts == y.stairCuts;
    };
    WorldSpec base = plainSpec(21);
    base.sea = WorldSpec::SeaSide::east;
    base.plaza = true;
    struct Case {
        const char* what;
        // Plain function pointers are enough, as the lambdas in the table capture nothing.
        void (*edit)(WorldSpec&);
        void (*expected)(WorldSpec&);
    };
    // Finite values go to the nearest limit, but infinity and NaN both count as 0. NaN needs its
    // own handling because every ordering comparison with it is false, so a plain clamp would let
    // it through.
    const Case cases[] = {
        { "paving 1e9 as 1", [](WorldSpec& s) { s.paving = 1e9; }, [](WorldSpec& s) { s.paving = 1; } },
        { "paving NaN as 0", [](WorldSpec& s) { s.paving = std::nan(""); }, [](WorldSpec& s) { s.paving = 0; } },
        { "paving infinity as 0", [](WorldSpec& s) { s.paving = HUGE_VAL; }, [](WorldSpec& s) { s.paving = 0; } },
        { "paving -3 as 0", [](WorldSpec& s) { s.paving = -3; }, [](WorldSpec& s) { s.paving = 0; } },
        { "terraces 1e6 as 3", [](WorldSpec& s) { s.terraces = 1000000; }, [](WorldSpec& s) { s.terraces = 3; } },
        { "terraces -5 as 1", [](WorldSpec& s) { s.terraces = -5; }, [](WorldSpec& s) { s.terraces = 1; } },
        { "ice sheets 1e6 as 5", [](WorldSpec& s) { s.iceSheets = 1000000; }, [](WorldSpec& s) { s.iceSheets = 5; } },
        { "ice sheets -2 as 0", [](WorldSpec& s) { s.iceSheets = -2; }, [](WorldSpec& s) { s.iceSheets = 0; } },
    };
    for (const Case& c : cases) {
        WorldSpec edited = base;
        c.edit(edited);
        WorldSpec expected = base;
        c.expected(expected);
        auto began = std::chrono::steady_clock::now();
        EXPECT_TRUE(same(edited, expected)) << c.what;
        // Covers both builds. A loop that ran over the raw count, up to a million rounds or more,
        // would show here even if the map came out the same.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2)) << c.what;
    }
}

TEST(ProceduralMap, EmptyAndTinyMapsRunEveryPass)
{
    // Asks for every feature at once, so that each pass has work to do even where the map has no
    // room for it.
    WorldSpec spec = plainSpec(3);
    spec.sea = WorldSpec::SeaSide::west;
    spec.terraces = 3;
    spec.paving = 1;
    spec.streets = true;
    spec.iceSheets = 5;
    spec.plaza = true;
    // The first pair fixes the type for the others. A map of 4 rows ends above the face, which
    // would begin at row 9, and one of 5 columns is narrower than the first possible stair column,
    // 14.
    for (auto [cols, rows] : { std::pair { 0, 0 }, { 1, 1 }, { 3, 2 }, { 46, 4 }, { 5, 32 } }) {
        for (WorldSpec::SeaSide sea : { WorldSpec::SeaSide::west, WorldSpec::SeaSide::east }) {
            spec.sea = sea;
            WorldMap map(Theme { spec }, 16, cols, rows);
            // The constructor has already built the map; generating again checks that a second run
            // starts afresh and doesn't add rows.
            map.generate(spec);
            EXPECT_EQ(map.tiles.size(), size_t(rows));
            EXPECT_EQ(map.cobble.size(), size_t(rows));
        }
    }
}

TEST(ProceduralMap, StreetsPaveLandInPairsOfRowsAndColumns)
{
    WorldSpec spec = plainSpec(8);
    spec.streets = true;
    WorldMap map = build(spec);
    const int D = 9, F = 2;
    const int s = map.stairCuts[0].c;
    // An equality, so it fails both for unpaved land in a street and for paving on a cell that
    // isn't land.
    auto pavedWhereLand = [&](int c, int r) { return map.isCobble(c, r) == map.isLandAt(c, r); };
    for (int c = 0; c < map.cols; ++c) {
        // The streets are two rows wide and repeat every seven rows from the foot of the face:
        // rows 11 and 12, 18 and 19, 25 and 26. One more runs along the terrace top in rows 5 and
        // 6.
        for (int r : { D + F, D + F + 1, D + F + 7, D + F + 8, D + F + 14, D + F + 15, D - 4, D - 3 })
            EXPECT_TRUE(pavedWhereLand(c, r)) << c << "," << r;
    }
    std::vector<int> avenues;
    // Avenues are two columns wide and 12 apart, counted both ways from the middle stair column.
    // With the stairs at column 20 they begin at 21, 33 and 45, and at 9 to the west. The one at
    // 45 has its second column off the map, where both queries must still agree.
    for (int x = s + 1; x < map.cols; x += 12)
        avenues.push_back(x);
    for (int x = s - 11; x > 0; x -= 12)
        avenues.push_back(x);
    for (int x : avenues) {
        for (int r = 0; r < map.rows; ++r) {
            EXPECT_TRUE(pavedWhereLand(x, r)) << x << "," << r;
            EXPECT_TRUE(pavedWhereLand(x + 1, r)) << x + 1 << "," << r;
        }
    }
    EXPECT_FALSE(map.isCobble(s, D)) << "stairs stay unpaved";
    // Row 13 lies between the streets at 12 and 18, and the column left of the stairs belongs to
    // no avenue.
    EXPECT_FALSE(map.isCobble(s - 1, D + F + 2)) << "between the streets";
}
