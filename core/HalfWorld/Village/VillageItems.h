#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dioravel {

struct WorldMap;

// The hand-composed props of the built-in village: 68 fixed items, the garden's ten posts, ferns
// scattered from a fixed seed and four belts of trees along the map's edges, all at their foot
// points in world pixels (y down). Fixed positions are in tiles and scale with the map's tile
// size; distances of the free-spot test are pixels. The same map always gives the same list.
namespace VillageItems {

using Item = PlacedItem;

// Every item of the village on this map, sorted by y (stable). Sprites come from the process-wide
// cache of sprites by name, drawn the first time in the village's colours.
std::vector<Item> items(const WorldMap& map);

// The 199 base spots of the four tree belts (top, bottom, left, right) in tiles, in the order they
// are tried.
std::vector<std::pair<double, double>> beltCandidates();

// Whether a seeded prop may stand at (x, y) with the given margin: on open, unpaved flat ground
// under every probe, clear of paths, outside the garden and apart from every item so far.
bool isOpen(const WorldMap& map, double x, double y, double margin, const std::vector<Item>& items);

// The sprite cached under name, drawn by make on the first request; entries are never dropped.
// Safe from any thread.
PropArt art(const std::string& name, const std::function<PropArt()>& make);

}

}
