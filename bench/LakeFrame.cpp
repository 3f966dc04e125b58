// One frame of the lake wallpaper on a 1440 x 900 screen at backing 1: the painted plate with its
// swaying groves, the fisher, rod and idle line, fish, glints, bubbles, leaves, the sky and the
// wildlife at full density, drawn from a fixed seed so that runs to compare show the same frames,
// by day and at dusk, stepped and drawn into a device buffer that keeps the last frame, as a
// window's shared image does. Then the same frame while the fishing line is out: the fishing layer
// with a line of 25 nodes swinging over the Desktop, drawn over the boxes the frame shows. And a
// plain copy of the device buffer as the unit to read them in.
#include "bench/KeptScreen.h"
#include "bench/SeededRandom.h"
#include "core/Lake/FishingOverlays.h"
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeScene.h"
#include "core/Lake/Rope.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace dioravel;

namespace {

const Screen screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 1, "bench" };

LakeArt& pictures()
{
    static LakeArt art({ std::filesystem::path(DIORAVEL_SOURCE_DIR) / "Lake" });
    return art;
}

struct Wallpaper {
    explicit Wallpaper(double night)
    {
        LakeSceneSettings settings;
        settings.art = &pictures();
        settings.clock = std::make_shared<FixedSkyClock>(18.5);
        settings.random = &draws;
        settings.ambience.density = [] { return 1.0; };
        settings.ambience.night = [night] { return night; };
        scene = std::make_shared<LakeScene>(Size { KeptScreen::width, KeptScreen::height }, std::move(settings));
        scene->hostScreenFrame = screen.frame;
    }

    void nextFrame() { kept.nextFrame(*scene); }

    SeededRandom draws;
    std::shared_ptr<LakeScene> scene;
    KeptScreen kept;
};

// The argument is the night in percent: by day, and at dusk with the lantern and fireflies lit.
void lakeFrame(benchmark::State& state)
{
    Wallpaper wallpaper(double(state.range(0)) / 100);
    wallpaper.kept.measure(state, *wallpaper.scene, 60);
}

void lakeFrameWithLineOut(benchmark::State& state)
{
    Wallpaper wallpaper(0);
    wallpaper.scene->lineOut = true;
    double now = 0;
    FishingOverlays layers({ screen }, { [&now] { return now; }, {}, nullptr });
    layers.grid = { LakeScene::artUnit * wallpaper.scene->fit(), wallpaper.scene->gridOrigin() };
    layers.show();
    FishingOverlay& layer = *layers.overlays().front();
    Point tip = wallpaper.scene->rodPoints(wallpaper.scene->pose).back();
    Rope rope = Rope::straight(tip, { 1200, 500 }, 25, 900, 0.35);
    for (int i = 0; i < 60; ++i)
        wallpaper.nextFrame();
    std::vector<PixelBox> boxes;
    for (auto _ : state) {
        wallpaper.nextFrame();
        now = double(wallpaper.kept.frames) / 30;
        Point end { 1200 + 80 * std::sin(now), 500 + 40 * std::cos(now * 1.3) };
        for (int i = 0; i < 4; ++i)
            rope.step(1.0 / 120, tip, end);
        layers.drawLine(rope.nodes, true);
        boxes.assign(wallpaper.kept.renderer.lastDamage().begin(), wallpaper.kept.renderer.lastDamage().end());
        layer.takeDamage(boxes);
        layer.draw(wallpaper.kept.target, boxes);
        benchmark::DoNotOptimize(wallpaper.kept.device.data());
    }
}

// The unit: one plain copy of the 1440 x 900 device buffer.
void copyDeviceBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> from(std::size_t(1440) * 900 * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
}

}

BENCHMARK(lakeFrame)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(lakeFrameWithLineOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyDeviceBuffer)->Unit(benchmark::kMicrosecond);
