// The village's item list, and the built-in village as the wallpaper shows it on a 1440 x 900
// and a 2880 x 1800 screen at backing 1 (art scaled up 1 and 2 times), frame after frame at 30 a
// second: into a buffer that keeps the last frame, as the window's shared image does (only what
// changed is drawn again), and drawn whole beside it. A plain copy of a device buffer of the
// same size is the unit.
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/World/AvatarSet.h"
#include "platform/stage/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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

void villageFrame(benchmark::State& state, int width, int height, bool keptBuffer)
{
    static const bool installed = (HalfWorlds::install(), true);
    (void)installed;
    ScreenGeometry screen { { 0, 0, double(width), double(height) }, { 0, 0, double(width), double(height) }, 1 };
    HalfWorldSettings settings;
    settings.plugins = HalfWorlds::plugins();
    auto scene = HalfWorldWallpaper::make(screen, { double(width), double(height) }, AvatarSet {}, Theme::village(), std::move(settings));
    scene->didMove();
    int zoom = int(scene->sceneCamera().pointsPerPixel * screen.backing);
    std::vector<std::uint8_t> device(std::size_t(width) * std::size_t(height) * 4);
    DeviceBuffer target { device.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, keptBuffer };
    Renderer renderer;
    // Past the first frames, which draw everything and sample the light shafts.
    std::uint64_t frame = 0;
    for (; frame < 30; ++frame) {
        scene->step(1 + double(frame) / 30);
        if (!renderer.render(*scene, target, zoom).ok())
            state.SkipWithError("render failed");
    }
    double written = 0;
    for (auto _ : state) {
        scene->step(1 + double(++frame) / 30);
        if (!renderer.render(*scene, target, zoom).ok())
            state.SkipWithError("render failed");
        for (const PixelBox& box : renderer.lastDamage())
            written += double(box.area());
        benchmark::DoNotOptimize(device.data());
    }
    // The share of the device pixels a frame writes.
    state.counters["written"] = benchmark::Counter(written / (double(width) * height), benchmark::Counter::kAvgIterations);
}

void copyDeviceBuffer(benchmark::State& state, int width, int height)
{
    std::vector<std::uint8_t> device(std::size_t(width) * std::size_t(height) * 4, 1);
    std::vector<std::uint8_t> copy(device.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), device.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

}

BENCHMARK_CAPTURE(copyDeviceBuffer, 1440x900, 1440, 900)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(villageFrame, kept_1440x900, 1440, 900, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(villageFrame, whole_1440x900, 1440, 900, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyDeviceBuffer, 2880x1800, 2880, 1800)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(villageFrame, kept_2880x1800, 2880, 1800, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(villageFrame, whole_2880x1800, 2880, 1800, false)->Unit(benchmark::kMillisecond);
