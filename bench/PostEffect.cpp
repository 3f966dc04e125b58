#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cstring>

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
