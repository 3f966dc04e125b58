#pragma once

#include <optional>

namespace dioravel {
struct WorldSpec;
}

// The light of a top-down world, judged from its spec alone. The scene's colour grade, lit
// windows and lamps, buildings, props and ambient life all follow the one judgement here.
namespace dioravel::Light {

enum class Mood { day, night, gloom, snow, arid, tropical, dusk, dawn };

// Generated worlds: time words of the prompt first; then a plan's "dawn" light; then the plan's
// light, biome and words; without a plan, the word lists over prompt and name. Day by default.
Mood mood(const WorldSpec& spec);

// From dawn, dusk and night words of the prompt alone; none when it holds none.
std::optional<Mood> promptTime(const WorldSpec& spec);
// None exactly when the world spec has no plan.
std::optional<Mood> plannedMood(const WorldSpec& spec);

}
