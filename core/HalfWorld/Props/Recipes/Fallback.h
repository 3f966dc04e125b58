#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/Recipes/Birds.h"
#include "core/HalfWorld/Props/Recipes/Quadrupeds.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/Primitives/RGBA.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Props for nouns outside the catalog: borrowed sprites, generated animals and birds, the nearest
// recipe for plants, buildings and vehicles, and a lettered plaque for everything else.
namespace dioravel::PropLibrary {

struct Draw;

// The sprites of the buildings and scenery art that the fallback borrows. That art lies above
// this module, so it installs its makers at start-up; until then these nouns go on down the
// fallback's list.
enum class Scenery : std::uint8_t { cactus,
    palm,
    pagoda,
    torii,
    lantern,
    streetlamp,
    stall,
    townhouse,
    cottage };
using ScenerySprite = std::optional<PropArt> (*)(Scenery scenery, std::int64_t seed);
void installScenery(ScenerySprite maker);

PropArt fallbackArt(Draw& draw, std::string_view noun);

// The four-legged animal and the bird made up for a noun of those kinds.
Quad fallbackQuad(const Draw& draw, std::string_view noun);
Bird fallbackBird(const Draw& draw, std::string_view noun);

// A stone pedestal lettered with the noun's first six letters, under a small stacked-stone
// sculpture: in the colour given (smooth), else in the request material or stone.
Sculpted plaqueModel(const Draw& draw, std::string_view noun, std::optional<RGBA> color);
PropArt plaque(Draw& draw, std::string_view noun, std::optional<RGBA> color);

}
