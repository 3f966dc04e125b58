#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"

#include <string_view>

namespace dioravel::WorldBuild {

// The house of a style of the world's own: a custom prop of size "house" named after the style.
LayoutPlan::CustomProp styleBuilding(std::string_view style, std::string_view prompt);

}
