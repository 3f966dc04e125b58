#pragma once

#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/Primitives/Canvas.h"
#include "tests/core/HalfWorld/Props/Recipes/RecipeProbe.h"

#include <cstdint>
#include <functional>

namespace dioravel::PropLibrary::VillageTest {

inline constexpr RGBA white { 255, 255, 255, 255 };

// The context the catalog builds for the kind, in the village palette.
inline Draw context(Kind kind, std::int64_t seed = 0)
{
    return PropLibrary::context(kind, seed, PaintContext {});
}

// What the model's paint step alone draws onto a canvas of the model's size filled with `fill`.
inline Canvas paintOnly(const Sculpted& sculpted, RGBA fill = {})
{
    Canvas canvas(sculpted.model->w, sculpted.model->h, fill);
    if (sculpted.paint)
        sculpted.paint(canvas);
    return canvas;
}

// The pixels of the canvas that satisfy the test, counted.
inline int countPixels(const Canvas& canvas, const std::function<bool(int x, int y, RGBA)>& test)
{
    int count = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x)
            count += test(x, y, canvas.get(x, y));
    }
    return count;
}

using RecipeProbe::countColour;

// The wheel hub's top-left pixel, lighter than the rest of the hub.
inline RGBA hubShine(const Palette& pal)
{
    return pal.hoop.mix(white, 0.3);
}

}
