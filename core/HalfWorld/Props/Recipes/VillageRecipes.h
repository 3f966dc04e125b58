#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropKind.h"

namespace dioravel::PropLibrary {

struct Draw;

// The village, market, farm, water-side and seasonal kinds (barrels through totem).
bool isVillageKind(Kind kind);

// Draws one of those kinds with its recipe; kind must satisfy isVillageKind.
PropArt drawVillageKind(Draw& draw, Kind kind);

// The recipes, one per kind. Each reads the context's seed and palette; barrels and crates also
// take one draw from its generator.

// Market.
PropArt barrels(Draw& draw);
PropArt crates(Draw& draw);
PropArt sacks(Draw& draw);
PropArt appleCart(Draw& draw);
PropArt flowerPots(Draw& draw);
PropArt banners(Draw& draw);

// Village.
PropArt well(Draw& draw);
PropArt fountain(Draw& draw);
PropArt signpost(Draw& draw);
PropArt bench(Draw& draw);
PropArt campfire(Draw& draw);
PropArt tent(Draw& draw);

// Farm.
PropArt wagon(Draw& draw);
PropArt haystack(Draw& draw);
PropArt fence(Draw& draw);
PropArt scarecrow(Draw& draw);
PropArt windmill(Draw& draw);

// Water side.
PropArt rowboat(Draw& draw);
PropArt dock(Draw& draw);
PropArt bridge(Draw& draw);

// Small and seasonal.
PropArt chest(Draw& draw);
PropArt pumpkins(Draw& draw);
PropArt torch(Draw& draw);
PropArt beehive(Draw& draw);
PropArt snowman(Draw& draw);
PropArt totem(Draw& draw);

}
