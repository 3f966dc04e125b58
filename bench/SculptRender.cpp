/*
 * Splits the cost of a sculpted prop into its two stages. Both benchmarks use the same windmill:
 * one builds it once and times only the rendering to a canvas, the other times creating and
 * filling the model without rendering it.
 */
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <benchmark/benchmark.h>

namespace dioravel {
namespace {

// A windmill-sized model (64 x 92) of textured parts, as the largest library props are.
void buildMill(Sculpt& model, const Palette& pal)
{
    // Registers a material with this model and returns the number that the shapes below refer to
    // it by, so materials have to be made before the shapes and again for each new model.
    auto material = [&](RGBA colour, PropMat::Tex tex) {
        return model.mat({ .ramp = PropMat::rampFor(colour, pal), .tex = tex, .outline = pal.outline, .alt = std::nullopt, .flat = false });
    };
    int stone = material(pal.stone, PropMat::Tex::masonry);
    int wood = material(pal.wood, PropMat::Tex::planks);
    int roof = material(pal.woodDark, PropMat::Tex::wood);
    int cloth = material(pal.stoneLight, PropMat::Tex::cloth);
    model.box(14, 50, 36, 38, 6, 0, stone);
    model.cyl(32, 30, 52, 14, -2, wood, roof, 0.42, true);
    model.ball(32, 22, 4, 12, 9, std::nullopt, roof, -1e9, 26);
    const Sculpt::Point sail[] = { { 32, 24 }, { 58, 6 }, { 62, 12 }, { 36, 28 } };
    model.poly(sail, 16, 0.2, -0.3, 0.9, cloth, 0.1);
    model.limb(32, 24, 14, 6, 44, 14, 1.5, 1.2, wood);
}

void sculptRender(benchmark::State& state)
{
    Palette pal;
    // Snow enters only through the drawing context, so both runs render an identical model.
    const PaintContext drawing { pal, state.range(0) != 0 };
    Sculpt model(64, 92);
    buildMill(model, pal);
    // The seed stays fixed, so each iteration repeats the same render.
    std::int64_t seed = 1;
    for (auto _ : state) {
        Canvas canvas = model.render({}, seed, drawing);
        benchmark::DoNotOptimize(canvas.px.data());
    }
}
BENCHMARK(sculptRender)->Arg(0)->Arg(1)->ArgName("snow")->Unit(benchmark::kMicrosecond);

void sculptModel(benchmark::State& state)
{
    Palette pal;
    for (auto _ : state) {
        // A new model each time, since building into an old one would pile up materials and
        // shapes.
        Sculpt model(64, 92);
        buildMill(model, pal);
        benchmark::DoNotOptimize(model.z().data());
    }
}
BENCHMARK(sculptModel)->Unit(benchmark::kMicrosecond);

}
}
