#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/Primitives/Canvas.h"

#include <cstdint>

// The flat props of the top-down worlds, drawn in the colours of Pal::p, with snow while Pal::snow
// is set. The seeded ones give the same pixels for the same seed, scale and drawing globals.
// Seeds are non-negative; scales positive.
namespace dioravel::Props {

PropArt rock(bool big);
PropArt pillar();
PropArt runeStone();
PropArt barrel();
PropArt crate();
PropArt signpost();
PropArt banner();
PropArt berryBush(std::int64_t seed);
PropArt bush(std::int64_t seed);
PropArt tree(std::int64_t seed, double scale);
PropArt pine(std::int64_t seed, double scale);

// Lays snow on the upper edge of every column of a drawn sprite; nothing unless Pal::snow is set.
void snowCap(Canvas& canvas, int depth);
// The soft ground shadow under props: an ellipse of shadowInk, solid inside, dithered at the rim.
Canvas shadow(double rx, double ry);

}
