#pragma once

#include "platform/stage/Action.h"
#include "platform/stage/Geometry.h"

namespace dioravel::Easing {

// 0 at 0, 0.5 at 0.5, 1 at 1: slow at both ends.
inline double inOut(double x) { return x < 0.5 ? 4 * x * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) * (2 - 2 * x) / 2; }
// The quick snap of a cast.
inline double in(double x) { return x * x; }

using Curve = double (*)(double);

// Moves a node from `from` to `to` over `duration` along `curve`; the node is expected at `from`
// when the action starts.
Action move(Point from, Point to, double duration, Curve curve);

}
