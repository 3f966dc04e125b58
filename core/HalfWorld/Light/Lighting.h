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

// A copy of a prop standing in water. With onlyWatery, water-coloured pixels near the foot turn
// clear. Otherwise the sprite is cut below its waterline, the first row much wider than the
// narrowest opaque row above it, and a faint ripple ring drawn around the cut; without such a row
// the copy is unchanged.
Canvas wade(const Canvas& canvas, int footY, bool onlyWatery);

// A copy lit from the upper left: a warm rim on pixels that face the sun and have body behind
// them, a darker far side, and a darker foot. Outlines and half-clear pixels stay as they are.
Canvas relight(const Canvas& canvas, int footY);

// A box blur of a width x height plane, rows then columns, 2 radius + 1 samples with clamped
// edges; in place.
void blur(std::vector<float>& plane, int width, int height, int radius);

}
