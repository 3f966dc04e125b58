#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "platform/stage/Damage.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

using namespace dioravel;

namespace {

// The art buffer of a 1440 x 900 point screen at two points per art pixel, tiled from the painted
// ground of a generated world.
Image artBuffer()
{
    WorldSpec spec;
    spec.id = "bench";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 12345;
    spec.terraces = 2;
    spec.terraceDepth = 8;
    spec.sea = WorldSpec::SeaSide::west;
    Theme theme { spec };
    Image ground = GroundRenderer { WorldMap(theme), PaintContext::of(theme.spec) }.render().value()->image();
    Image art = Image::blank(720, 450);
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
            std::copy_n(ground.pixel(x % ground.width, y % ground.height), 4, art.pixel(x, y));
    return art;
}

PostFX::ShaderInputs inputsOf(LightKind mood)
{
    PostFX::ShaderInputs in = PostFX::shaderInputs(PostFX::shaderUniforms(Light::kindLook(mood), { 720, 450 }));
    in.cam = { 120, 40 };
    return in;
}

// The art moved by a column every frame (as when the view pans), or still but for the time.
// Helpers: 0 shades on the calling thread alone. CPU time counts every thread of the process.
void fast(benchmark::State& state)
{
    static const Image art = artBuffer();
    static const Image moved = [] {
        Image shifted = art;
        for (int y = 0; y < art.height; ++y)
            std::copy_n(art.pixel(1, y), std::size_t(art.width - 1) * 4, shifted.pixel(0, y));
        return shifted;
    }();
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, unsigned(state.range(1)), "bench");
    PostFX::Shader shader;
    PostFX::ShaderInputs in = inputsOf(LightKind(state.range(0)));
    const bool moving = state.range(2) != 0;
    Image target;
    double time = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        shader.shade(in, PostFX::TermTimes::all(time), moving && ++frames % 2 ? moved : art, target, pool);
        time += 1.0 / 30;
        benchmark::DoNotOptimize(target.pixels.data());
    }
}
BENCHMARK(fast)
    ->ArgNames({ "mood", "helpers", "moving" })
    ->Args({ int(LightKind::day), 0, 0 })
    ->Args({ int(LightKind::day), 7, 0 })
    ->Args({ int(LightKind::night), 7, 0 })
    ->Args({ int(LightKind::dawn), 7, 0 })
    ->Args({ int(LightKind::day), 0, 1 })
    ->Args({ int(LightKind::day), 7, 1 })
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A made world as the running program shades it, frame after frame: pools of bright liquid
// shimmer (half their pixels change each frame, among four phases), the scene names the
// pools as the changed source and the pools grown by the effect's reach as the regions, the target
// keeps the last output and the changed pixels are marked; the slow terms step as the installed
// effect steps them.
void madeWorld(benchmark::State& state)
{
    static const Image art = artBuffer();
    static const std::vector<PixelBox> pools = [] {
        std::vector<PixelBox> boxes;
        for (int i = 0; i < 16; ++i) {
            int left = (i * 173) % 640, top = (i * 97) % 400;
            boxes.push_back({ left, top, left + 40 + i % 3 * 16, top + 24 + i % 4 * 6 });
        }
        return boxes;
    }();
    static const std::array<Image, 4> phases = [] {
        std::array<Image, 4> images;
        for (int phase = 0; phase < 4; ++phase) {
            images[std::size_t(phase)] = art;
            for (const PixelBox& pool : pools)
                for (int y = pool.top; y < pool.bottom; ++y)
                    for (int x = pool.left; x < pool.right; ++x) {
                        const bool lit = (x * 7 + y * 13 + phase) % 4 == 0;
                        const std::uint8_t colour[4] = { std::uint8_t(lit ? 250 : 214), std::uint8_t(lit ? 176 : 96), 40, 255 };
                        std::copy_n(colour, 4, images[std::size_t(phase)].pixel(x, y));
                    }
        }
        return images;
    }();
    const int reach = PostFX::effect(Light::kindLook(LightKind::day), { 720, 450 })->reach;
    std::vector<PixelBox> regions;
    for (PixelBox pool : pools)
        regions.push_back({ pool.left - reach, pool.top - reach, pool.right + reach, pool.bottom + reach });
    const PixelBox whole { 0, 0, art.width, art.height };
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 7, "bench");
    PostFX::Shader shader;
    const PostFX::ShaderInputs in = inputsOf(LightKind::day);
    const PostFX::TimeSteps steps = PostFX::timeSteps(in);
    Image target;
    Damage changes;
    changes.reset(art.width, art.height);
    double time = 1;
    shader.shade(in, steps.at(time), phases[0], target, pool);
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const double then = time;
        time += 1.0 / 30;
        const bool stepped = steps.at(then) != steps.at(time);
        const Image& source = phases[++frames % phases.size()];
        shader.shade(in, steps.at(time), source, target, pool, stepped ? std::span { &whole, 1 } : std::span<const PixelBox> { regions },
            true, &changes, std::span<const PixelBox> { pools });
        benchmark::DoNotOptimize(changes.boxes().data());
        changes.reset(art.width, art.height);
    }
}
BENCHMARK(madeWorld)->Iterations(300)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The unit: a plain copy of the shaded art buffer.
void copyArt(benchmark::State& state)
{
    static const Image art = artBuffer();
    Image copy = art;
    for (auto _ : state) {
        std::memcpy(copy.pixels.data(), art.pixels.data(), art.pixels.size());
        benchmark::DoNotOptimize(copy.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(copyArt)->Unit(benchmark::kMillisecond);

void plain(benchmark::State& state)
{
    static const Image art = artBuffer();
    PostFX::ShaderInputs in = inputsOf(LightKind::day);
    Image target;
    for (auto _ : state) {
        PostFX::shadePlain(in, {}, art, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
}
BENCHMARK(plain)->Unit(benchmark::kMillisecond);

}
