/*
 * Forwards a drawing context to the recipe dispatch or the fallback recipe.
 */
#include "core/HalfWorld/Props/PropDraw.h"

#include "core/HalfWorld/Props/Recipes/RecipeDispatch.h"

namespace dioravel::PropLibrary {

PropArt Draw::make() { return makeRecipe(*this); }

PropArt Draw::fallback() { return fallbackRecipe(*this); }

}
