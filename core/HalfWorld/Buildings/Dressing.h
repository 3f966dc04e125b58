#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PlacedItem.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dioravel {
struct WorldMap;
}

// Set dressing: small props (sacks, crates, barrels, pots, flower tubs) on free ground beside the
// large built items of a generated world, in the colours of the paint context.
namespace dioravel::Dressing {

// The items unchanged and in order, followed by the dressing props placed beside the wide items
// that are neither custom nor natural. Reads the map's tiles and its theme's spec; the props
// block no walker.
std::vector<PlacedItem> dress(const std::vector<PlacedItem>& items, const WorldMap& map, const PaintContext& paint);

// How many of a planned kind to place: plants keep their count, anything else at most 3.
int cap(std::string_view kind, int count);

PropArt sack(std::int64_t seed, const PaintContext& paint);
PropArt crateStack(std::int64_t seed, const PaintContext& paint);
PropArt pot(std::int64_t seed, bool plant, const PaintContext& paint);
PropArt flowerTub(std::int64_t seed, const PaintContext& paint);

}
