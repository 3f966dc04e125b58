#pragma once

#include "core/HalfWorld/Foundation/Palette.h"

namespace dioravel {

class Canvas;

}

// The palette and snow flag every painter of the top-down worlds reads, with Theme::current: the
// drawing state of the calling thread, so a world painted on a worker never disturbs the one the
// main thread draws. Change them only through a ThemeSwitch (Theme.h).
namespace dioravel::Pal {

extern constinit thread_local Palette p;
extern constinit thread_local bool snow;

}

namespace dioravel {

// Shades r, g and b of one pixel of the canvas (toward the cold shadow in snowy worlds); alpha kept.
void darken(Canvas& canvas, int x, int y, double amount);

}
