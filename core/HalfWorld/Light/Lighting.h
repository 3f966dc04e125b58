#pragma once

#include "core/HalfWorld/Foundation/Canvas.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <array>
#include <vector>

// The light a generated world's scene adds over its props: soft light pools, sparkles and the
// points where props give light.
namespace dioravel::Lighting {

using Colour = std::array<float, 3>;

// A soft pool of light 2 radius + 1 wide and trunc(2 radius squash) + 1 high, its alpha falling
// as (1 - d) ^ power in tenths, which gives the pool visible rings. A radius below 1 gives a
// 1 x 1 clear canvas.
Canvas glowTexture(int radius, Colour colour, double squash, double power);

// A 5 x 5 sparkle: a bright centre, a cross, and dimmer horizontal tips.
Canvas sparkleTexture(Colour colour);

// The art's own glow list when it has one; else the centroid of every 8 x 8 cell holding at least
// two warm bright pixels (lit panes, lamp flames).
std::vector<PropArt::Point> lightPoints(const PropArt& art);

// A box blur of a width x height plane, rows then columns, 2 radius + 1 samples with clamped
// edges; in place.
void blur(std::vector<float>& plane, int width, int height, int radius);

}
