/*
 * Runs whole placements on generated maps and checks the result through the placed list, the
 * claims and the log. A plan is repaired, built into a WorldMap and handed to a PlanRun, whose
 * state after placeAll shows what was claimed, counted or missed; PlanPlacer::place gives just the
 * list. The sweep tests general rules over several biomes, seeds and styles, and the tests after
 * it each fix one rule: extras, cells far off the grid, the plan check line and the strict mode.
 * Captured logs must be in scope before the placement starts.
 */
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Placement/PlanRun.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "platform/base/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

namespace dioravel {
namespace {

// A 24 x 16 plan that mixes many features, so one placement has customs, props and decor competing
// for ground. The last four rows are water, and the lighthouse in row 11 stands right at the
// shore. Two signposts are planned, and a streetlamp and a barrel share row 6.
LayoutPlan townPlan(std::string biome)
{
    LayoutPlan plan;
    plan.biome = std::move(biome);
    plan.grid = { "........................", "....TT..........#####...", "...TTT.........######...", "...........=...######...",
        "...........=............", "....BB.....=.....BB.....", "....BB=====+=====BB.....", "...........+............",
        "...........=...*........", "...........=............", "....TTTT................", "...........=............",
        "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~" };
    plan.customs = { { "Old Lighthouse", "a white tower", 20, 11, "large", std::nullopt }, { "Market stall", "", 12, 7, "medium", std::nullopt },
        { "Well", "a stone well", 3, 8, "small", std::nullopt } };
    plan.props = { { "cottage", 5, 5 }, { "tree", 8, 9 }, { "barrel", 12, 6 }, { "streetlamp", 10, 6 }, { "hall", 18, 9 }, { "signpost", 11, 8 },
        { "signpost", 12, 9 }, { "windmill", 20, 3 }, { "rock", 22, 2 } };
    plan.decor = std::vector<LayoutPlan::CustomProp> { { "Blue flowers", "", 0, 0, "small", 5 }, { "Old cart", "", 0, 0, "medium", std::nullopt } };
    return plan;
}

WorldMap planMap(LayoutPlan plan, std::uint64_t seed, std::optional<std::string> style = std::nullopt)
{
    WorldSpec spec;
    spec.id = "placement-test";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    spec.style = std::move(style);
    spec.prompt = "a harbour town with a market";
    // The plan is repaired before the map is built, so the tiles and the later placement work from
    // the same repaired plan.
    spec.plan = PlanRepair::repaired(plan);
    return WorldMap(Theme { spec });
}

struct Sweep {
    const char* biome;
    std::uint64_t seed;
    std::optional<std::string> style;
};
// Each row pairs a biome with its own seed, and some with a style, among them "steampunk", which
// has no kinds of its own and falls back on the biome.
const Sweep sweeps[] = {
    { "town", 1, std::nullopt },
    { "beach", 7, std::nullopt },
    { "city", 11, "modern" },
    { "eastTemple", 5, "eastasian" },
    { "meadow", 42, "steampunk" },
    { "desert", 3, std::nullopt },
    { "snow", 99, "medieval" },
    { "forest", 1234, std::nullopt },
};

// A whole placement on a run of its own, so the test can read the run's state.
PlanRun runAll(const WorldMap& map)
{
    // Draws with the village context, not with one made from the map's spec. The run is returned
    // by value, so its claims and counters can be read after the placement.
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    run.placeAll();
    return run;
}

int countLabel(const PlanRun& run, std::string_view prefix)
{
    // Items without a label are passed over, and the prefix carries the colon where needed, so
    // that "extra:" does not also count "libextra:" labels.
    return int(std::count_if(run.placed.begin(), run.placed.end(), [&](const PlacedItem& prop) { return prop.art.label && prop.art.label->starts_with(prefix); }));
}

// The 4-connected blocks of town cells the building pass filled.
int blockCount(const PlanRun& run)
{
    std::vector<bool> seen(run.townCells.size(), false);
    int blocks = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!run.townCells[i] || seen[i])
            continue;
        ++blocks;
        std::vector<int> todo { int(i) };
        // Marked when pushed and not when taken off the list, so a cell reached from two
        // neighbours is queued only once.
        seen[i] = true;
        while (!todo.empty()) {
            int at = todo.back();
            todo.pop_back();
            int c = at % LayoutPlan::columns;
            int r = at / LayoutPlan::columns;
            for (auto [dc, dr] : { std::pair { 1, 0 }, std::pair { -1, 0 }, std::pair { 0, 1 }, std::pair { 0, -1 } }) {
                int next = (r + dr) * LayoutPlan::columns + c + dc;
                // The column test stops a step from wrapping round: from column 23 of row 0 a step
                // to the right gives index 24, which is column 0 of the next row. It also has to
                // come before townCells is read, as next may be negative.
                if (c + dc >= 0 && c + dc < LayoutPlan::columns && r + dr >= 0 && r + dr < LayoutPlan::rows && run.townCells[std::size_t(next)]
                    && !seen[std::size_t(next)]) {
                    seen[std::size_t(next)] = true;
                    todo.push_back(next);
                }
            }
        }
    }
    return blocks;
}

