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
        benchmark::DoNotOptimize(Props::rock(true, Pal::context()));
        benchmark::DoNotOptimize(Props::rock(false, Pal::context()));
        benchmark::DoNotOptimize(Props::pillar(Pal::context()));
        benchmark::DoNotOptimize(Props::runeStone(Pal::context()));
        benchmark::DoNotOptimize(Props::barrel(Pal::context()));
        benchmark::DoNotOptimize(Props::crate(Pal::context()));
        benchmark::DoNotOptimize(Props::signpost(Pal::context()));
        benchmark::DoNotOptimize(Props::banner(Pal::context()));
        benchmark::DoNotOptimize(Props::berryBush(seed, Pal::context()));
        benchmark::DoNotOptimize(Props::bush(seed, Pal::context()));
        benchmark::DoNotOptimize(Props::tree(seed, 1, Pal::context()));
        benchmark::DoNotOptimize(Props::pine(seed, 1, Pal::context()));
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
        benchmark::DoNotOptimize(Props::tree(++seed, 1, Pal::context()));
}
BENCHMARK(broadleafTree);

void pine(benchmark::State& state)
{
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Props::pine(++seed, 1, Pal::context()));
}
BENCHMARK(pine);

}
