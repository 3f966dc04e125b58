#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

namespace dioravel::PropLibrary {

struct Draw;

// Draws the context's kind with its recipe; a statue request for an animal kind draws the animal
// in stone on a plinth. Without a kind, the same as fallbackRecipe().
PropArt makeRecipe(Draw& draw);
// Draws a phrase outside the catalog from its noun ("thing" without a request); an animal or bird
// noun with a statue word stands in stone on a plinth.
PropArt fallbackRecipe(Draw& draw);

}
