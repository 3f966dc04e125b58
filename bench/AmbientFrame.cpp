// What ambient life adds to a frame of the top-down wallpaper on a 1440 x 900 point screen at
// backing 2, drawn into a buffer that keeps the last frame as the program's window does (only
// what changed is drawn again): the same world stepped and drawn with the program's plug-ins and
// with the village's alone, side by side, so the difference is ambient life's update and draw.
// The village by day and by night (fireflies), a desert (dust, shimmer, tumbleweed, hawk) and the
// snowy arctic world (hares, snow gusts), at the default density.
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/HalfWorld/Village/Village.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "core/World/SkyClock.h"
#include "platform/stage/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace dioravel;

namespace {

const ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 2 };

Theme desert()
{
    WorldSpec spec;
    spec.id = "bench-desert";
    spec.name = "Dunes";
    spec.prompt = "a sahara oasis town";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 777;
    spec.terraces = 1;
    spec.paving = 0.3;
    return Theme { spec };
}

void frames(benchmark::State& state, const Theme& theme, double hour, bool ambient)
{
    ::setenv("HAVRELLE_AMBIENCE_DENSITY", "0.6", 1);
    HalfWorlds::install();
    HalfWorldSettings settings;
    settings.plugins = ambient ? HalfWorlds::plugins() : ScenePlugins::List { Village::plugin() };
    settings.clock = std::make_shared<FixedSkyClock>(hour);
    auto scene = HalfWorldWallpaper::make(screen, { screen.frame.width, screen.frame.height }, AvatarSource::placeholder(), theme, std::move(settings));
    scene->didMove();
    int width = int(screen.frame.width * screen.backing);
    int height = int(screen.frame.height * screen.backing);
    std::vector<std::uint8_t> device(std::size_t(width) * std::size_t(height) * 4);
    DeviceBuffer target { device.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true };
    Renderer renderer;
    int zoom = int(scene->sceneCamera().pointsPerPixel * screen.backing);
    std::uint64_t frame = 0;
    // Ten seconds in, so that flocks, smoke and the first gusts are under way.
    for (; frame < 300; ++frame) {
        scene->step(1 + double(frame) / 30);
        (void)renderer.render(*scene, target, zoom);
    }
    for (auto _ : state) {
        scene->step(1 + double(++frame) / 30);
        if (!renderer.render(*scene, target, zoom).ok())
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(device.data());
    }
}

void villageDayWithout(benchmark::State& state) { frames(state, Theme::village(), 12, false); }
void villageDayWith(benchmark::State& state) { frames(state, Theme::village(), 12, true); }
void villageNightWithout(benchmark::State& state) { frames(state, Theme::village(), 23, false); }
void villageNightWith(benchmark::State& state) { frames(state, Theme::village(), 23, true); }
void desertWithout(benchmark::State& state) { frames(state, desert(), 12, false); }
void desertWith(benchmark::State& state) { frames(state, desert(), 12, true); }
void arcticWithout(benchmark::State& state) { frames(state, Theme::arctic(), 12, false); }
void arcticWith(benchmark::State& state) { frames(state, Theme::arctic(), 12, true); }

}

BENCHMARK(villageDayWithout)->Unit(benchmark::kMicrosecond);
BENCHMARK(villageDayWith)->Unit(benchmark::kMicrosecond);
BENCHMARK(villageNightWithout)->Unit(benchmark::kMicrosecond);
BENCHMARK(villageNightWith)->Unit(benchmark::kMicrosecond);
// CPU time of every thread: the post effect shades on the worker pool.
BENCHMARK(desertWithout)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(desertWith)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(arcticWithout)->Unit(benchmark::kMicrosecond);
BENCHMARK(arcticWith)->Unit(benchmark::kMicrosecond);
