#pragma once

#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/Primitives/Canvas.h"

#include <cstdint>

// Wall fills several house painters share. Every pixel follows from its position and the seed.
namespace dioravel::Houses {

// Stone courses of courseHeight rows built up from the bottom row of rows top ..< bottom, over
// columns x0 ..< x1: staggered stones of 6-10 pixels with joints, lit top rows and lit left ends.
void masonry(Canvas& c, const Ramp& stone, int x0, int x1, int top, int bottom, int courseHeight, std::int64_t seed);
// Blotched plaster over rows top ..< bottom and columns x0 ..< x1, darker in its two lowest rows;
// the blotches take seed, the specks seed + 1.
void plaster(Canvas& c, const Ramp& plaster, int x0, int x1, int top, int bottom, std::int64_t seed);

}
