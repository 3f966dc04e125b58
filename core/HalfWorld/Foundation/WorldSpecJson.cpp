/*
 * Converts world specs and their features to and from JSON by way of two field tables. Each entry
 * ties a key to a member and to the converter for its value, and the same table drives both
 * reading and writing, so the two directions cannot disagree on a key. The feature table is used
 * through two small functions, which the spec table names in turn.
 */
#include "core/HalfWorld/Foundation/JsonFields.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

namespace dioravel {

namespace {

using JsonFields::field;
using Feature = WorldSpec::Feature;

// Must stand above the two functions that use it, as they must stand above specFields, which
// refers to them.
const auto featureFields = std::tuple {
    field("kind", &Feature::kind, JsonValue::kind<Feature::Kind>),
    field("count", &Feature::count, JsonValue::integer),
};

// Gives a single feature the one-argument form that the readers in specFields share, as
// Palette::fromJson does. The features entry names this reader for one element, though the member
// is a vector.
Result<Feature> featureFromJson(const nlohmann::json& json)
{
    return JsonFields::read<Feature>(json, featureFields);
}

// The features entry is the only one that names a writer as well as a reader.
nlohmann::json featureToJson(const Feature& feature)
{
    return JsonFields::write(feature, featureFields);
}

// In reading order: a file with several faults is told about the first of them.
const auto specFields = std::tuple {
    field("id", &WorldSpec::id, JsonValue::string),
    field("name", &WorldSpec::name, JsonValue::string),
    field("prompt", &WorldSpec::prompt, JsonValue::string),
    field("seed", &WorldSpec::seed, JsonValue::unsignedInteger),
    field("layout", &WorldSpec::layout, JsonValue::kind<WorldSpec::Layout>),
    field("palette", &WorldSpec::palette, Palette::fromJson),
    field("snow", &WorldSpec::snow, JsonValue::boolean),
    field("sea", &WorldSpec::sea, JsonValue::kind<WorldSpec::SeaSide>),
    field("frozenSea", &WorldSpec::frozenSea, JsonValue::boolean),
    field("terraces", &WorldSpec::terraces, JsonValue::integer),
    field("terraceDepth", &WorldSpec::terraceDepth, JsonValue::integer),
    field("paving", &WorldSpec::paving, JsonValue::real),
    field("iceSheets", &WorldSpec::iceSheets, JsonValue::integer),
    field("plaza", &WorldSpec::plaza, JsonValue::boolean),
    field("windows", &WorldSpec::windows, JsonValue::kind<WorldSpec::Windows>),
    field("trees", &WorldSpec::trees, JsonValue::kind<WorldSpec::Trees>),
    field("treeCount", &WorldSpec::treeCount, JsonValue::integer),
    field("bushes", &WorldSpec::bushes, JsonValue::kind<WorldSpec::Bushes>),
    field("bushCount", &WorldSpec::bushCount, JsonValue::integer),
    field("clutter", &WorldSpec::clutter, JsonValue::integer),
    field("ruins", &WorldSpec::ruins, JsonValue::integer),
    field("rocks", &WorldSpec::rocks, JsonValue::integer),
    field("flowers", &WorldSpec::flowers, JsonValue::real),
    field("features", &WorldSpec::features, featureFromJson, featureToJson),
    field("walls", &WorldSpec::walls, JsonValue::kind<WorldSpec::Walls>),
    field("wallHeight", &WorldSpec::wallHeight, JsonValue::integer),
    field("streets", &WorldSpec::streets, JsonValue::boolean),
    field("plan", &WorldSpec::plan, LayoutPlan::fromJson),
    field("style", &WorldSpec::style, JsonValue::string),
    field("skeleton", &WorldSpec::skeleton, JsonValue::string),
    field("keyProps", &WorldSpec::keyProps, JsonValue::string),
    field("liquid", &WorldSpec::liquid, JsonValue::string),
    field("time", &WorldSpec::time, JsonValue::string),
    field("fog", &WorldSpec::fog, JsonValue::real),
    field("ambience", &WorldSpec::ambience, JsonValue::string),
};

}

// A member of WorldSpec reaches the file only through its entry in specFields. A new member
// without one would be lost on saving and come back with its default.
nlohmann::json WorldSpec::toJson() const
{
    return JsonFields::write(*this, specFields);
}

Result<WorldSpec> WorldSpec::fromJson(const nlohmann::json& json)
{
    return JsonFields::read<WorldSpec>(json, specFields);
}

}
