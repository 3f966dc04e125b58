#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Village/VillageItems.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

// The village item list once its sprites are cached: what every scene after the first pays.
void villageItemList(benchmark::State& state)
{
    WorldMap map(Theme::village());
    VillageItems::items(map);
    for (auto _ : state) {
        auto items = VillageItems::items(map);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(villageItemList)->Unit(benchmark::kMillisecond);

}
