#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/Primitives/Canvas.h"

#include <cstdint>

// The flat props of the top-down worlds, drawn in the colours of the paint context, with snow when
// it is snowy. The seeded ones give the same pixels for the same seed, scale and context.
// Seeds are non-negative; scales positive.
namespace dioravel::Props {

PropArt rock(bool big, const PaintContext& paint);
PropArt pillar(const PaintContext& paint);
PropArt runeStone(const PaintContext& paint);
PropArt barrel(const PaintContext& paint);
PropArt crate(const PaintContext& paint);
PropArt signpost(const PaintContext& paint);
PropArt banner(const PaintContext& paint);
PropArt berryBush(std::int64_t seed, const PaintContext& paint);
PropArt bush(std::int64_t seed, const PaintContext& paint);
PropArt tree(std::int64_t seed, double scale, const PaintContext& paint);
PropArt pine(std::int64_t seed, double scale, const PaintContext& paint);

// Lays snow on the upper edge of every column of a drawn sprite; nothing unless the world is snowy.
void snowCap(Canvas& canvas, int depth, const PaintContext& paint);
// The soft ground shadow under props: an ellipse of shadowInk, solid inside, dithered at the rim.
Canvas shadow(double rx, double ry, const PaintContext& paint);

}
