#pragma once

#include "core/Primitives/Canvas.h"
#include "platform/base/Result.h"

#include <functional>
#include <memory>

namespace dioravel {

struct WorldMap;

// The built-in village paints its own ground; the village's module registers its painter here.
// The ground is painted once per process and handed out read-only to every later village map.
namespace VillageGround {

// Paints the whole village ground of a map at the given tile size.
using Painter = std::function<Canvas(const WorldMap& map, int tile)>;

// Registers the painter (an empty one unregisters it) and forgets the ground painted so far.
void setPainter(Painter painter);

// The village ground: the first call paints it with the registered painter at 32 pixels a tile,
// every later call hands out the same canvas. Fails while no painter is registered.
Result<std::shared_ptr<const Canvas>> ground(const WorldMap& map);

}

}
