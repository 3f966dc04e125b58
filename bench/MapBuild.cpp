#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/MapGen/WorldMap.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

// A generated world as a world build makes it; the map is built the way the scene asks for it.
Theme generatedTheme(std::optional<std::string> skeleton)
{
    WorldSpec spec;
    spec.id = "bench";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 12345;
    spec.terraces = 3;
    spec.terraceDepth = 9;
    spec.paving = 0.6;
    spec.streets = true;
    spec.iceSheets = 3;
    spec.plaza = true;
    spec.sea = WorldSpec::SeaSide::west;
    spec.skeleton = std::move(skeleton);
    return Theme { spec };
}

void buildTemplate(benchmark::State& state)
{
    auto kind = Skeletons::Kind(state.range(0));
    Theme theme = generatedTheme(std::string(rawValue(kind)));
    state.SetLabel(std::string(rawValue(kind)));
    for (auto _ : state) {
        WorldMap map(theme);
        benchmark::DoNotOptimize(map.slots.data());
    }
}
BENCHMARK(buildTemplate)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

void buildProcedural(benchmark::State& state)
{
    Theme theme = generatedTheme(std::nullopt);
    for (auto _ : state) {
        WorldMap map(theme);
        benchmark::DoNotOptimize(map.tiles.data());
    }
}
BENCHMARK(buildProcedural)->Unit(benchmark::kMicrosecond);

void buildBuiltIn(benchmark::State& state)
{
    const Theme& theme = state.range(0) == 0 ? Theme::village() : Theme::arctic();
    state.SetLabel(theme.id());
    for (auto _ : state) {
        WorldMap map(theme);
        benchmark::DoNotOptimize(map.tiles.data());
    }
}
BENCHMARK(buildBuiltIn)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// A plan as a planner writes it: a straight coast, a town on a street, a river that stops, a
// plateau with a road up, a bridge custom.
LayoutPlan plannerPlan()
{
    LayoutPlan plan;
    plan.grid = { "........................", "...######.......rr......", "...######.......rr......", "...###=##........rr.....",
        "...###=##.........r.....", "......=.................", "....BB=========BB.......", "....BB....+....BB.......",
        "..........+.....*.......", "..........=.............", "....TT....=.............", "...TTTT...=.............",
        "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~" };
    plan.biome = "town";
    plan.customs = { { "old bridge", "a stone bridge", 14, 3, "medium", std::nullopt } };
    return plan;
}

void repairPlan(benchmark::State& state)
{
    LayoutPlan plan = plannerPlan();
    for (auto _ : state) {
        LayoutPlan repaired = PlanRepair::repaired(plan);
        benchmark::DoNotOptimize(repaired.grid.data());
    }
}
BENCHMARK(repairPlan)->Unit(benchmark::kMicrosecond);

// The map of a plan-built world, as the scene asks for it.
void expandPlan(benchmark::State& state)
{
    WorldSpec spec = generatedTheme(std::nullopt).spec;
    spec.plan = PlanRepair::repaired(plannerPlan());
    Theme theme { spec };
    for (auto _ : state) {
        WorldMap map(theme);
        benchmark::DoNotOptimize(map.tiles.data());
    }
}
BENCHMARK(expandPlan)->Unit(benchmark::kMicrosecond);

}
