#pragma once

#include <functional>
#include <optional>

namespace dioravel {

struct WorldSpec;

// The light mood of a world, in the scene's order.
enum class LightMood { day, night, gloom, snow, arid, tropical, dusk, dawn };

// The scene judges a world's light mood and registers how here; until it does, no world has a
// known mood.
using LightMoodSource = std::function<std::optional<LightMood>(const WorldSpec&)>;
void setLightMoodSource(LightMoodSource source);

}

namespace dioravel::Pal {

// Buildings light their windows: the world being drawn is generated and its mood is night, dusk
// or dawn. Never for the built-in and baked worlds.
bool nightLights();

}
