/*
 * Takes the fuzz input from JSON text to a built map, ending early when it isn't a JSON object or
 * doesn't read as a plan.
 */
#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/JsonReader.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

// A layout plan as a made-world file holds it: read, its rows fitted, repaired and expanded into
// a map.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool silenced = [] {
        dioravel::Log::setSink([](std::string_view) {});
        return true;
    }();
    (void)silenced;
    auto json = dioravel::parseJsonObject(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!json)
        return 0;
    auto plan = dioravel::LayoutPlan::fromJson(*json);
    if (!plan)
        return 0;
    (void)plan->cells();
    std::optional<std::string_view> above;
    // Each row is normalized against the unmodified row before it, and the first against none.
    // `above` views a string owned by plan->grid, so the grid must not change during the loop.
    for (const std::string& row : plan->grid) {
        (void)dioravel::LayoutPlan::normalize(dioravel::LayoutPlan::stripRow(row), above);
        above = row;
    }
    dioravel::WorldSpec spec;
    // Id and seed are fixed, so that only the plan differs between inputs.
    spec.id = "fuzz";
    spec.layout = dioravel::WorldSpec::Layout::generated;
    spec.seed = 7;
    spec.plan = dioravel::PlanRepair::repaired(*plan);
    dioravel::WorldMap map { dioravel::Theme { spec } };
    return 0;
}
