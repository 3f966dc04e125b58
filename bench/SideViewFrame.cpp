// One frame of the side-view wallpaper: the drawn placeholder world and avatar with foliage sway,
// sway pieces, clouds, sky bodies and the ambience at full density, on a 1440 x 900 point screen
// at backing 2: stepped, composited at art resolution (720 x 450) and scaled up 4 times into a
// 2880 x 1800 device buffer that keeps the last frame, as a window's shared image does, so only
// what changed is drawn. Then the same with each mood's weather, a full redraw for comparison,
// and a plain copy of the device buffer as the unit to read the others in. The calm view's steady
// frames as the program draws them on a screen at backing 1, a fixed number of them for counting
// instructions.
#include "bench/FramePacing.h"
#include "bench/SeededRandom.h"
#include "core/SideView/Ambience/Ambience.h"
#include "core/SideView/AvatarSource.h"
#include "core/SideView/Scene/WorldScene.h"
#include "core/SideView/WorldSource.h"
#include "platform/stage/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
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

// The calm view as the program shows it on a 1440 x 900 screen at backing 1 (zoom 2, 720 x 450
// art pixels), at the default ambience density, in a kept buffer: 300 steady frames after 40
// that settle it, each stepped and drawn by steadyFrame alone, so that a profiler can count just
// those (callgrind --toggle-collect). Under a fixed sky and with seeded draws, so that two runs
// draw the same frames.
void drawFrame(WorldScene& scene, Renderer& renderer, const DeviceBuffer& target, double time)
{
    scene.step(time);
    if (!renderer.render(scene, target, scene.zoom()).ok())
        std::abort();
}

// The share of the screen the frame wrote.
[[gnu::noinline]] double steadyFrame(WorldScene& scene, Renderer& renderer, const DeviceBuffer& target, double time)
{
    drawFrame(scene, renderer, target, time);
    double written = 0;
    for (const PixelBox& box : renderer.lastDamage())
        written += double(box.area());
    return written / (double(target.width) * target.height);
}

// The frame the program draws of the placeholder world; paced, with a rest before each frame.
void program(benchmark::State& state, bool paced)
{
    constexpr int settling = 40;
    const ScreenGeometry shown { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 1 };
    // Kept for the process: what the scene holds of the source outlives the scene.
    static SeededRandom draws;
    draws = SeededRandom();
    WorldSceneSettings settings;
    settings.clock = std::make_shared<FixedSkyClock>(double(state.range(0)));
    settings.random = &draws;
    settings.ambienceDensity = [] { return Ambience::defaultDensity; };
    auto scene = WorldScene::make(shown, { shown.frame.width, shown.frame.height }, WorldSource::placeholders(),
        AvatarSource::placeholder(), settings);
    scene->didMove();
    std::vector<std::uint8_t> device(std::size_t(shown.frame.width) * std::size_t(shown.frame.height) * 4);
    DeviceBuffer target { device.data(), int(shown.frame.width), int(shown.frame.height), std::size_t(shown.frame.width) * 4,
        PixelOrder::bgra, true };
    Renderer renderer;
    std::uint64_t frames = 0;
    for (int i = 0; i < settling; ++i)
        drawFrame(*scene, renderer, target, 1 + double(++frames) / 30);
    double written = 0;
    for (auto _ : state) {
        if (paced)
            restUntimed(state);
        written += steadyFrame(*scene, renderer, target, 1 + double(++frames) / 30);
    }
    state.counters["written"] = benchmark::Counter(written, benchmark::Counter::kAvgIterations);
}

void programFrame(benchmark::State& state) { program(state, false); }
void programFramePaced(benchmark::State& state) { program(state, true); }

}

// The argument is the hour of the day: noon, and 21:00 with stars and fireflies.
BENCHMARK(copyDeviceBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(calmFrame)->Arg(12)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(calmFrameFull)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(sadFrame)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(icyFrame)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(happyFrame)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(programFrame)->Arg(12)->Arg(21)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(programFramePaced)->Arg(12)->Arg(21)->Iterations(300)->Unit(benchmark::kMillisecond);
