#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

// The whole village ground, as the first village scene of a run paints it.
void paintVillageGround(benchmark::State& state)
{
    VillageGroundRenderer renderer { WorldMap(Theme::village()) };
    for (auto _ : state) {
        Canvas ground = renderer.render();
        benchmark::DoNotOptimize(ground.px.data());
    }
}
BENCHMARK(paintVillageGround)->Unit(benchmark::kMillisecond);

// The water pass alone (banks, shadows and lily pads), the costliest of the passes.
void paintVillageWater(benchmark::State& state)
{
    VillageGroundRenderer renderer { WorldMap(Theme::village()) };
    Canvas canvas(renderer.map.cols * renderer.map.tile, renderer.map.rows * renderer.map.tile);
    for (auto _ : state) {
        renderer.water(canvas);
        benchmark::DoNotOptimize(canvas.px.data());
    }
}
BENCHMARK(paintVillageWater)->Unit(benchmark::kMillisecond);

// The grass base over every tile, the widest pass.
void paintVillageGrass(benchmark::State& state)
{
    VillageGroundRenderer renderer { WorldMap(Theme::village()) };
    Canvas canvas(renderer.map.cols * renderer.map.tile, renderer.map.rows * renderer.map.tile);
    for (auto _ : state) {
        for (int r = 0; r < renderer.map.rows; ++r) {
            for (int c = 0; c < renderer.map.cols; ++c)
                renderer.grass(canvas, c, r);
        }
        benchmark::DoNotOptimize(canvas.px.data());
    }
}
BENCHMARK(paintVillageGrass)->Unit(benchmark::kMillisecond);

// The dirt paths: a path distance and two noise lookups for every pixel near a path.
void paintVillagePaths(benchmark::State& state)
{
    VillageGroundRenderer renderer { WorldMap(Theme::village()) };
    Canvas canvas(renderer.map.cols * renderer.map.tile, renderer.map.rows * renderer.map.tile);
    for (auto _ : state) {
        renderer.paths(canvas);
        benchmark::DoNotOptimize(canvas.px.data());
    }
}
BENCHMARK(paintVillagePaths)->Unit(benchmark::kMillisecond);

}
