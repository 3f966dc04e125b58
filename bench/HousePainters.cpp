/*
 * Times how long one building takes to paint, for a range of styles. Each benchmark wraps its
 * painter in a lambda with the style's fixed arguments and passes it to a shared loop, which turns
 * the snow argument into a world, prepares the paint context once and then paints with a new seed
 * in each iteration. The registrations at the end decide which painters run in snow as well.
 */
#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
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
    // Only the snow flag varies between the worlds; the other fields set here are the same for
    // each benchmark, so differences in time come from the painter and the snow.
    Theme theme;
    theme.spec.id = "bench";
    theme.spec.name = "Bench";
    theme.spec.prompt = "a town at night";
    theme.spec.snow = snow;
    return theme;
}

void paintAll(benchmark::State& state, const std::function<PropArt(std::int64_t, const WorldPaintContext&)>& paint)
{
    // Built before the loop, so preparing the context isn't timed. Reading range(0) means that
    // each benchmark passed through here has to be registered with an Arg.
    const WorldPaintContext world = WorldPaintContext::of(nightWorld(state.range(0) != 0).spec);
    // Seeds run 1, 2, 3 and so on, restarting whenever the benchmark function is entered, so the
    // result is an average over varied buildings, not the cost of one.
    std::int64_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(paint(++seed, world));
}

void europeanCottage(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, false, world); });
}
void europeanTownhouse(benchmark::State& state)
{
    // Same painter as europeanCottage; only the second argument differs.
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, true, world); });
}
void desertHouse(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::desert(s, false, world); });
}
void asianHouse(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::asian(s, false, world); });
}
void cityHouse(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::city(s, false, world); });
}
void cityTower(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::city(s, true, world); });
}
void marketStall(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::stall(s, world); });
}
void pagoda(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::pagoda(s, world); });
}
void templeHall(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Houses::hall(s, world); });
}
void villageCottage(benchmark::State& state)
{
    paintAll(state, [](std::int64_t s, const WorldPaintContext& world) { return Buildings::cottage(s, Buildings::Wall::stone, false, true, RGBA { 240, 169, 201, 255 }, world); });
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
