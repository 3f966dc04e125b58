#pragma once

#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/Primitives/Canvas.h"
#include "tests/support/ColourCount.h"

#include <algorithm>
#include <string_view>

// Helpers for looking at what a recipe models and paints.
namespace dioravel::PropLibrary::RecipeProbe {

inline constexpr RGBA blank { 0, 0, 0, 255 };

// A context without a request (drawn by kind), or one resolved from a phrase.
inline Draw drawing(std::int64_t seed, const Palette& pal = Palette())
{
    return context(Kind::barrels, seed, { pal, false });
}
inline Draw drawing(std::string_view phrase, std::int64_t seed, const Palette& pal = Palette())
{
    return context(phrase, seed, { pal, false });
}

// The recipe's paint step alone, run on an opaque black canvas of the model's size.
inline Canvas paintAlone(const Sculpted& sculpted)
{
    Canvas canvas(sculpted.model->w, sculpted.model->h, blank);
    if (sculpted.paint)
        sculpted.paint(canvas);
    return canvas;
}

inline bool usesMaterial(const Sculpt& model, int index)
{
    return std::ranges::find(model.m(), std::int16_t(index)) != model.m().end();
}

using test::countColour;

}
