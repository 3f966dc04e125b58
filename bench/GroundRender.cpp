#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/Skeletons.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

// A generated 46 x 32 world at 16 pixels a tile with a sea along one side, as a world build paints
// it once per scene: every pass runs, the liquids included.
Theme generatedTheme(std::optional<std::string> skeleton, bool snow, std::optional<std::string> liquid = std::nullopt)
{
    WorldSpec spec;
    spec.id = "bench";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 12345;
    spec.terraces = 3;
    spec.terraceDepth = 9;
    spec.paving = 0.6;
    spec.iceSheets = 3;
    spec.sea = WorldSpec::SeaSide::west;
    spec.snow = snow;
    spec.skeleton = std::move(skeleton);
    spec.liquid = std::move(liquid);
    if (spec.skeleton)
        spec.walls = WorldSpec::Walls::cliff;
    return Theme { spec };
}

void paint(benchmark::State& state, const Theme& theme)
{
    GroundRenderer renderer { WorldMap(theme), PaintContext::of(theme.spec) };
    state.SetLabel(std::to_string(renderer.map.cols) + "x" + std::to_string(renderer.map.rows) + " tiles of "
        + std::to_string(renderer.map.tile) + " px");
    for (auto _ : state) {
        auto ground = renderer.render();
        benchmark::DoNotOptimize(ground->get()->px.data());
    }
}

void procedural(benchmark::State& state) { paint(state, generatedTheme(std::nullopt, state.range(0) != 0)); }
BENCHMARK(procedural)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same world with each liquid kind: ponds and swamps add lily pads and reeds, lava its glow.
void liquids(benchmark::State& state)
{
    auto kind = Liquids::Kind(state.range(0));
    paint(state, generatedTheme(std::nullopt, false, std::string(rawValue(kind))));
}
BENCHMARK(liquids)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void templateWithCliffs(benchmark::State& state) { paint(state, generatedTheme("mountainPass", false)); }
BENCHMARK(templateWithCliffs)->Unit(benchmark::kMillisecond);

void arctic(benchmark::State& state) { paint(state, Theme::arctic()); }
BENCHMARK(arctic)->Unit(benchmark::kMillisecond);

}
