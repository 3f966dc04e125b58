// The campus map wallpaper on a 1440 x 900 screen at backing 1, on the campus painted into the
// build tree: loading it (the map's buildings and picture, and the campus read and analysed for
// its life), and one frame of the scene (the swaying picture under the sky's tint and cloud
// shadows, drifting, with walkers, birds, leaves, flags, the fountain and, at night, the lights)
// stepped and drawn into a device buffer that keeps the last frame, as a window's shared image does.
#include "bench/KeptScreen.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/KestrowMapScene.h"
#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace dioravel;

namespace {

const std::filesystem::path campus = std::filesystem::path(DIORAVEL_BINARY_DIR) / "worlds/kestrow-campus";

// What the scene waits for: the buildings and the picture.
void campusMapLoad(benchmark::State& state)
{
    for (auto _ : state) {
        KestrowMap map = KestrowMap::load(campus);
        if (!map.picture())
            std::abort();
        benchmark::DoNotOptimize(map.picture()->pixels.data());
    }
}

// What the life waits for, on a worker: the layers read and analysed.
void campusLifeLoad(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = KestrowAmbienceLoader::readFolder(campus);
        if (!data)
            std::abort();
        benchmark::DoNotOptimize(data->pathCells.data());
    }
}

struct Wallpaper {
    explicit Wallpaper(double night)
    {
        KestrowMapSceneSettings settings;
        settings.map = &map;
        settings.clock = std::make_shared<FixedSkyClock>(night > 0 ? 22 : 13);
        settings.pool = &pool;
        settings.loader = &loader;
        settings.life.density = [] { return 1.0; };
        settings.life.night = [night] { return night; };
        settings.life.hour = [night] { return night > 0 ? 22.0 : 13.0; };
        settings.life.month = [] { return 10; };
        scene = std::make_shared<KestrowMapScene>(Size { KeptScreen::width, KeptScreen::height }, std::move(settings));
        scene->didMove();
        queue.drain();
    }

    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    KestrowMap map = KestrowMap::load(campus);
    KestrowAmbienceLoader loader { pool, [] { return std::optional(campus); } };
    std::shared_ptr<KestrowMapScene> scene;
};

// The argument is the night in percent: by day, and at night with lamps and windows lit.
void campusFrame(benchmark::State& state)
{
    Wallpaper wallpaper(double(state.range(0)) / 100);
    // Past the drift's fade-in and the first walkers.
    KeptScreen().measure(state, *wallpaper.scene, 300);
}

}

BENCHMARK(campusMapLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(campusLifeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(campusFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
