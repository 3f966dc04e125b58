#pragma once

#include "core/HalfWorld/Placement/PlanRun.h"

#include <vector>

// The one entry through which every generated world gets its props.
namespace dioravel::PropPlacer {

// A map built from a plan goes to the plan placer; every other generated map gets its slot
// props, a crag line along a cliff top, the world spec's features and the scenery passes (deer
// clearing, trees or cacti, bushes, library flora, clutter, ruins, rocks). The same map gives the
// same list. Everything is drawn with the given palette and snow flag and the map's judgement.
std::vector<PlacedItem> place(const WorldMap& map, const PaintContext& paint);

}
