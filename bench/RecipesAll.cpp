#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/Recipes/Birds.h"
#include "core/HalfWorld/Props/Recipes/RecipeDispatch.h"

#include <benchmark/benchmark.h>

namespace dioravel::PropLibrary {
namespace {

constexpr std::int64_t seed = 7;

bool isThisSubsystems(Kind kind)
{
    int raw = ordinal(kind);
    return raw < ordinal(Kind::barrels) || raw > ordinal(Kind::totem);
}

// Every kind the statue, animal, fantasy and nature recipes draw, once each at one seed.
void allKinds(benchmark::State& state)
{
    const PaintContext drawing { Palette::village, state.range(0) != 0 };
    for (auto _ : state) {
        for (Kind kind : allCases()) {
            if (!isThisSubsystems(kind))
                continue;
            Draw draw = context(kind, seed, drawing);
            PropArt art = makeRecipe(draw);
            benchmark::DoNotOptimize(art.canvas->px.data());
        }
    }
}
BENCHMARK(allKinds)->Arg(0)->Arg(1)->ArgName("snow")->Unit(benchmark::kMillisecond);

// One kind at a time, to see which recipes cost the most.
void oneKind(benchmark::State& state)
{
    const PaintContext drawing {};
    auto kind = allCases()[std::size_t(state.range(0))];
    state.SetLabel(std::string(rawValue(kind)));
    for (auto _ : state) {
        Draw draw = context(kind, seed, drawing);
        PropArt art = makeRecipe(draw);
        benchmark::DoNotOptimize(art.canvas->px.data());
    }
}
BENCHMARK(oneKind)->DenseRange(0, 34)->DenseRange(61, 80)->Unit(benchmark::kMicrosecond);

// Phrases outside the catalog: a generated animal, a bird statue on its plinth, a plaque.
void fallbackNouns(benchmark::State& state)
{
    const PaintContext drawing {};
    for (auto _ : state) {
        for (const char* phrase : { "an otter", "a marble eagle", "a spaceship" }) {
            Draw draw = context(phrase, seed, drawing);
            PropArt art = makeRecipe(draw);
            benchmark::DoNotOptimize(art.canvas->px.data());
        }
    }
}
BENCHMARK(fallbackNouns)->Unit(benchmark::kMicrosecond);

}
}
