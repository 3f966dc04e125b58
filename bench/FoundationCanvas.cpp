/*
 * Times the canvas's pixel writes, fills, sprite drawing and outlining, and the noise hash by
 * itself. The blending cases build their canvas before the timed loop and keep drawing onto it, so
 * each pass lands on what the last one left. Handing the pixels to DoNotOptimize keeps the
 * compiler from dropping the work.
 */
#include "core/Primitives/Canvas.h"
#include "core/Primitives/Noise.h"

#include <benchmark/benchmark.h>

using namespace dioravel;

namespace {

constexpr int side = 256;

// A canvas half opaque, half translucent, so every blend path is taken.
Canvas ground()
{
    Canvas canvas(side, side);
    canvas.rect(0, 0, side, side / 2, { 120, 140, 60, 255 });
    canvas.rect(0, side / 2, side, side / 2, { 80, 90, 100, 140 });
    return canvas;
}

void translucentSet(benchmark::State& state)
{
    Canvas canvas = ground();
    const RGBA colour { 200, 120, 40, 100 };
    for (auto _ : state) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                canvas.set(x, y, colour);
        benchmark::DoNotOptimize(canvas.px.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(translucentSet);

void opaqueRect(benchmark::State& state)
{
    Canvas canvas = ground();
    for (auto _ : state) {
        canvas.rect(0, 0, side, side, { 10, 20, 30, 255 });
        benchmark::DoNotOptimize(canvas.px.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(opaqueRect);

void translucentEllipse(benchmark::State& state)
{
    Canvas canvas = ground();
    for (auto _ : state) {
        canvas.ellipse(side / 2.0, side / 2.0, side / 2.0, side / 3.0, { 30, 60, 90, 90 });
        benchmark::DoNotOptimize(canvas.px.data());
    }
    // The rate counts all 65,536 canvas pixels, though the ellipse, with radii 128 and about 85,
    // covers only some 34,300 of them.
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(translucentEllipse);

void drawSprite(benchmark::State& state)
{
    Canvas canvas = ground();
    Canvas sprite(64, 64);
    // The hash picks alpha 255 or 120 pixel by pixel, so opaque and translucent pixels lie mixed
    // within a row. Colours stay in a byte: 63 * 4 is 252.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            sprite.set(x, y, { std::uint8_t(x * 4), std::uint8_t(y * 4), 90, std::uint8_t(Noise::hash(x, y, 3) < 0.5 ? 255 : 120) });
    for (auto _ : state) {
        // Sixteen 64-pixel sprites tile the canvas exactly, four to a row: i = 6 lands at (128,
        // 64). Odd columns pass true as the last argument.
        for (int i = 0; i < 16; ++i)
            canvas.draw(sprite, (i % 4) * 64, (i / 4) * 64, i % 2 == 1);
        benchmark::DoNotOptimize(canvas.px.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(drawSprite);

void outline(benchmark::State& state)
{
    Canvas sprite(128, 128);
    sprite.ellipse(64, 64, 50, 40, { 90, 90, 90, 255 });
    for (auto _ : state) {
        // Outlining changes the canvas it is called on, so each pass starts from a fresh copy,
        // whose cost is timed too.
        Canvas copy = sprite;
        copy.outline({ 0, 0, 0, 255 });
        benchmark::DoNotOptimize(copy.px.data());
    }
}
BENCHMARK(outline);

void latticeHash(benchmark::State& state)
{
    double sum = 0;
    for (auto _ : state) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                sum += Noise::hash(x, y, 17);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(latticeHash);

}
