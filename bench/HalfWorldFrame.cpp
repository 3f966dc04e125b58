// The top-down wallpaper on a 1440 x 900 point screen at backing 2: building the default world's
// scene (map, ground, props, walk grid) and one frame of it, stepped, composited at art
// resolution and scaled up into a 2880 x 1800 device buffer. The village comes with its own
// ground, props and decorations, as the program registers them. The arctic world, with its
// props, and generated worlds, with the post effect, beside it; each drawn whole, and the village
// and arctic worlds also into a buffer that keeps the last frame as the program's window does (only
// what changed is drawn again). A plain copy of the device buffer is the unit. The village in a
// kept buffer also without the sky and under a fixed day and night sky, so the sky's cost (cloud
// shadows, and the night's multiply tint over the view) stands apart; and the sky's own step. The
// village in a kept buffer under steady rain (sad) and under a storm (angry, with its lightning
// flashes over the whole view and the thunder's bolt), as the weather shows them; and the storm
// while lightning flashes, a strike every other frame, so that each frame the flash's light
// changes over the whole view. The village's steady frames, and a generated and a lava world's,
// as the program draws them on a screen at backing 1, a fixed number of them for counting
// instructions; and the same paced at thirty frames a second, as the program draws them, which
// finds the caches cold and costs about twice as much; and, paced, what such a village frame does
// before its pixels: the scene's step and the walk that lists what it draws. And a village frame
// after a rest of 0, 1, 5 or 33 ms spent spinning rather than asleep: what a frame loses to the
// rest is then only what the rest of the machine did with the caches meanwhile.
#include "bench/FramePacing.h"
#include "bench/SeededRandom.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "core/World/Sky/Sky.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace dioravel;

namespace {

const ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 2 };

std::shared_ptr<HalfWorldScene> build(const Theme& theme, HalfWorldSettings settings = {})
{
    static const bool installed = (HalfWorlds::install(), true);
    (void)installed;
    settings.plugins = HalfWorlds::plugins();
    auto scene = HalfWorldWallpaper::make(screen, { screen.frame.width, screen.frame.height },
        AvatarSource::placeholder(), theme, std::move(settings));
    scene->didMove();
    return scene;
}

void buildScene(benchmark::State& state, const Theme& theme)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(build(theme));
}

