#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/Light/PostFXShader.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <benchmark/benchmark.h>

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
    ThemeSwitch drawing(theme);
    Image ground = GroundRenderer { WorldMap(theme) }.render().value()->image();
    Image art = Image::blank(720, 450);
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
            std::copy_n(ground.pixel(x % ground.width, y % ground.height), 4, art.pixel(x, y));
    return art;
}

PostFX::ShaderInputs inputsOf(PostFX::Mood mood)
{
    PostFX::ShaderInputs in = PostFX::shaderInputs(PostFX::shaderUniforms(PostFX::moodLook(mood), { 720, 450 }));
    in.cam = { 120, 40 };
    return in;
}

// Threads: 0 shades on the calling thread alone. CPU time counts every thread of the process.
void fast(benchmark::State& state)
{
    static const Image art = artBuffer();
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, unsigned(state.range(1)), "bench");
    PostFX::Shader shader;
    PostFX::ShaderInputs in = inputsOf(PostFX::Mood(state.range(0)));
    Image target;
    double time = 0;
    for (auto _ : state) {
        shader.shade(in, time, art, target, pool);
        time += 1.0 / 30;
        benchmark::DoNotOptimize(target.pixels.data());
    }
}
BENCHMARK(fast)
    ->ArgNames({ "mood", "helpers" })
    ->Args({ int(PostFX::Mood::day), 0 })
    ->Args({ int(PostFX::Mood::day), 1 })
    ->Args({ int(PostFX::Mood::day), 3 })
    ->Args({ int(PostFX::Mood::day), 7 })
    ->Args({ int(PostFX::Mood::night), 7 })
    ->Args({ int(PostFX::Mood::dawn), 7 })
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void plain(benchmark::State& state)
{
    static const Image art = artBuffer();
    PostFX::ShaderInputs in = inputsOf(PostFX::Mood::day);
    Image target;
    for (auto _ : state) {
        PostFX::shadePlain(in, 0, art, target);
        benchmark::DoNotOptimize(target.pixels.data());
    }
}
BENCHMARK(plain)->Unit(benchmark::kMillisecond);

}
