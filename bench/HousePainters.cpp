#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace dioravel;

namespace {

// Painting runs once per building while a world is built; the night world lights windows and
// lanterns, the most work a painter does.
Theme nightWorld(bool snow)
{
    Theme theme;
    theme.spec.id = "bench";
    theme.spec.name = "Bench";
    theme.spec.prompt = "a town at night";
    theme.spec.snow = snow;
    return theme;
}

void paintAll(benchmark::State& state, const std::function<PropArt(std::int64_t)>& paint)
{
    ThemeSwitch world(nightWorld(state.range(0) != 0));
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(paint(++seed));
}

void europeanCottage(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::european(s, false, WorldPaintContext::ofThisThread()); });
}
void europeanTownhouse(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::european(s, true, WorldPaintContext::ofThisThread()); });
}
void desertHouse(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::desert(s, false, WorldPaintContext::ofThisThread()); });
}
void asianHouse(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::asian(s, false, WorldPaintContext::ofThisThread()); });
}
void cityHouse(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::city(s, false, WorldPaintContext::ofThisThread()); });
}
void cityTower(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::city(s, true, WorldPaintContext::ofThisThread()); });
}
void marketStall(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::stall(s, WorldPaintContext::ofThisThread()); });
}
void pagoda(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::pagoda(s, WorldPaintContext::ofThisThread()); });
}
void templeHall(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Houses::hall(s, WorldPaintContext::ofThisThread()); });
}
void villageCottage(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s) { return Buildings::cottage(s, Buildings::Wall::stone, false, true, RGBA { 240, 169, 201, 255 }, Pal::context()); });
}

}

// Argument: 0 without snow, 1 with.
BENCHMARK(europeanCottage)->Arg(0)->Arg(1);
BENCHMARK(europeanTownhouse)->Arg(0)->Arg(1);
BENCHMARK(desertHouse)->Arg(0);
BENCHMARK(asianHouse)->Arg(0)->Arg(1);
BENCHMARK(cityHouse)->Arg(0);
BENCHMARK(cityTower)->Arg(0);
BENCHMARK(marketStall)->Arg(0)->Arg(1);
BENCHMARK(pagoda)->Arg(0)->Arg(1);
BENCHMARK(templeHall)->Arg(0)->Arg(1);
BENCHMARK(villageCottage)->Arg(0);