void frame(benchmark::State& state, const Theme& theme, bool keptBuffer, HalfWorldSettings settings = {},
    std::optional<MoodReading> mood = std::nullopt, bool flashing = false)
{
    auto scene = build(theme, std::move(settings));
    if (mood)
        scene->weather->set(mood->mood, mood->intensity, true);
    int width = int(screen.frame.width * screen.backing);
    int height = int(screen.frame.height * screen.backing);
    std::vector<std::uint8_t> device(std::size_t(width) * std::size_t(height) * 4);
    DeviceBuffer target { device.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, keptBuffer };
    Renderer renderer;
    int zoom = int(scene->sceneCamera().pointsPerPixel * screen.backing);
    std::uint64_t frames = 0;
    double written = 0;
    for (auto _ : state) {
        if (flashing && frames % 2 == 0)
            scene->weather->strike();
        scene->step(1 + double(++frames) / 30);
        if (!renderer.render(*scene, target, zoom).ok())
            state.SkipWithError("render failed");
        for (const PixelBox& box : renderer.lastDamage())
            written += double(box.area());
        benchmark::DoNotOptimize(device.data());
    }
    state.counters["written"] = benchmark::Counter(written / (double(width) * height), benchmark::Counter::kAvgIterations);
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
void villageFrame(benchmark::State& state) { frame(state, Theme::village(), false); }
void arcticFrame(benchmark::State& state) { frame(state, Theme::arctic(), false); }
void generatedFrame(benchmark::State& state) { frame(state, generated(false, nullptr), false); }
void lavaFrame(benchmark::State& state) { frame(state, generated(false, "lava"), false); }
void generatedUnderDaySky(benchmark::State& state, const char* liquid)
{
    HalfWorldSettings settings;
    settings.clock = std::make_shared<FixedSkyClock>(12);
    frame(state, generated(false, liquid), true, std::move(settings));
}
void generatedFrameKept(benchmark::State& state) { generatedUnderDaySky(state, nullptr); }
void lavaFrameKept(benchmark::State& state) { generatedUnderDaySky(state, "lava"); }
void villageFrameKept(benchmark::State& state) { frame(state, Theme::village(), true); }
void arcticFrameKept(benchmark::State& state) { frame(state, Theme::arctic(), true); }

void villageUnderSky(benchmark::State& state, bool sky, double hour)
{
    HalfWorldSettings settings;
    settings.skyEnabled = sky;
    settings.clock = std::make_shared<FixedSkyClock>(hour);
    frame(state, Theme::village(), true, std::move(settings));
}
void villageFrameKeptWithoutSky(benchmark::State& state) { villageUnderSky(state, false, 12); }
void villageFrameKeptDaySky(benchmark::State& state) { villageUnderSky(state, true, 12); }
void villageFrameKeptNightSky(benchmark::State& state) { villageUnderSky(state, true, 23); }
void villageFrameKeptRain(benchmark::State& state) { frame(state, Theme::village(), true, {}, MoodReading { ChatMood::sad, 0.8 }); }
void villageFrameKeptStorm(benchmark::State& state) { frame(state, Theme::village(), true, {}, MoodReading { ChatMood::angry, 1 }); }
void villageFrameKeptFlash(benchmark::State& state)
{
    frame(state, Theme::village(), true, {}, MoodReading { ChatMood::angry, 1 }, true);
}

// The top-down sky's step alone, over a 2000 x 1500 world.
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
    std::unique_ptr<RandomSource> skyDraws = RandomSource::makeSystem();
    auto sky = Sky::attach(*camera, options, { .clock = std::make_shared<FixedSkyClock>(23), .random = skyDraws.get() });
    std::uint64_t frames = 0;
    for (auto _ : state)
        sky->frame(double(++frames) / 30);
}

// The village as the program shows it on a 1440 x 900 and a 2880 x 1800 screen at backing 1, in a
// kept buffer: 300 steady frames after 40 that settle it, each timed frame stepped and drawn by
// steadyFrame alone, so that a profiler can count just those (callgrind --toggle-collect). Under
// a noon sky and with seeded draws, so that two runs draw the same frames and their counts
// differ only by what the code does.
void drawFrame(HalfWorldScene& scene, Renderer& renderer, const DeviceBuffer& target, int zoom, double time)
{
    scene.step(time);
    if (!renderer.render(scene, target, zoom).ok())
        std::abort();
}

// The share of the screen the frame wrote.
[[gnu::noinline]] double steadyFrame(HalfWorldScene& scene, Renderer& renderer, const DeviceBuffer& target, int zoom, double time)
{
    drawFrame(scene, renderer, target, zoom, time);
    double written = 0;
    for (const PixelBox& box : renderer.lastDamage())
        written += double(box.area());
    return written / (double(target.width) * target.height);
}

// The scene a steady run draws: built as the program builds it for a screen of width x height
// at backing 1, seeded, under a fixed hour.
std::shared_ptr<HalfWorldScene> steadyScene(const Theme& theme, int hour, double width, double height)
{
    const ScreenGeometry shown { { 0, 0, width, height }, { 0, 0, width, height }, 1 };
    static const bool installed = (HalfWorlds::install(), true);
    (void)installed;
    // Kept for the process: what the scene's actions hold of the source outlives the scene.
    static SeededRandom draws;
    draws = SeededRandom();
    HalfWorldSettings settings;
    settings.clock = std::make_shared<FixedSkyClock>(hour);
    settings.random = &draws;
    settings.plugins = HalfWorlds::plugins();
    auto scene = HalfWorldWallpaper::make(shown, { width, height }, AvatarSource::placeholder(), theme, std::move(settings));
    scene->didMove();
    return scene;
}

constexpr int settling = 40;

using Clock = std::chrono::steady_clock;

double micros(Clock::duration spent)
{
    return std::chrono::duration<double, std::micro>(spent).count();
}

