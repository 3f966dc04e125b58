#pragma once

#include "core/HalfWorld/Placement/PlanRun.h"

#include <cstdint>
#include <vector>

namespace dioravel::Skeletons {

// The props of a template's slots: the world spec's key props first, on the slots that suit them,
// then every slot's own suggestion, then the template's decor on the slots of its role. No slot
// holds two props; a map without slots gives nothing and draws nothing.
std::vector<PlacedItem> placeSlots(const WorldMap& map, const WorldSpec& spec, std::uint64_t seed, const WorldPaintContext& paint);

}
