#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"

// The statue kinds, each on its masonry plinth, in stone, bronze by seed, or the request material.
namespace dioravel::PropLibrary {

struct Draw;

// A winged dragon with a glowing eye unless bronze.
Sculpted dragonStatueModel(const Draw& draw);
PropArt dragonStatue(Draw& draw);
// A maned lion with a sphere by its paw.
Sculpted lionStatueModel(const Draw& draw);
PropArt lionStatue(Draw& draw);
// A robed, winged figure with a halo.
Sculpted angelStatueModel(const Draw& draw);
PropArt angelStatue(Draw& draw);
// An armoured figure: the knight with crest, shield and planted sword, or the caped hero
// raising its sword.
Sculpted figureStatueModel(const Draw& draw, bool hero);
PropArt figureStatue(Draw& draw, bool hero);
// A stone shaft with a metal tip and two columns of glyphs.
Sculpted obeliskModel(const Draw& draw);
PropArt obelisk(Draw& draw);

}
