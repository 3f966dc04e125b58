#pragma once

#include "core/Primitives/Canvas.h"

namespace dioravel::CloudShadow {

inline constexpr int width = 120;
inline constexpr int height = 64;

// One soft blot of cloud shadow in the ink colour: a noisy ellipse with a one-pixel checkerboard
// fringe. A fully transparent ink gives a clear canvas.
Canvas canvas(RGBA ink);

}
