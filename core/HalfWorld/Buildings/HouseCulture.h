#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/Culture.h"
#include "core/Primitives/RGBA.h"

#include <vector>

// The colour ramps every house painter draws with, and how often it lights a window.
namespace dioravel::Houses {

// A run of shades, darkest first, indexed by fixed positions.
using Ramp = std::vector<RGBA>;

// n shades of c: the darkest mixed 65% toward a dark violet, the lightest 45% toward a warm light,
// c itself in the middle of an odd count. One shade is c itself; none for n <= 0.
Ramp ramp(RGBA c, int n);
// The 7 shades that replace roof ramps in snowy worlds, from the context's palette.
Ramp snowRamp(const PaintContext& paint);

// The chance that a window, door or lantern is drawn lit under a light mood.
double litChance(LightKind mood);

}
