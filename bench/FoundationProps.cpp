/*
 * Times the building of props from a paint context, as a set of twelve in flat and snow settings,
 * then the tree and the pine alone. Seeds start at 0 in each run and rise by one per pass, so the
 * seeded props vary while runs stay comparable.
 */
#include "core/HalfWorld/Foundation/Props.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

void drawAll(benchmark::State& state, bool snow)
{
    // Palette and snow flag switch together, so the snow run differs from the flat one in both.
    const PaintContext drawing { snow ? Palette::arctic : Palette::village, snow };
    std::int64_t seed = 0;
    for (auto _ : state) {
        ++seed;
        benchmark::DoNotOptimize(Props::rock(true, drawing));
        benchmark::DoNotOptimize(Props::rock(false, drawing));
        benchmark::DoNotOptimize(Props::pillar(drawing));
        benchmark::DoNotOptimize(Props::runeStone(drawing));
        benchmark::DoNotOptimize(Props::barrel(drawing));
        benchmark::DoNotOptimize(Props::crate(drawing));
        benchmark::DoNotOptimize(Props::signpost(drawing));
        benchmark::DoNotOptimize(Props::banner(drawing));
        // These four take the pass's seed; the props above depend on the context alone, apart from
        // the rock's flag.
        benchmark::DoNotOptimize(Props::berryBush(seed, drawing));
        benchmark::DoNotOptimize(Props::bush(seed, drawing));
        benchmark::DoNotOptimize(Props::tree(seed, 1, drawing));
        benchmark::DoNotOptimize(Props::pine(seed, 1, drawing));
    }
}

void allFlatProps(benchmark::State& state) { drawAll(state, false); }
BENCHMARK(allFlatProps);

void allFlatPropsInSnow(benchmark::State& state) { drawAll(state, true); }
BENCHMARK(allFlatPropsInSnow);

void broadleafTree(benchmark::State& state)
{
    std::int64_t seed = 0;
    // The seed rises before use, so the first tree has seed 1, as in the full set.
    for (auto _ : state)
        benchmark::DoNotOptimize(Props::tree(++seed, 1, PaintContext {}));
}
BENCHMARK(broadleafTree);

void pine(benchmark::State& state)
{
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Props::pine(++seed, 1, PaintContext {}));
}
BENCHMARK(pine);

}
