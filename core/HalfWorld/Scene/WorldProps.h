#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"

#include <vector>

namespace dioravel {

struct WorldMap;

// The props of a top-down world at their feet, unsorted, the same wherever the world is built: the
// scene, its previews, the benchmarks and the tools all take them from here.
namespace WorldProps {

// The arctic world's fixed props; a generated world's placed props, their set dressing and the
// architecture of the foreground dressing; the props of the given plug-ins that serve the world
// (the village's); none of its own for a pre-rendered world, whose props are in its pictures.
// Drawn with the given palette and snow flag.
std::vector<PlacedItem> of(const WorldMap& map, const ScenePlugins::List& plugins, const PaintContext& paint);

}

}
