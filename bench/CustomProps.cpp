/*
 * Times turning a drawing reply, held as text, into prop art. Two benchmarks take one well-formed
 * reply each, a shape program and a character grid, through parsing and then the finisher with the
 * same palette; the third feeds oversized replies to the parsers alone. The texts are built before
 * the timed loops, so string building is not counted.
 */
#include "core/HalfWorld/CustomProps/Finisher.h"
#include "core/HalfWorld/CustomProps/GridSketch.h"
#include "core/HalfWorld/CustomProps/ShapeSketch.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace dioravel;

namespace {

// A typical shape program: a well with a roof, as the drawing prompt's example.
const std::string program = "size 30 34\n"
                            "line 2 wood 5,30 5,8\n"
                            "line 2 wood 24,30 24,8\n"
                            "poly wood 1,10 15,1 28,10 28,12 1,12\n"
                            "poly wood:dark 4,12 26,12 24,14 6,14\n"
                            "rect 3 20 24 13 stone\n"
                            "ellipse 15 20 12 4 stone:light\n"
                            "ellipse 15 20 9 2 water:dark\n"
                            "line 1 bark 15,12 15,19\n"
                            "rect 13 17 4 3 wood\n";

// A full 64 x 64 grid of four materials in bands and blobs.
std::string grid64()
{
    std::string text = "legend\ns stone\nw wood\nl leaf\nr red\ngrid\n";
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            int dx = x - 32, dy = y - 24;
            // The tests run in order: a disc of radius 20 about (32, 24) is leaf, rows 49 to 63
            // are stone, and the rest is a checkerboard of 8 x 8 blocks. At (8, 0) the block sum
            // is 1, giving w; at (0, 0) it is 0 and x is a multiple of 13, giving r.
            text += dx * dx + dy * dy < 400 ? 'l' : y > 48 ? 's'
                : (x / 8 + y / 8) % 2                      ? 'w'
                                                           : (x % 13 == 0 ? 'r' : '.');
        }
        text += '\n';
    }
    return text;
}

void programReply(benchmark::State& state)
{
    const Palette palette;
    for (auto _ : state) {
        // Built anew for each reply, so its construction is part of the time.
        PropMaterials materials(palette);
        std::optional<Sketch> sketch = ShapeSketch::parse(program, materials);
        benchmark::DoNotOptimize(Finisher::finish(*sketch, palette, 7));
    }
}
BENCHMARK(programReply)->Unit(benchmark::kMicrosecond);

void gridReply(benchmark::State& state)
{
    const Palette palette;
    const std::string reply = grid64();
    for (auto _ : state) {
        PropMaterials materials(palette);
        std::optional<Sketch> sketch = GridSketch::parse(reply, materials, false);
        benchmark::DoNotOptimize(Finisher::finish(*sketch, palette, 7));
    }
}
BENCHMARK(gridReply)->Unit(benchmark::kMicrosecond);

// The worst replies the parsers take: shapes far beyond the canvas, thousands of full-canvas
// shapes, long polylines, and a grid reply of thousands of ragged rows.
void hostileReplies(benchmark::State& state)
{
    const PropMaterials materials { Palette {} };
    std::string shapes = "size 128 128\nellipse 0 0 1e12 1e12 red\npoly red -1e6,-1e6 1e6,-1e6 0,1e6\nline 1e6 red -1e6,0 1e6,128\n";
    std::string line = "line 3 red";
    // The vertices jump across the canvas instead of following a curve: point 18 is 18,126 and
    // point 19 is 19,5.
    for (int i = 0; i < 400; ++i)
        line += " " + std::to_string(i % 128) + "," + std::to_string(i * 7 % 128);
    for (int i = 0; i < 3000; ++i)
        shapes += i % 3 == 0 ? line + "\n" : i % 3 == 1 ? "rect 0 0 128 128 blue\n"
                                                        : "poly red -999999,-999999 999999,-5 3,999999\n";
    std::string rows = "legend\nx stone\ngrid\n";
    // Row lengths wrap at 3000, so long rows meet short ones: row 81 has 2997 characters and row
    // 82 has 34. Every third row is made of Q, which the legend lacks.
    for (int r = 0; r < 5000; ++r)
        rows += std::string(std::size_t(r * 37 % 3000), r % 3 ? 'x' : 'Q') + "\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShapeSketch::parse(shapes, materials));
        benchmark::DoNotOptimize(GridSketch::parse(rows, materials, false));
        benchmark::DoNotOptimize(GridSketch::parseSilhouette(rows));
    }
}
BENCHMARK(hostileReplies)->Unit(benchmark::kMillisecond);

}