TEST(PlanPlacerTest, InvariantsHoldOverASweepOfPlans)
{
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(std::string(sweep.biome) + " " + std::to_string(sweep.seed));
        WorldMap map = planMap(townPlan(sweep.biome), sweep.seed, sweep.style);
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        test::CapturedLog log;
        PlanRun run = runAll(map);
        // Its blocked tiles are those reserved before any item stands. The finished run cannot
        // serve for this, as its own items may have blocked tiles since.
        PlanRun fresh(map, drawing); // the set-up alone: what stays reserved for every footprint
        std::vector<int> owner(fresh.blocked.size(), -1);
        // Shore decor stands beside water by design; nothing else may.
        std::vector<bool> shoreDecor(fresh.blocked.size(), false);
        for (const PlacedItem& prop : run.placed) {
            // The foot point in pixels is turned into a tile index, row first: with 16-pixel
            // tiles, y 77 gives row 4, which is then multiplied by cols. Both divisions must cut
            // to whole tiles before they are combined.
            if (prop.art.label->starts_with("libdecor:"))
                shoreDecor[std::size_t(int(prop.y) / map.tile * map.cols + int(prop.x) / map.tile)] = true;
        }
        int sc = int(map.spawn.x) / map.tile;
        int sr = int(map.spawn.y) / map.tile;
        for (std::size_t i = 0; i < run.claims.size(); ++i) {
            const PlanRun::Claim& claim = run.claims[i];
            for (int y = claim.y; y < claim.y + claim.d; ++y) {
                for (int x = claim.x; x < claim.x + claim.w; ++x) {
                    // Stops the test for a claim that leaves the map, because the index made from
                    // x and y is used on the vectors right below.
                    ASSERT_TRUE(map.contains(x, y)) << i;
                    std::size_t at = std::size_t(y * map.cols + x);
                    bool wet = map.tileAt(x, y) == Tile::water;
                    bool shore = fresh.nearWater[at] && shoreDecor[at];
                    // A reserved tile may be claimed in two cases only: it is water, or it is near
                    // water and a library decor item has its foot on it.
                    EXPECT_TRUE(wet || shore || !fresh.blocked[at]) << "claim " << i << " on a reserved tile " << x << "," << y;
                    // Keeps the 3 x 3 tiles around the spawn free of claims, so that whoever
                    // starts there is not walled in.
                    EXPECT_FALSE(std::abs(x - sc) <= 1 && std::abs(y - sr) <= 1) << "claim " << i << " beside the spawn";
                    EXPECT_EQ(owner[at], -1) << "claims " << owner[at] << " and " << i << " share " << x << "," << y;
                    // Records the claim on this tile, so a later one that covers it finds a number
                    // other than -1 and the message can name both.
                    owner[at] = int(i);
                }
            }
        }
        EXPECT_FALSE(run.placed.empty());
        for (const PlacedItem& prop : run.placed)
            EXPECT_TRUE(prop.art.label);
        EXPECT_LE(countLabel(run, "wood"), PlanRun::maxWoodTrees);
        EXPECT_LE(countLabel(run, "extra:"), PlanRun::maxExtras);
        // The limit on buildings holds for each connected block of town cells, so the total is
        // bounded by the number of blocks times that limit.
        EXPECT_LE(countLabel(run, "building:"), blockCount(run) * PlanRun::maxBlockBuildings);
        EXPECT_LE(run.customTreeUses, run.customTreeCap);
        // A missing feature must have been counted as planned; otherwise the plan check line would
        // report a negative number of placed features.
        EXPECT_GE(run.plannedTotal, int(run.missing.size()));
    }
}

TEST(PlanPlacerTest, SameInputGivesTheSameList)
{
    for (const Sweep& sweep : sweeps) {
        WorldMap map = planMap(townPlan(sweep.biome), sweep.seed, sweep.style);
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        test::CapturedLog log;
        // Both placements start from the same map within one process, so any state kept between
        // runs would show up as a difference in place, label or pixels.
        std::vector<PlacedItem> first = PlanPlacer::place(map, drawing);
        std::vector<PlacedItem> second = PlanPlacer::place(map, drawing);
        ASSERT_EQ(first.size(), second.size()) << sweep.biome;
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].x, second[i].x);
            EXPECT_EQ(first[i].y, second[i].y);
            EXPECT_EQ(first[i].art.label, second[i].art.label);
            EXPECT_EQ(first[i].art.canvas->px, second[i].art.canvas->px);
        }
    }
}

