#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Foundation/Theme.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

void drawAll(benchmark::State& state, bool snow)
{
    ThemeSwitch drawing(snow ? Palette::arctic : Palette::village, snow);
    std::int64_t seed = 0;
    for (auto _ : state) {
        ++seed;
        benchmark::DoNotOptimize(Props::rock(true));
        benchmark::DoNotOptimize(Props::rock(false));
        benchmark::DoNotOptimize(Props::pillar());
        benchmark::DoNotOptimize(Props::runeStone());
        benchmark::DoNotOptimize(Props::barrel());
        benchmark::DoNotOptimize(Props::crate());
        benchmark::DoNotOptimize(Props::signpost());
        benchmark::DoNotOptimize(Props::banner());
        benchmark::DoNotOptimize(Props::berryBush(seed));
        benchmark::DoNotOptimize(Props::bush(seed));
        benchmark::DoNotOptimize(Props::tree(seed, 1));
        benchmark::DoNotOptimize(Props::pine(seed, 1));
    }
}

void allFlatProps(benchmark::State& state) { drawAll(state, false); }
BENCHMARK(allFlatProps);

void allFlatPropsInSnow(benchmark::State& state) { drawAll(state, true); }
BENCHMARK(allFlatPropsInSnow);

void broadleafTree(benchmark::State& state)
{
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Props::tree(++seed, 1));
}
BENCHMARK(broadleafTree);

void pine(benchmark::State& state)
{
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Props::pine(++seed, 1));
}
BENCHMARK(pine);

}
