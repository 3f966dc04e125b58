#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Installs the program's own drawers, replacing what was there: the hosted model's drawing (a
// haiku draft raced against a sonnet shape program, asked again in rich detail when it comes out
// plain) and the built-in catalog as the quick fallback.
void installDefault();

// The default drawer's rich-detail request, appended to the description.
inline constexpr std::string_view richDetail = ". Draw it in rich detail with at least 15 shapes and several materials, every part that makes it "
                                               "recognisable (trunk and branches, walls, roof and windows, limbs...): never a plain disc, ball or box.";

}
