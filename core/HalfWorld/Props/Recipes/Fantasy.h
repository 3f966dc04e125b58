#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"

// The fantasy and spooky kinds.
namespace dioravel::PropLibrary {

struct Draw;

// Five faceted shards on a dark rock, in one of four colours by seed or the request colour.
Sculpted crystalModel(const Draw& draw);
PropArt crystal(Draw& draw);
// Nine spotted toadstools in a fairy ring, with sparkles above.
Sculpted mushroomRingModel(const Draw& draw);
PropArt mushroomRing(Draw& draw);
// An iron pot of glowing brew over logs and a flame.
Sculpted cauldronModel(const Draw& draw);
PropArt cauldron(Draw& draw);
// A crooked plank hut on stilts under a mossy thatch, with a lit round window.
Sculpted witchHutModel(const Draw& draw);
PropArt witchHut(Draw& draw);
// A grave mound with a lettered headstone, or a stone cross on every third seed.
Sculpted gravestoneModel(const Draw& draw);
PropArt gravestone(Draw& draw);
// Three skulls on two crossed bones.
Sculpted skullPileModel(const Draw& draw);
PropArt skullPile(Draw& draw);
// A leafless, gnarled tree that sways.
Sculpted deadTreeModel(const Draw& draw);
PropArt deadTree(Draw& draw);
// A house-sized toadstool with a door in its stem.
Sculpted giantMushroomModel(const Draw& draw);
PropArt giantMushroom(Draw& draw);
// A stone gateway around a glowing surface with a spiral of light.
Sculpted portalModel(const Draw& draw);
PropArt portal(Draw& draw);
// A round stone tower under a conical roof with a pennant.
Sculpted castleTowerModel(const Draw& draw);
PropArt castleTower(Draw& draw);
// Five ice spires on an ice slab, with a cave mouth.
Sculpted iceSpireModel(const Draw& draw);
PropArt iceSpire(Draw& draw);

}
