#pragma once

#include "platform/stage/Geometry.h"

namespace dioravel {

class HalfWorldScene;

namespace VillageScene {

// The turning mill wheel at `at` (world pixels) and the three puffs of spray over it.
void addMillWheel(HalfWorldScene& scene, Point at);

}

}
