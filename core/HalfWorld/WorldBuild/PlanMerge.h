#pragma once

#include "core/HalfWorld/WorldBuild/BuildState.h"

#include <optional>
#include <string>
#include <vector>

// One plan from the two streamed replies, and what the plan still misses of the prompt.
namespace dioravel::WorldBuild {

// The layout reply's plan with the dressing laid over it: its style, buildings and decor, and its
// custom props placed on landmark cells, near the first of them or on dry ground (landscape
// props dropped). Absent while the layout reply has fewer than 8 map rows.
std::optional<LayoutPlan> mergedPlan(const State& state);

// A "medium" prop that names a dwelling becomes a "house"; one that names the prompt's subject
// becomes "large" unless it is a small creature. A world made from photos alone never has a
// subject.
LayoutPlan::CustomProp subjectSized(const State& state, const LayoutPlan::CustomProp& prop);

// The words of the prompt that name things the plan never mentions, singular, in prompt order.
std::vector<std::string> missingThings(const State& state, const LayoutPlan& plan);

}
