#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropKind.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace dioravel::PropLibrary {

struct Draw;

// The village, market, farm, water-side and seasonal kinds (barrels through totem).
bool isVillageKind(Kind kind);

// Draws one of those kinds with its recipe; kind must satisfy isVillageKind.
PropArt drawVillageKind(Draw& draw, Kind kind);
// The kind's model and paint step before rendering; kind must satisfy isVillageKind.
Sculpted villageModel(Draw& draw, Kind kind);

// The recipes' models, one per kind, each with the paint step its render runs. They read the
// context's seed and palette; barrels and crates also take one draw from its generator. A paint
// step may refer to the context, so render a model while its context lives.

// Market.
Sculpted barrelsModel(Draw& draw);
Sculpted cratesModel(Draw& draw);
Sculpted sacksModel(Draw& draw);
Sculpted appleCartModel(Draw& draw);
Sculpted flowerPotsModel(Draw& draw);
Sculpted bannersModel(Draw& draw);

// Village.
Sculpted wellModel(Draw& draw);
Sculpted fountainModel(Draw& draw);
Sculpted signpostModel(Draw& draw);
Sculpted benchModel(Draw& draw);
Sculpted campfireModel(Draw& draw);
Sculpted tentModel(Draw& draw);

// Farm.
Sculpted wagonModel(Draw& draw);
Sculpted haystackModel(Draw& draw);
Sculpted fenceModel(Draw& draw);
Sculpted scarecrowModel(Draw& draw);
Sculpted windmillModel(Draw& draw);

// Water side.
Sculpted rowboatModel(Draw& draw);
Sculpted dockModel(Draw& draw);
Sculpted bridgeModel(Draw& draw);

// Small and seasonal.
Sculpted chestModel(Draw& draw);
Sculpted pumpkinsModel(Draw& draw);
Sculpted torchModel(Draw& draw);
Sculpted beehiveModel(Draw& draw);
Sculpted snowmanModel(Draw& draw);
Sculpted totemModel(Draw& draw);

// The two place names on the signpost, upper board first.
std::pair<std::string_view, std::string_view> signpostWords(std::int64_t seed);

}
