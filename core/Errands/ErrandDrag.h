#pragma once

#include "platform/display/SyntheticPointer.h"
#include "platform/runloop/Task.h"

#include <string>

namespace dioravel {

class ErrandRunner;

// The drag an errand makes with the pointer when the Desktop could not place an icon: a short
// burst of pointer events with the cursor hidden, put back where it was afterwards.
namespace ErrandDrag {

// An icon this close to where the drag began has not moved.
inline constexpr double startedDistance = 10;

// Moved and down at `from`, a nudge of 6 points toward `to`, `middleSteps` drags between, a drag
// to `to` and up there; 40 ms after the first two, 16 ms after each drag.
Task<> burst(SyntheticPointer& pointer, Point from, Point to, int middleSteps);

// Drags the icon `name` from its centre `from` to `to`, once more in steps when it did not move;
// the runner holds the mouse meanwhile. Nothing is posted when the icon is no longer under
// `from` or either end lies over a window. Both must outlive the drag.
Task<> quickDrag(ErrandRunner& runner, SyntheticPointer& pointer, std::string name, Point from, Point to);

}

}
