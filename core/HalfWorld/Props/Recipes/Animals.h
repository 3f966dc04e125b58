#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropKind.h"
#include "core/HalfWorld/Props/Recipes/Birds.h"
#include "core/HalfWorld/Props/Recipes/Quadrupeds.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"

namespace dioravel::PropLibrary {

struct Draw;

// A frog on a lily pad, seen from the front; in the request colour when there is one.
Sculpted frogModel(const Draw& draw);
PropArt frog(Draw& draw);
// A turtle seen from the side.
Sculpted turtleModel(const Draw& draw);
PropArt turtle(Draw& draw);

// An animal kind in stone (or the request material) on a masonry plinth.
PropArt animalStatue(Draw& draw, Kind kind);
// The bird and the four-legged animal of a kind carved in stone of colour S.
Bird statueBird(Kind kind, RGBA S);
Quad statueQuad(Kind kind, RGBA S);
// The plinth under a subject canvas w x h.
Sculpted plinthModel(const Draw& draw, int w, int h);
// The finished prop standing on a masonry plinth; only its canvas is kept.
PropArt onPlinth(Draw& draw, const PropArt& art);

}
