#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The replaceable drawer of custom props: whatever draws the art of a prop the plan names.
namespace dioravel::CustomPropHook {

struct Job {
    std::string text; // "<name>" or "<name>: <description>"
    Palette palette;
    std::int64_t seed = 0;
    std::optional<LayoutPlan::CustomProp::Size> target; // the canvas size it will be placed at
};

// Previews, zero or more times; from any thread.
using Partial = std::function<void(PropArt)>;
// The drawing, or none when there is nothing to show; exactly once, from any thread.
using Finish = std::function<void(std::optional<PropArt>)>;
// Called on the main thread; starts the drawing elsewhere and returns at once.
using Drawer = std::function<void(Job job, Partial partial, Finish finish)>;

// Main thread only; empty until installed.
const Drawer& draw();
void setDraw(Drawer drawer);

}
