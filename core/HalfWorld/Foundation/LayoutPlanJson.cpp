#include "core/HalfWorld/Foundation/JsonWriter.h"
#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/Primitives/JsonReader.h"

namespace dioravel {

namespace {

using JsonWriter::putIfPresent;

void putOptionalList(nlohmann::json& object, const char* key, const std::optional<std::vector<LayoutPlan::CustomProp>>& list)
{
    if (!list)
        return;
    nlohmann::json array = nlohmann::json::array();
    for (const LayoutPlan::CustomProp& item : *list)
        array.push_back(item.toJson());
    object[key] = std::move(array);
}

}

nlohmann::json LayoutPlan::PlannedProp::toJson() const
{
    return { { "kind", kind }, { "c", c }, { "r", r } };
}

Result<LayoutPlan::PlannedProp> LayoutPlan::PlannedProp::fromJson(const nlohmann::json& json)
{
    JsonReader reader(json);
    PlannedProp prop;
    prop.kind = reader.read("kind", JsonValue::string);
    prop.c = reader.read("c", JsonValue::integer);
    prop.r = reader.read("r", JsonValue::integer);
    return reader.finish(prop);
}

nlohmann::json LayoutPlan::CustomProp::toJson() const
{
    nlohmann::json object = { { "name", name }, { "description", description }, { "c", c }, { "r", r }, { "size", size } };
    putIfPresent(object, "count", count);
    return object;
}

Result<LayoutPlan::CustomProp> LayoutPlan::CustomProp::fromJson(const nlohmann::json& json)
{
    JsonReader reader(json);
    CustomProp prop;
    prop.name = reader.read("name", JsonValue::string);
    prop.description = reader.read("description", JsonValue::string);
    prop.c = reader.read("c", JsonValue::integer);
    prop.r = reader.read("r", JsonValue::integer);
    prop.size = reader.read("size", JsonValue::string);
    prop.count = reader.readOptional("count", JsonValue::integer);
    return reader.finish(prop);
}

nlohmann::json LayoutPlan::toJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["grid"] = grid;
    object["props"] = nlohmann::json::array();
    for (const PlannedProp& prop : props)
        object["props"].push_back(prop.toJson());
    object["customs"] = nlohmann::json::array();
    for (const CustomProp& custom : customs)
        object["customs"].push_back(custom.toJson());
    putIfPresent(object, "biome", biome);
    putIfPresent(object, "light", light);
    putOptionalList(object, "decor", decor);
    putIfPresent(object, "style", style);
    putIfPresent(object, "styleNote", styleNote);
    putOptionalList(object, "buildings", buildings);
    putIfPresent(object, "liquid", liquid);
    putIfPresent(object, "forest", forest);
    return object;
}

Result<LayoutPlan> LayoutPlan::fromJson(const nlohmann::json& json)
{
    JsonReader reader(json);
    LayoutPlan plan;
    plan.grid = reader.readArray("grid", JsonValue::string);
    plan.props = reader.readArray("props", PlannedProp::fromJson);
    plan.customs = reader.readArray("customs", CustomProp::fromJson);
    plan.biome = reader.readOptional("biome", JsonValue::string);
    plan.light = reader.readOptional("light", JsonValue::string);
    plan.decor = reader.readOptionalArray("decor", CustomProp::fromJson);
    plan.style = reader.readOptional("style", JsonValue::string);
    plan.styleNote = reader.readOptional("styleNote", JsonValue::string);
    plan.buildings = reader.readOptionalArray("buildings", CustomProp::fromJson);
    plan.liquid = reader.readOptional("liquid", JsonValue::string);
    plan.forest = reader.readOptional("forest", JsonValue::boolean);
    return reader.finish(plan);
}

}
