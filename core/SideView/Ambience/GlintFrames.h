#pragma once

#include "platform/image/Image.h"

namespace dioravel::GlintFrames {

inline constexpr int frameCount = 3;

// Frame k (0...2) of the glints on a width x height water sprite: short light streaks on
// transparent ground, the same for every rectangle of that size.
Image frame(int k, int width, int height);

}
