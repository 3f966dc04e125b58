#pragma once

#include "core/HalfWorld/Planning/LayoutPlanner.h"

#include <optional>
#include <string>

namespace dioravel::WorldBuild {

// What went wrong with the world service, as the user is told it: "the world service answered
// 529 Overloaded", "... could not be reached (...)", "... did not answer in time (...)". None for
// an exchange that never reached the service (no key) or was cancelled.
std::optional<std::string> serviceFailure(const LayoutPlanner::Failure& failure);

// The standard name of an HTTP status ("Overloaded" for the service's own 529), empty when unknown.
std::string_view statusName(int status);

}
