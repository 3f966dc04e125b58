#pragma once

#include "core/HalfWorld/Foundation/Palette.h"

namespace dioravel {

class Canvas;
struct WorldSpec;

// What the painters of a top-down world draw with: its palette and whether it is snowy. Made
// where a world is painted and handed down to each painter, so that worlds painted on different
// threads, or one after another, never read each other's colours. Default-made, the village's.
struct PaintContext {
    Palette palette {};
    bool snow = false;

    static PaintContext of(const WorldSpec& spec);
};

// Shades r, g and b of one pixel of the canvas (toward the cold shadow in snowy worlds); alpha kept.
void darken(Canvas& canvas, int x, int y, double amount, const PaintContext& paint);

}
