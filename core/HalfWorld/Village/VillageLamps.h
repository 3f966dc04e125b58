#pragma once

#include "platform/stage/Geometry.h"

#include <memory>
#include <vector>

namespace dioravel {

class HalfWorldScene;

namespace VillageScene {

struct Lamp;

// A flickering lamp's glow at `at` (world pixels); `lamps` holds the scene's lamps, made with the
// first.
void addGlow(HalfWorldScene& scene, std::shared_ptr<std::vector<Lamp>>& lamps, Point at, double z);

}

}
