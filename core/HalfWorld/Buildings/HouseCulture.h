#pragma once

#include "core/HalfWorld/Foundation/RGBA.h"
#include "core/HalfWorld/Light/PostFX.h"

#include <vector>

namespace dioravel {
struct WorldSpec;
}

// The building culture of a world and the colour ramps every house painter draws with.
namespace dioravel::Houses {

// A run of shades, darkest first, indexed by fixed positions.
using Ramp = std::vector<RGBA>;

enum class Culture { european, desert, asian, city };

// The style first (exact text), then towers and city words, arid light and adobe words, pagodas,
// halls and east-Asian words; European otherwise.
Culture culture(const WorldSpec& spec);
// Whether the world is east-Asian: a present style decides alone; then eastern words; then torii
// and pagoda features.
bool eastern(const WorldSpec& spec);

// n shades of c: the darkest mixed 65% toward a dark violet, the lightest 45% toward a warm light,
// c itself in the middle of an odd count. One shade is c itself; none for n <= 0.
Ramp ramp(RGBA c, int n);
// The 7 shades that replace roof ramps in snowy worlds, read from Pal::p at each call.
Ramp snowRamp();

// The chance that a window, door or lantern is drawn lit under a light mood.
double litChance(PostFX::Mood mood);
// The same for the world being drawn (Theme::current).
double litChance();

}
