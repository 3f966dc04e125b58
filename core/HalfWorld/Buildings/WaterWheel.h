#pragma once

#include "core/Primitives/Canvas.h"

#include <vector>

namespace dioravel::Buildings {

// The village's water wheel seen face on, in the fixed plank ramp: 8 square frames of
// 2 * radius + 8 pixels that turn the paddles by exactly one paddle spacing when played in a
// loop. The spokes, eight to the paddles' twelve, jump back at the restart. Radius positive.
std::vector<Canvas> wheelFrames(int radius);

}