// The median of timings a frame, which a busy machine moves less than the mean.
double median(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A steady scene drawn into a kept buffer of its screen's size, settled by its first frames.
struct Settled {
    Settled(const Theme& theme, int hour, double width, double height)
        : scene(steadyScene(theme, hour, width, height))
        , device(std::size_t(width) * std::size_t(height) * 4)
        , target { device.data(), int(width), int(height), std::size_t(width) * 4, PixelOrder::bgra, true }
        , zoom(int(scene->sceneCamera().pointsPerPixel))
    {
        for (int i = 0; i < settling; ++i)
            drawFrame(*scene, renderer, target, zoom, nextTime());
    }
    double nextTime() { return 1 + double(++frames) / 30; }
    // The next frame, stepped and drawn; the share of the screen it wrote.
    double frame() { return steadyFrame(*scene, renderer, target, zoom, nextTime()); }

    std::shared_ptr<HalfWorldScene> scene;
    std::vector<std::uint8_t> device;
    DeviceBuffer target;
    Renderer renderer;
    int zoom;
    std::uint64_t frames = 0;
};

// Paced, the benchmark rests a thirtieth of a second between frames, untimed, as the running
// program does: what a frame costs then, with the caches it finds, is what the wallpaper costs.
void steady(benchmark::State& state, const Theme& theme, int hour, double width, double height, bool paced = false)
{
    Settled settled(theme, hour, width, height);
    double written = 0;
    for (auto _ : state) {
        if (paced)
            restUntimed(state);
        written += settled.frame();
    }
    state.counters["written"] = benchmark::Counter(written, benchmark::Counter::kAvgIterations);
}

// The part of a paced village frame that is not pixels: the scene stepped (its actions), then
// the list of what it draws walked out of its tree and put in order, as a render begins. The
// counters give each part's median microseconds a frame, which a busy machine moves less than
// the mean.
void villageWalkPaced1440(benchmark::State& state)
{
    Settled settled(Theme::village(), 12, 1440, 900);
    // As a render of the whole scene places it: scene y up to art rows down.
    const Affine toArt { 1, 0, 0, -1, 0, 900.0 / settled.zoom };
    DrawList items;
    std::vector<double> stepping, walking;
    for (auto _ : state) {
        restUntimed(state);
        auto start = Clock::now();
        settled.scene->step(settled.nextTime());
        auto stepped = Clock::now();
        collectDrawItems(*settled.scene, false, toArt, nullptr, items);
        benchmark::DoNotOptimize(items);
        walking.push_back(micros(Clock::now() - stepped));
        stepping.push_back(micros(stepped - start));
    }
    state.counters["stepUs"] = median(stepping);
    state.counters["walkUs"] = median(walking);
    state.counters["items"] = double(items.size());
}

// How much of a paced village frame is its code, and what the processor learned of it, found cold
// after the rest: each timed frame of one scene follows, without a rest and untimed, a frame of a
// twin built alike, which runs the same code over pixels, records and most textures of its own
// (the props' textures, a fifth of the bytes, are shared by both). The counters give the median
// microseconds a frame of the twin (after the rest: all cold) and of the scene (its code warm).
void villageTwinPaced1440(benchmark::State& state)
{
    struct Shown {
        explicit Shown(std::shared_ptr<HalfWorldScene> built)
            : scene(std::move(built))
        {
        }
        std::shared_ptr<HalfWorldScene> scene;
        std::vector<std::uint8_t> device = std::vector<std::uint8_t>(std::size_t(1440) * 900 * 4);
        DeviceBuffer target { device.data(), 1440, 900, std::size_t(1440) * 4, PixelOrder::bgra, true };
        Renderer renderer;
    };
    // Built one after the other, the two share the seeded draws, taking them in turn.
    Shown scene(steadyScene(Theme::village(), 12, 1440, 900));
    Shown twin(steadyScene(Theme::village(), 12, 1440, 900));
    int zoom = int(scene.scene->sceneCamera().pointsPerPixel);
    std::uint64_t frames = 0;
    for (int i = 0; i < settling; ++i) {
        double time = 1 + double(++frames) / 30;
        drawFrame(*twin.scene, twin.renderer, twin.target, zoom, time);
        drawFrame(*scene.scene, scene.renderer, scene.target, zoom, time);
    }
    std::vector<double> cold, codeWarm;
    for (auto _ : state) {
        double time = 1 + double(++frames) / 30;
        state.PauseTiming();
        restFrame();
        auto start = Clock::now();
        drawFrame(*twin.scene, twin.renderer, twin.target, zoom, time);
        cold.push_back(micros(Clock::now() - start));
        state.ResumeTiming();
        start = Clock::now();
        steadyFrame(*scene.scene, scene.renderer, scene.target, zoom, time);
        codeWarm.push_back(micros(Clock::now() - start));
    }
    state.counters["coldUs"] = median(cold);
    state.counters["codeWarmUs"] = median(codeWarm);
}

// The village's steady frames, each after the benchmark's argument in milliseconds of spinning,
// untimed: no sleep, no system call, and nothing of its own in the caches.
void villageAfterSpin1440(benchmark::State& state)
{
    Settled settled(Theme::village(), 12, 1440, 900);
    const auto rest = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (auto end = Clock::now() + rest; Clock::now() < end;) { }
        state.ResumeTiming();
        settled.frame();
    }
}

