/*
 * Times the drawing of 26 consecutive prop kinds, one at a time and as a full set, with and
 * without snow. Both benchmarks go through drawOnce, which builds a fresh drawing context for a
 * kind, seed and paint and hands it to the village recipes. The seed rises between iterations, so
 * the timings cover many variants of a prop.
 */
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/Primitives/Canvas.h"

#include <benchmark/benchmark.h>

namespace dioravel::PropLibrary {
namespace {

constexpr int firstKind = 35;
constexpr int kindCount = 26;

PropArt drawOnce(Kind kind, std::int64_t seed, const PaintContext& paint)
{
    Draw draw = context(kind, seed, paint);
    return drawVillageKind(draw, kind);
}

// One village kind at a time, plain and under snow.
void villageKind(benchmark::State& state)
{
    auto kind = Kind(firstKind + state.range(0));
    state.SetLabel(std::string(rawValue(kind)));
    const PaintContext drawing { Palette::village, state.range(1) != 0 };
    std::int64_t seed = 0;
    for (auto _ : state) {
        PropArt art = drawOnce(kind, seed++, drawing);
        benchmark::DoNotOptimize(art.canvas->px.data());
    }
}
// The dense range includes both ends, so kinds 0 to 25 with snow off and on give 52 runs.
BENCHMARK(villageKind)->ArgsProduct({ benchmark::CreateDenseRange(0, kindCount - 1, 1), { 0, 1 } })->ArgNames({ "kind", "snow" })->Unit(benchmark::kMicrosecond);

// All 26 kinds in catalog order, as a village's dressing draws them.
void allVillageKinds(benchmark::State& state)
{
    const PaintContext drawing { Palette::village, state.range(0) != 0 };
    std::int64_t seed = 0;
    for (auto _ : state) {
        for (int k = 0; k < kindCount; ++k) {
            PropArt art = drawOnce(Kind(firstKind + k), seed, drawing);
            benchmark::DoNotOptimize(art.canvas->px.data());
        }
        // The 26 props of a pass share one seed; the next pass takes another.
        ++seed;
    }
}
BENCHMARK(allVillageKinds)->Arg(0)->Arg(1)->ArgName("snow")->Unit(benchmark::kMicrosecond);

}
}
