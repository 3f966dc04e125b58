#pragma once

#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/WorldBuild/BuildState.h"

#include <optional>

// The world settings a build draws and saves, from a plan and what the build has heard.
namespace dioravel {
class RandomSource;
}

namespace dioravel::WorldBuild {

// The planner's header lines and the plan over the biome preset and the keyword idea of the
// prompt; the on-device settings in place of the keyword idea while the planner has said nothing of
// colours, biome and snow. random draws a shore's side.
WorldSpec composeSpec(const State& state, const LayoutPlan& plan, RandomSource& random);

// The settings of a world laid out by a skeleton: base when given, else the keyword idea, with walls,
// trees and counts fitted to the kind and the prompt's words.
WorldSpec skeletonSpec(const State& state, Skeletons::Kind kind, const std::optional<WorldSpec>& base, RandomSource& random);

}
