#pragma once

#include <optional>

namespace dioravel {

struct WorldSpec;

// The kind of light a top-down world shows: its grade, lit windows and night lights, not a feeling.
enum class LightKind { day,
    night,
    gloom,
    snow,
    arid,
    tropical,
    dusk,
    dawn };

}

// The light of a top-down world, judged from its spec alone. The scene's colour grade, lit
// windows and lamps, buildings, props and ambient life all follow the one judgement here.
namespace dioravel::Light {

// Generated worlds: time words of the prompt first; then a plan's "dawn" light; then the plan's
// light, biome and words; without a plan, the word lists over prompt and name. Day by default.
LightKind kind(const WorldSpec& spec);

// From dawn, dusk and night words of the prompt alone; none when it holds none.
std::optional<LightKind> promptTime(const WorldSpec& spec);
// None exactly when the world spec has no plan.
std::optional<LightKind> plannedKind(const WorldSpec& spec);

}
