#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"

// The water and nature kinds.
namespace dioravel::PropLibrary {

struct Draw;

// Four flat pads and a pink bud, lying on the water.
Sculpted lilyPadsModel(const Draw& draw);
PropArt lilyPads(Draw& draw);
// A pad carrying a fan of petals around a pale bud; petals in the request colour when given.
Sculpted lotusModel(const Draw& draw);
PropArt lotus(Draw& draw);
// Eleven swaying stems, some with cattail heads.
Sculpted reedsModel(const Draw& draw);
PropArt reeds(Draw& draw);
// A sea fan, a branching coral tree and a sponge.
Sculpted coralModel(const Draw& draw);
PropArt coral(Draw& draw);
// A scallop shell standing on its hinge.
Sculpted shellModel(const Draw& draw);
PropArt shell(Draw& draw);
// A fallen log with its cut face at one end.
Sculpted logModel(const Draw& draw);
PropArt log(Draw& draw);
// A cut stump on three roots, rings on its top.
Sculpted stumpModel(const Draw& draw);
PropArt stump(Draw& draw);
// Two mossy boulders and a small stone.
Sculpted bouldersModel(const Draw& draw);
PropArt boulders(Draw& draw);
// A sheet of water falling between two cliffs into a pool.
Sculpted waterfallModel(const Draw& draw);
PropArt waterfall(Draw& draw);

}
