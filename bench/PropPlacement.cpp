/*
 * Times the placement of props on a finished map, once for a procedurally generated world and once
 * for one laid out by a plan. Both specs go through the same helper, which builds the map outside
 * the timed loop, places the props anew in each iteration and reports how many came out. The plan
 * spec is the busy spec with a repaired plan added, so the two share seed, terrain settings and
 * prop counts.
 */
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Placement/PropPlacer.h"
#include "platform/base/Log.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

// A busy generated world: features, trees, clutter, ruins and rocks, as a world build asks for.
WorldSpec busySpec()
{
    WorldSpec spec;
    spec.id = "bench";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 12345;
    spec.terraces = 2;
    spec.terraceDepth = 9;
    spec.paving = 0.5;
    spec.plaza = true;
    spec.sea = WorldSpec::SeaSide::west;
    spec.treeCount = 20;
    spec.bushCount = 8;
    spec.clutter = 8;
    spec.ruins = 3;
    spec.rocks = 6;
    spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::cottage, 4 }, { WorldSpec::Feature::Kind::stall, 2 },
        { WorldSpec::Feature::Kind::lantern, 6 } };
    return spec;
}

// A harbour town plan with blocks, customs, planned props and decor.
WorldSpec planSpec()
{
    // Starting from the busy spec keeps its tree, clutter and feature counts set next to the plan.
    WorldSpec spec = busySpec();
    LayoutPlan plan;
    plan.biome = "town";
    // 16 rows of 24 characters. The positions below give the column first: the lighthouse at 20,
    // 11 would fall outside the grid if 20 were a row.
    plan.grid = { "........................", "....TT..........#####...", "...TTT.........######...", "...........=...######...",
        "...........=............", "....BB.....=.....BB.....", "....BB=====+=====BB.....", "...........+............",
        "...........=...*........", "...........=............", "....TTTT................", "...........=............",
        "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~" };
    plan.customs = { { "Old Lighthouse", "a white tower", 20, 11, "large", std::nullopt }, { "Market stall", "", 12, 7, "medium", std::nullopt } };
    plan.props = { { "cottage", 5, 5 }, { "tree", 8, 9 }, { "barrel", 12, 6 }, { "streetlamp", 10, 6 }, { "hall", 18, 9 }, { "signpost", 11, 8 } };
    plan.decor = std::vector<LayoutPlan::CustomProp> { { "Blue flowers", "", 0, 0, "small", 5 } };
    // The repair runs while the spec is built, so its cost is not in the placement time.
    spec.plan = PlanRepair::repaired(plan);
    return spec;
}

void place(benchmark::State& state, const WorldSpec& spec)
{
    // Drops log messages while the benchmark runs, so that writing them neither counts as
    // placement time nor clutters the report. The sink is global to the log, hence the reset at
    // the end.
    Log::setSink([](std::string_view) {});
    WorldMap map { Theme { spec } };
    // Lives outside the loop because the placed items are destroyed at the end of each iteration;
    // the counter shows the last count.
    std::size_t props = 0;
    for (auto _ : state) {
        // The paint context is made inside the loop, so its cost is included.
        std::vector<PlacedItem> placed = PropPlacer::place(map, PaintContext::of(map.theme.spec));
        props = placed.size();
        benchmark::DoNotOptimize(placed.data());
    }
    state.counters["props"] = double(props);
    Log::setSink({});
}

void placeProcedural(benchmark::State& state)
{
    place(state, busySpec());
}
BENCHMARK(placeProcedural)->Unit(benchmark::kMillisecond);

void placePlan(benchmark::State& state)
{
    place(state, planSpec());
}
BENCHMARK(placePlan)->Unit(benchmark::kMillisecond);

}
