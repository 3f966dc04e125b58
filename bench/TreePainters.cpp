#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Buildings/Trees.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

// A generated world paints one tree per placed leafy tree while it is built, at scales 0.75 ... 1.
void greeneryTree(benchmark::State& state)
{
    Theme theme;
    theme.spec.id = "bench";
    theme.spec.name = "Bench";
    theme.spec.layout = WorldSpec::Layout::generated;
    const WorldPaintContext world = WorldPaintContext::of(theme.spec);
    const double scale = double(state.range(0)) / 100;
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Greenery::tree(1 + seed++ % 999, scale, world));
}

// The village paints each distinct tree once and keeps the picture.
void villageBroadleaf(benchmark::State& state)
{
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Trees::broadleaf(seed++, 1.0, Trees::leaf));
}

void villagePine(benchmark::State& state)
{
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Trees::pine(seed++ % 4, 1.0));
}

void undergrowth(benchmark::State& state)
{
    std::int64_t seed = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Trees::stump(seed));
        benchmark::DoNotOptimize(Trees::log(seed));
        benchmark::DoNotOptimize(Trees::fern(seed++ % 4));
    }
}

}

// Argument: the scale in hundredths.
BENCHMARK(greeneryTree)->Arg(75)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(villageBroadleaf)->Unit(benchmark::kMicrosecond);
BENCHMARK(villagePine)->Unit(benchmark::kMicrosecond);
BENCHMARK(undergrowth)->Unit(benchmark::kMicrosecond);
