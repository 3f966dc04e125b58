#pragma once

#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <optional>
#include <string>
#include <string_view>

// The liquid a new world holds and the light it is seen in.
namespace dioravel::WorldBuild {

// "sea", "lava", "swamp" or "pond": the planner's word when it is one of the known ones (exact
// case), else the biome and the prompt's words.
std::string liquid(std::string_view biome, std::string_view prompt, std::optional<std::string_view> planned);

// The palette tinted for a light of day ("golden", "dawn", "dusk", "night", "overcast", "foggy");
// unchanged for any other light. The ink colours stay. HAVRELLE_NO_POSTFX, with any value, grades
// more strongly (the scene's own light grading is then off).
Palette graded(const Palette& palette, std::optional<std::string_view> light);

// Time, fog and ambient life from the prompt's words, else from the planned light; without a
// planned light the palette is graded for the new time or a thick fog.
void applyLight(WorldSpec& spec, std::string_view prompt, std::optional<std::string_view> planned);

}
