/*
 * Turns layout plans, their planned props and their custom props into JSON and back. Each type has
 * one table that pairs a key with a member and a reader for its value, and that table serves both
 * toJson and fromJson, so the two directions cannot drift apart in their keys. The plan's table
 * names the props' own fromJson for its lists, so nested items are read through the smaller
 * tables.
 */
#include "core/HalfWorld/Foundation/JsonFields.h"
#include "core/HalfWorld/Foundation/LayoutPlan.h"

namespace dioravel {

namespace {

using JsonFields::field;
using PlannedProp = LayoutPlan::PlannedProp;
using CustomProp = LayoutPlan::CustomProp;

// Each list in reading order: a file with several faults is told about the first of them.
const auto plannedPropFields = std::tuple {
    field("kind", &PlannedProp::kind, JsonValue::string),
    field("c", &PlannedProp::c, JsonValue::integer),
    field("r", &PlannedProp::r, JsonValue::integer),
};

// Shared by customs, decor and buildings, which are all lists of CustomProp.
const auto customPropFields = std::tuple {
    field("name", &CustomProp::name, JsonValue::string),
    field("description", &CustomProp::description, JsonValue::string),
    field("c", &CustomProp::c, JsonValue::integer),
    field("r", &CustomProp::r, JsonValue::integer),
    field("size", &CustomProp::size, JsonValue::string),
    field("count", &CustomProp::count, JsonValue::integer),
};

// A member added to LayoutPlan needs an entry here too. The defaulted equality compares it at
// once, so without the entry a plan that sets it would differ from its own round trip.
const auto planFields = std::tuple {
    field("grid", &LayoutPlan::grid, JsonValue::string),
    field("props", &LayoutPlan::props, PlannedProp::fromJson),
    field("customs", &LayoutPlan::customs, CustomProp::fromJson),
    field("biome", &LayoutPlan::biome, JsonValue::string),
    field("light", &LayoutPlan::light, JsonValue::string),
    field("decor", &LayoutPlan::decor, CustomProp::fromJson),
    field("style", &LayoutPlan::style, JsonValue::string),
    field("styleNote", &LayoutPlan::styleNote, JsonValue::string),
    field("buildings", &LayoutPlan::buildings, CustomProp::fromJson),
    field("liquid", &LayoutPlan::liquid, JsonValue::string),
    field("forest", &LayoutPlan::forest, JsonValue::boolean),
};

}

nlohmann::json LayoutPlan::PlannedProp::toJson() const
{
    return JsonFields::write(*this, plannedPropFields);
}

Result<LayoutPlan::PlannedProp> LayoutPlan::PlannedProp::fromJson(const nlohmann::json& json)
{
    return JsonFields::read<PlannedProp>(json, plannedPropFields);
}

nlohmann::json LayoutPlan::CustomProp::toJson() const
{
    return JsonFields::write(*this, customPropFields);
}

Result<LayoutPlan::CustomProp> LayoutPlan::CustomProp::fromJson(const nlohmann::json& json)
{
    return JsonFields::read<CustomProp>(json, customPropFields);
}

nlohmann::json LayoutPlan::toJson() const
{
    return JsonFields::write(*this, planFields);
}

Result<LayoutPlan> LayoutPlan::fromJson(const nlohmann::json& json)
{
    return JsonFields::read<LayoutPlan>(json, planFields);
}

}
