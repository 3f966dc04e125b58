// A sentence to a world on the machine, as a build starts it: the keyword idea's spec and the
// keyword sketch of its plan.
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "core/HalfWorld/Planning/WorldPrompt.h"
#include "platform/runloop/RandomSource.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace dioravel;

namespace {

void ideaAndSketch(benchmark::State& state)
{
    const char* sentences[] = { "a cozy harbour town at dusk with a lighthouse", "a snowy village with a frozen lake",
        "a neon city by the sea", "an ancient castle in the woods with a dragon" };
    const char* sentence = sentences[state.range(0)];
    std::unique_ptr<RandomSource> random = RandomSource::makeSystem();
    for (auto _ : state) {
        WorldPrompt::Made made = WorldPrompt::spec(sentence, *random);
        LayoutPlan plan = KeywordSketch::plan(sentence, WorldBuild::stableSeed(sentence));
        benchmark::DoNotOptimize(made.spec.seed);
        benchmark::DoNotOptimize(plan.grid.data());
    }
}

}

BENCHMARK(ideaAndSketch)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
