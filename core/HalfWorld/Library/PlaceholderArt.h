#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The art custom props show while they are drawn and when no drawing comes: placeholder, stub,
// enlarged, mirrored and wading art, drawn from a prop's words and size alone.
namespace dioravel::CustomPropStore {

// The silhouette class of a prop's words.
enum class Shape { bird,
    tower,
    castle,
    house,
    beast,
    dragon,
    tree,
    ship,
    blob };

// A silhouette: h rows of w cells, row 0 at the top.
struct Mask {
    int w = 0;
    int h = 0;
    std::vector<bool> cells;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && cells[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

Shape shape(std::string_view text);
Mask mask(Shape shape, int w, int h);
// The translucent, checkered silhouette shown while a prop is drawn.
PropArt placeholder(const LayoutPlan::CustomProp& prop, const Palette& palette);
// A shaded, keyword-coloured silhouette: the final stand-in for a large prop.
PropArt stub(const LayoutPlan::CustomProp& prop, const Palette& palette, std::int64_t seed);
// A blank 1 x 1 picture.
PropArt empty();
// Small catalog art enlarged 2 or 3 times toward the prop's target height; unchanged otherwise.
PropArt upscaled(const PropArt& art, const LayoutPlan::CustomProp& prop);
// Mirrored left to right.
PropArt flipped(const PropArt& art);
// The art standing in the palette's sea: 8 pixels wider, its feet washed and a ripple drawn.
PropArt wading(const PropArt& art, const Palette& palette);

}