TEST(PlanPlacerTest, ExtrasAreTheFirstFourUnknownKindsOnTheGrid)
{
    LayoutPlan plan;
    plan.biome = "meadow";
    plan.grid = std::vector<std::string>(16, std::string(24, '.'));
    // A plan read from a file may name cells off the grid: the extra stays on it.
    plan.props = { { "gizmo", 40, -3 }, { "flowers", 5, 5 }, { "widget", 4, 4 }, { "doohickey", 10, 10 }, { "thingamajig", 15, 10 },
        { "whatsit", 20, 12 } };
    WorldMap map = planMap(plan, 8);
    test::CapturedLog log;
    PlanRun run = runAll(map);
    std::vector<std::string> extras;
    for (const PlacedItem& prop : run.placed) {
        if (!prop.art.label->starts_with("extra:"))
            continue;
        extras.push_back(prop.art.label->substr(6));
        if (extras.back() == "gizmo") {
            PlanRun::TilePoint corner = run.centreTile(23, 0);
            // The item may move up to 3 tiles from the centre of its cell, which leaves room to
            // look for free ground.
            EXPECT_LE(std::abs(int(prop.x) / map.tile - corner.x), 3);
            EXPECT_LE(std::abs(int(prop.y) / map.tile - corner.y), 3);
            // Extras stand with their foot at a fixed point in the tile, 8 pixels across and 13
            // down.
            EXPECT_EQ(int(prop.x) % map.tile, 8);
            EXPECT_EQ(int(prop.y) % map.tile, 13);
        }
    }
    EXPECT_EQ(extras, (std::vector<std::string> { "gizmo", "widget", "doohickey", "thingamajig" }));
    EXPECT_EQ(run.plannedTotal, 0) << "neither extras nor flowers count";
}

