// The top-down wallpaper on a 1440 x 900 point screen at backing 2: building the default world's
// scene (map, ground, props, walk grid) and one frame of it, stepped, composited at art
// resolution and scaled up into a 2880 x 1800 device buffer. The village comes with its own
// ground, props and decorations, as the program registers them. The arctic world, with its
// props, and generated worlds, with the post effect, beside it.
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Village/Village.h"
#include "core/SideView/AvatarSource.h"
#include "platform/stage/Renderer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace dioravel;

namespace {

const ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 2 };

std::shared_ptr<HalfWorldScene> build(const Theme& theme)
{
    static const bool installed = (Village::install(), true);
    (void)installed;
    auto scene = HalfWorldWallpaper::make(screen, { screen.frame.width, screen.frame.height },
        AvatarSource::placeholder(), theme, {});
    scene->didMove();
    return scene;
}

void buildScene(benchmark::State& state, const Theme& theme)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(build(theme));
}

void frame(benchmark::State& state, const Theme& theme)
{
    auto scene = build(theme);
    int width = int(screen.frame.width * screen.backing);
    int height = int(screen.frame.height * screen.backing);
    std::vector<std::uint8_t> device(std::size_t(width) * std::size_t(height) * 4);
    DeviceBuffer target { device.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, false };
    Renderer renderer;
    int zoom = int(scene->pointsPerPixel * screen.backing);
    std::uint64_t frames = 0;
    for (auto _ : state) {
        scene->step(1 + double(++frames) / 30);
        if (!renderer.render(*scene, target, zoom).ok())
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(device.data());
    }
}

// A generated 46 x 32 world, which is shown through the post effect.
Theme generated(bool snow, const char* liquid)
{
    WorldSpec spec;
    spec.id = "bench";
    spec.name = "Bench";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 12345;
    spec.terraces = 2;
    spec.terraceDepth = 8;
    spec.paving = 0.5;
    spec.sea = WorldSpec::SeaSide::west;
    spec.snow = snow;
    if (liquid)
        spec.liquid = liquid;
    return Theme { spec };
}

void buildVillage(benchmark::State& state) { buildScene(state, Theme::village()); }
void buildArctic(benchmark::State& state) { buildScene(state, Theme::arctic()); }
void villageFrame(benchmark::State& state) { frame(state, Theme::village()); }
void arcticFrame(benchmark::State& state) { frame(state, Theme::arctic()); }
void generatedFrame(benchmark::State& state) { frame(state, generated(false, nullptr)); }
void lavaFrame(benchmark::State& state) { frame(state, generated(false, "lava")); }

}

BENCHMARK(buildVillage)->Unit(benchmark::kMillisecond);
BENCHMARK(buildArctic)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(arcticFrame)->Unit(benchmark::kMillisecond);
// CPU time of every thread: the post effect shades on the worker pool.
BENCHMARK(generatedFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lavaFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
