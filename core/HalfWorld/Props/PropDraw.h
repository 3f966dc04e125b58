#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Props/PropKind.h"
#include "core/HalfWorld/Props/PropRequest.h"
#include "core/Primitives/SeededRNG.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace dioravel {

class Canvas;

namespace PropLibrary {

// The pixel nearest a coordinate, halves away from zero.
inline int near(double v) { return int(std::round(v)); }

// The drawing context of one library prop: built by the art entry points, handed to the recipes.
struct Draw {
    std::optional<Kind> kind;
    std::int64_t seed = 0;
    Palette pal;
    // Snowy worlds cap what they draw with snow.
    bool snow = false;
    std::optional<Request> req;
    SeededRNG rng;
    bool statueMode = false;

    PaintContext paint() const { return { pal, snow }; }

    // A spoked cart wheel of radius r around (cx, cy) in the palette's wood and hoop colours.
    // The flag changes nothing.
    void wheel(Canvas& canvas, int cx, int cy, int r, bool flag) const;
};

}

}