void villageSteady1440(benchmark::State& state) { steady(state, Theme::village(), 12, 1440, 900); }
void villageSteady2880(benchmark::State& state) { steady(state, Theme::village(), 12, 2880, 1800); }
// At 21:00, under the evening's multiply tint over the whole view.
void villageSteadyEvening1440(benchmark::State& state) { steady(state, Theme::village(), 21, 1440, 900); }
void villageSteadyPaced1440(benchmark::State& state) { steady(state, Theme::village(), 12, 1440, 900, true); }
void villageSteadyPaced2880(benchmark::State& state) { steady(state, Theme::village(), 12, 2880, 1800, true); }

// Generated worlds in the early afternoon, through the post effect, whose slow terms step every
// second or so: 300 frames hold about ten of each term's steps.
void generatedSteady(benchmark::State& state, const char* liquid, bool paced = false)
{
    steady(state, generated(false, liquid), 13, 1440, 900, paced);
}
void generatedSteady1440(benchmark::State& state) { generatedSteady(state, nullptr); }
void lavaSteady1440(benchmark::State& state) { generatedSteady(state, "lava"); }
void generatedSteadyPaced1440(benchmark::State& state) { generatedSteady(state, nullptr, true); }
void lavaSteadyPaced1440(benchmark::State& state) { generatedSteady(state, "lava", true); }

void copyDeviceBuffer(benchmark::State& state)
{
    std::vector<std::uint8_t> device(std::size_t(screen.frame.width * screen.backing) * std::size_t(screen.frame.height * screen.backing) * 4, 1);
    std::vector<std::uint8_t> copy(device.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), device.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

}

BENCHMARK(buildVillage)->Unit(benchmark::kMillisecond);
BENCHMARK(buildArctic)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(arcticFrame)->Unit(benchmark::kMillisecond);
// CPU time of every thread: the post effect shades on the worker pool.
BENCHMARK(generatedFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lavaFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(generatedFrameKept)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lavaFrameKept)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrameKept)->Unit(benchmark::kMillisecond);
BENCHMARK(arcticFrameKept)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrameKeptWithoutSky)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrameKeptDaySky)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrameKeptNightSky)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrameKeptRain)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrameKeptStorm)->Unit(benchmark::kMillisecond);
BENCHMARK(villageFrameKeptFlash)->Unit(benchmark::kMillisecond);
BENCHMARK(villageSteady1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(villageSteady2880)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(villageSteadyEvening1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(generatedSteady1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(lavaSteady1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(villageSteadyPaced1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(villageSteadyPaced2880)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(generatedSteadyPaced1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(lavaSteadyPaced1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(villageWalkPaced1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(villageTwinPaced1440)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(villageAfterSpin1440)->Arg(0)->Arg(1)->Arg(5)->Arg(33)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(skyStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyDeviceBuffer)->Unit(benchmark::kMillisecond);
