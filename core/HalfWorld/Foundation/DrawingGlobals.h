#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"

// The palette and snow flag every painter of the top-down worlds reads, with Theme::current: the
// drawing state of the calling thread, so a world painted on a worker never disturbs the one the
// main thread draws. Change them only through a ThemeSwitch (Theme.h).
namespace dioravel::Pal {

extern constinit thread_local Palette p;
extern constinit thread_local bool snow;

// The drawing state of this thread as a context, for callers not yet handed one.
inline PaintContext context() { return { p, snow }; }

}
