#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropKind.h"

namespace dioravel::PropLibrary {

struct Draw;

// The village, market, farm, water-side and seasonal kinds (barrels through totem).
bool isVillageKind(Kind kind);

// Draws one of those kinds with its recipe; kind must satisfy isVillageKind.
PropArt drawVillageKind(Draw& draw, Kind kind);

}
