// One frame of the side-view wallpaper: the drawn placeholder world and avatar with foliage sway,
// sway pieces, clouds, sky bodies and the ambience at full density, on a 1440 x 900 point screen
// at backing 2: stepped, composited at art resolution (720 x 450) and scaled up 4 times into a
// 2880 x 1800 device buffer that keeps the last frame, as a window's shared image does, so only
// what changed is drawn. Then the same with each mood's weather, a full redraw for comparison,
// and a plain copy of the device buffer as the unit to read the others in.
#include "core/SideView/AvatarSource.h"
#include "core/SideView/Scene/WorldScene.h"
#include "core/SideView/WorldSource.h"
#include "platform/stage/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace dioravel;

namespace {

const ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 2 };

// A scene on the screen with the device buffer its window would present.
struct Wallpaper {
    Wallpaper(Mood mood, double hour, bool keptBuffer)
    {
        WorldSceneSettings settings;
        settings.mood = mood;
        settings.clock = std::make_shared<FixedSkyClock>(hour);
        settings.ambienceDensity = [] { return 1.0; };
        scene = WorldScene::make(screen, { screen.frame.width, screen.frame.height }, WorldSource::placeholders(),
            AvatarSource::placeholder(), settings);
        int width = int(screen.frame.width * screen.backing);
        int height = int(screen.frame.height * screen.backing);
        device.resize(std::size_t(width) * std::size_t(height) * 4);
        target = { device.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, keptBuffer };
    }

    bool nextFrame()
    {
        scene->step(++frames / 30.0);
        return renderer.render(*scene, target, scene->zoom()).ok();
    }

    std::shared_ptr<WorldScene> scene;
    std::vector<std::uint8_t> device;
    DeviceBuffer target;
    Renderer renderer;
    std::uint64_t frames = 0;
};

void frame(benchmark::State& state, Mood mood, bool keptBuffer)
{
    Wallpaper wallpaper(mood, double(state.range(0)), keptBuffer);
    double written = 0;
    double boxes = 0;
    for (auto _ : state) {
        if (!wallpaper.nextFrame())
            state.SkipWithError("render failed");
        for (const PixelBox& box : wallpaper.renderer.lastDamage())
            written += double(box.area());
        boxes += double(wallpaper.renderer.lastDamage().size());
        benchmark::DoNotOptimize(wallpaper.device.data());
    }
    // The share of the device pixels a frame writes, and in how many boxes (a request each).
    state.counters["written"] = benchmark::Counter(written / double(wallpaper.device.size() / 4), benchmark::Counter::kAvgIterations);
    state.counters["boxes"] = benchmark::Counter(boxes, benchmark::Counter::kAvgIterations);
}

void calmFrame(benchmark::State& state) { frame(state, Mood::calm, true); }
// Every pixel drawn again, as into a buffer that does not keep the last frame.
void calmFrameFull(benchmark::State& state) { frame(state, Mood::calm, false); }
void sadFrame(benchmark::State& state) { frame(state, Mood::sad, true); }
void icyFrame(benchmark::State& state) { frame(state, Mood::icy, true); }
void happyFrame(benchmark::State& state) { frame(state, Mood::happy, true); }

// The unit: one plain copy of the 2880 x 1800 device buffer.
void copyDeviceBuffer(benchmark::State& state)
{
    Wallpaper wallpaper(Mood::calm, 12, false);
    std::vector<std::uint8_t> copy(wallpaper.device.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), wallpaper.device.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

}

// The argument is the hour of the day: noon, and 21:00 with stars and fireflies.
BENCHMARK(copyDeviceBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(calmFrame)->Arg(12)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(calmFrameFull)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(sadFrame)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(icyFrame)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(happyFrame)->Arg(21)->Unit(benchmark::kMillisecond);
