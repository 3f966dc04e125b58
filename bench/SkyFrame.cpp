// What the shared sky costs the top-down wallpaper: the village at 1440 x 900 points, backing 2,
// drawn frame after frame into a buffer that keeps the last frame (as the window does), without
// the sky, under the day sky (cloud shadows), and under the night sky (cloud shadows and the
// multiply tint over the view); and the sky's own step per frame, without drawing.
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Sky/Sky.h"
#include "core/HalfWorld/Village/Village.h"
#include "core/SideView/AvatarSource.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace dioravel;

namespace {

const ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 2 };
constexpr double noon = 12;
constexpr double night = 23;

void villageFrame(benchmark::State& state, bool sky, double hour)
{
    static const bool installed = (Village::install(), true);
    (void)installed;
    HalfWorldSettings settings;
    settings.skyEnabled = sky;
    settings.clock = std::make_shared<FixedSkyClock>(hour);
    auto scene = HalfWorldWallpaper::make(screen, { screen.frame.width, screen.frame.height },
        AvatarSource::placeholder(), Theme::village(), std::move(settings));
    scene->didMove();
    int width = int(screen.frame.width * screen.backing);
    int height = int(screen.frame.height * screen.backing);
    std::vector<std::uint8_t> device(std::size_t(width) * std::size_t(height) * 4);
    DeviceBuffer target { device.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true };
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

void villageWithoutSky(benchmark::State& state) { villageFrame(state, false, noon); }
void villageDaySky(benchmark::State& state) { villageFrame(state, true, noon); }
void villageNightSky(benchmark::State& state) { villageFrame(state, true, night); }

// The top-down sky over a 2000 x 1500 world (the most shadows a view then shows).
void skyStep(benchmark::State& state)
{
    auto scene = std::make_shared<Scene>(Size { 720, 450 });
    auto camera = std::make_shared<CameraNode>();
    scene->addChild(camera);
    scene->camera = camera;
    Sky::Options options;
    options.parts = Sky::tint | Sky::worldShadows;
    options.camera = camera;
    options.world = Rect { 0, 0, 2000, 1500 };
    auto sky = Sky::attach(*camera, options, { std::make_shared<FixedSkyClock>(night), &RandomSource::shared(), nullptr });
    std::uint64_t frames = 0;
    for (auto _ : state)
        sky->frame(double(++frames) / 30);
}

}

BENCHMARK(villageWithoutSky)->Unit(benchmark::kMillisecond);
BENCHMARK(villageDaySky)->Unit(benchmark::kMillisecond);
BENCHMARK(villageNightSky)->Unit(benchmark::kMillisecond);
BENCHMARK(skyStep)->Unit(benchmark::kMicrosecond);
