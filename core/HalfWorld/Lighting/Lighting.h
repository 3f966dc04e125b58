#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Canvas.h"

#include <algorithm>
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
// two bright, strongly warm pixels (lit panes, lamp flames): sunlit wood, autumn leaves and straw
// are no lights, and a tree must not cast a lamp's pool.
std::vector<PropArt::Point> lightPoints(const PropArt& art);

// A copy of a prop standing in water. With onlyWatery, water-coloured pixels near the foot turn
// clear. Otherwise the sprite is cut below its waterline, the first row much wider than the
// narrowest opaque row above it, and a faint ripple ring drawn around the cut; without such a row
// the copy is unchanged.
Canvas wade(const Canvas& canvas, int footY, bool onlyWatery);

// A prop's picture as a lit world shows it: cut at its waterline when it stands in water (a prop
// that floats is never cut; out of water only water-coloured pixels near the foot clear), then
// relit.
Canvas litProp(const PropArt& art, bool inWater);

// A copy lit from the upper left: a warm rim on pixels that face the sun and have body behind
// them, a darker far side, and a darker foot. Outlines and half-clear pixels stay as they are.
Canvas relight(const Canvas& canvas, int footY);

// One soft shadow canvas of the map's pixel size: every item's silhouette laid flat and sheared
// away from the sun (side 1: the sun upper left), its contact shadow and ellipse, and shade under
// cliff faces; in the context palette's shadow ink (cold shadow in snow).
Canvas shadowLayer(const WorldMap& map, const std::vector<PlacedItem>& items, double strength, double length, double side, const PaintContext& paint);

// Tiles (column, row) of lava glows: every second tile on a checkerboard that is lava near ground
// (within two tiles) or picked by the lattice hash; at most 161.
std::vector<PropArt::Point> lavaGlowTiles(const WorldMap& map);
inline constexpr std::size_t lavaGlowCap = 161;

// Centres, in world pixels, of water tiles off the border whose eight neighbours are water.
std::vector<PropArt::Point> openWaterSpots(const WorldMap& map);
// Sparkles over open water: two a spot, at most 70.
inline std::size_t sparkleCount(std::size_t spots)
{
    return std::min<std::size_t>(2 * spots, 70);
}

// A box blur of a width x height plane, rows then columns, 2 radius + 1 samples with clamped
// edges; in place.
void blur(std::vector<float>& plane, int width, int height, int radius);

}