TEST(PlanPlacerTest, LibraryExtrasStandOnGroundThePlanLeftFree)
{
    const LayoutPlan::CustomProp well { "well", "well", 13, 7, "medium", std::nullopt };
    const LayoutPlan::CustomProp scarecrow { "scarecrow", "scarecrow", 16, 10, "medium", std::nullopt };
    struct Case {
        const char* prompt;
        const char* biome;
        std::vector<LayoutPlan::CustomProp> customs;
        std::set<std::string> extras; // without a library, mailboxes, wheat and flowers have no art
    };
    // In the first case the plan brings its own well and scarecrow, so the library adds no second
    // scarecrow; in the second it does. The forest prompt calls for no extras at all.
    const Case cases[] = {
        { "a quiet farming village with a well and a scarecrow", "town", { well, scarecrow }, { "fence", "signpost" } },
        // The library decor stands a well already.
        { "a quiet farming village", "town", {}, { "fence", "scarecrow", "signpost" } },
        { "a deep dark forest", "forest", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        LayoutPlan plan;
        plan.biome = c.biome;
        plan.grid = std::vector<std::string>(16, std::string(24, '.'));
        plan.grid.at(7) = std::string(24, '=');
        plan.customs = c.customs;
        // planMap sets a prompt of its own, so this map only serves to get the repaired spec. The
        // prompt is replaced there and the map built again, which lets both the map and the
        // placement see the prompt of the case.
        WorldMap base = planMap(plan, 5);
        WorldSpec spec = base.theme.spec;
        spec.prompt = c.prompt;
        WorldMap map { Theme { spec } };
        test::CapturedLog log;
        PlanRun run = runAll(map);

        // A set, because a fence is made of several items with the same label and only the names
        // matter here.
        std::set<std::string> extras;
        std::optional<PlanRun::TilePoint> standing;
        for (const PlacedItem& prop : run.placed) {
            std::string_view label = *prop.art.label;
            if (label.starts_with("libextra:"))
                extras.insert(std::string(label.substr(9)));
            // Takes the scarecrow from either source, as the fence is laid out around whichever
            // one stands.
            if (label == "custom:scarecrow" || label == "libextra:scarecrow")
                standing = PlanRun::TilePoint { int(prop.x) / map.tile, int(prop.y) / map.tile };
        }
        EXPECT_EQ(extras, c.extras);
        // The fence row stands two rows in front of the scarecrow, the plan's own when it has one.
        for (const PlacedItem& prop : run.placed) {
            if (*prop.art.label != "libextra:fence")
                continue;
            ASSERT_TRUE(standing);
            EXPECT_EQ(int(prop.y) / map.tile, standing->y + 2);
            EXPECT_LE(std::abs(int(prop.x) / map.tile - standing->x), 2);
            // The fence has to leave the paved way open, so none of its pieces may stand on
            // cobble.
            EXPECT_FALSE(map.isCobble(int(prop.x) / map.tile, int(prop.y) / map.tile));
        }
    }
}

// Cells from a file may lie anywhere an int reaches: placing them must not overflow.
TEST(PlanPlacerTest, CellsAtTheIntegerLimitsArePlacedWithoutOverflow)
{
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    LayoutPlan plan = townPlan("town");
    // Both ends of the int range appear for columns and rows. Multiplying such a cell by a tile
    // count, or adding half a cell to it, would overflow unless it is limited first.
    plan.props = { { "cottage", least, most }, { "streetlamp", most, least }, { "barrel", most, most }, { "gizmo", least, least } };
    plan.customs = { { "Old Lighthouse", "a white tower", most, least, "large", std::nullopt },
        { "Well", "a stone well", least, most, "small", std::nullopt }, { "Tower", "", least, least, "medium", std::nullopt } };
    WorldMap map = planMap(plan, 3);
    test::CapturedLog log;
    PlanRun run = runAll(map);
    EXPECT_FALSE(run.placed.empty());
    // Cells are limited to one grid beyond the edges: the lowest column counts as -24 and the
    // highest row as 32, so far must land on the same tile as those.
    PlanRun::TilePoint far = run.centreTile(least, most);
    EXPECT_EQ(far.x, run.centreTile(-LayoutPlan::columns, 0).x);
    EXPECT_EQ(far.y, run.centreTile(0, 2 * LayoutPlan::rows).y);
}

TEST(PlanPlacerTest, MapWithoutPlanGetsNothing)
{
    WorldSpec spec;
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 3;
    WorldMap map { Theme { spec } };
    // The list is empty even though the map itself was generated, because placement works from the
    // plan alone.
    EXPECT_TRUE(PlanPlacer::place(map, WorldPaintContext::of(WorldSpec::village())).empty());
}

TEST(PlanPlacerTest, PlanCheckLine)
{
    WorldMap map = planMap(townPlan("town"), 1);
    // The run is only set up, not placed; the counters are filled in by hand, so the wording is
    // tested apart from any placement.
    PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
    run.plannedTotal = 7;
    run.missing = { "cottage", "Old Mill" };
    // The first number is the total less the missing ones: 7 - 2 = 5.
    EXPECT_EQ(run.planCheckLine(false), "plan check: 5/7 planned features placed, missing: cottage, Old Mill");
    run.missing.clear();
    // With nothing missing the line stays empty unless the argument asks for it in any case, as
    // the next checks do.
    EXPECT_EQ(run.planCheckLine(false), "");
    run.plannedTotal = 5;
    EXPECT_EQ(run.planCheckLine(true), "plan check: 5/5 planned features placed");
    run.plannedTotal = 0;
    EXPECT_EQ(run.planCheckLine(true), "plan check: 0/0 planned features placed");
}

// A plan whose one custom cannot stand anywhere: the whole map is water but for a sliver.
WorldMap hopelessMap()
{
    LayoutPlan plan;
    plan.biome = "meadow";
    plan.grid = std::vector<std::string>(16, std::string(24, '~'));
    // Leaves six dry cells, columns 10 to 15 of row 8. The mill is planned on them at column 12,
    // but a strip one cell high is too small for its "large" footprint.
    plan.grid[8] = "~~~~~~~~~~......~~~~~~~~";
    plan.customs = { { "Old Mill", "a mill", 12, 8, "large", std::nullopt } };
    return planMap(plan, 5);
}

TEST(PlanPlacerTest, MissingCustomIsReportedOnce)
{
    WorldMap map = hopelessMap();
    const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
    // A HAVRELLE_STRICT inherited from the shell would end the whole test program at the missing
    // mill, so it is cleared for this test.
    test::ScopedEnv strict("HAVRELLE_STRICT", std::nullopt);
    test::CapturedLog log;
    PlanPlacer::place(map, drawing);
    // One line for the dropped custom and one summary. The ASSERT keeps the reads below within the
    // list.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "plan check: dropped custom Old Mill (no spot)");
    EXPECT_EQ(log.lines[1], "plan check: 0/1 planned features placed, missing: Old Mill");
}

TEST(PlanPlacerDeathTest, StrictStopsAfterThePlanCheck)
{
    // In this style the child process starts the test program afresh and runs this test up to the
    // statement, which avoids forking while other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WorldMap map = hopelessMap();
    // The sink is set inside the statement, so it changes only the child, and it writes to stderr
    // because that is the stream the expected text is matched against. Finding the summary there
    // proves that the line is logged before strict mode ends the process.
    EXPECT_EXIT(
        {
            const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
            dioravel::test::ScopedEnv strict("HAVRELLE_STRICT", "");
            Log::setSink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
            PlanPlacer::place(map, drawing);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "plan check: 0/1 planned features placed, missing: Old Mill");
}

}
}
