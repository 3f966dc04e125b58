#include "core/HalfWorld/Foundation/JsonWriter.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/Primitives/JsonReader.h"

namespace dioravel {

namespace {

Result<WorldSpec::Feature> featureFromJson(const nlohmann::json& json)
{
    JsonReader reader(json);
    WorldSpec::Feature feature;
    feature.kind = reader.read("kind", JsonValue::kind<WorldSpec::Feature::Kind>);
    feature.count = reader.read("count", JsonValue::integer);
    return reader.finish(feature);
}

}

nlohmann::json WorldSpec::toJson() const
{
    nlohmann::json object = {
        { "id", id },
        { "name", name },
        { "seed", seed },
        { "layout", rawValue(layout) },
        { "palette", palette.toJson() },
        { "snow", snow },
        { "sea", rawValue(sea) },
        { "frozenSea", frozenSea },
        { "terraces", terraces },
        { "terraceDepth", terraceDepth },
        { "paving", paving },
        { "iceSheets", iceSheets },
        { "plaza", plaza },
        { "windows", rawValue(windows) },
        { "trees", rawValue(trees) },
        { "treeCount", treeCount },
        { "bushes", rawValue(bushes) },
        { "bushCount", bushCount },
        { "clutter", clutter },
        { "ruins", ruins },
        { "rocks", rocks },
        { "flowers", flowers },
    };
    using JsonWriter::putIfPresent;
    putIfPresent(object, "prompt", prompt);
    if (features) {
        nlohmann::json list = nlohmann::json::array();
        for (const Feature& feature : *features)
            list.push_back({ { "kind", rawValue(feature.kind) }, { "count", feature.count } });
        object["features"] = std::move(list);
    }
    if (walls)
        object["walls"] = rawValue(*walls);
    putIfPresent(object, "wallHeight", wallHeight);
    putIfPresent(object, "streets", streets);
    if (plan)
        object["plan"] = plan->toJson();
    putIfPresent(object, "style", style);
    putIfPresent(object, "skeleton", skeleton);
    putIfPresent(object, "keyProps", keyProps);
    putIfPresent(object, "liquid", liquid);
    putIfPresent(object, "time", time);
    putIfPresent(object, "fog", fog);
    putIfPresent(object, "ambience", ambience);
    return object;
}

Result<WorldSpec> WorldSpec::fromJson(const nlohmann::json& json)
{
    JsonReader reader(json);
    WorldSpec spec;
    spec.id = reader.read("id", JsonValue::string);
    spec.name = reader.read("name", JsonValue::string);
    spec.prompt = reader.readOptional("prompt", JsonValue::string);
    spec.seed = reader.read("seed", JsonValue::unsignedInteger);
    spec.layout = reader.read("layout", JsonValue::kind<Layout>);
    spec.palette = reader.read("palette", Palette::fromJson);
    spec.snow = reader.read("snow", JsonValue::boolean);
    spec.sea = reader.read("sea", JsonValue::kind<SeaSide>);
    spec.frozenSea = reader.read("frozenSea", JsonValue::boolean);
    spec.terraces = reader.read("terraces", JsonValue::integer);
    spec.terraceDepth = reader.read("terraceDepth", JsonValue::integer);
    spec.paving = reader.read("paving", JsonValue::real);
    spec.iceSheets = reader.read("iceSheets", JsonValue::integer);
    spec.plaza = reader.read("plaza", JsonValue::boolean);
    spec.windows = reader.read("windows", JsonValue::kind<Windows>);
    spec.trees = reader.read("trees", JsonValue::kind<Trees>);
    spec.treeCount = reader.read("treeCount", JsonValue::integer);
    spec.bushes = reader.read("bushes", JsonValue::kind<Bushes>);
    spec.bushCount = reader.read("bushCount", JsonValue::integer);
    spec.clutter = reader.read("clutter", JsonValue::integer);
    spec.ruins = reader.read("ruins", JsonValue::integer);
    spec.rocks = reader.read("rocks", JsonValue::integer);
    spec.flowers = reader.read("flowers", JsonValue::real);
    spec.features = reader.readOptionalArray("features", featureFromJson);
    spec.walls = reader.readOptional("walls", JsonValue::kind<Walls>);
    spec.wallHeight = reader.readOptional("wallHeight", JsonValue::integer);
    spec.streets = reader.readOptional("streets", JsonValue::boolean);
    spec.plan = reader.readOptional("plan", LayoutPlan::fromJson);
    spec.style = reader.readOptional("style", JsonValue::string);
    spec.skeleton = reader.readOptional("skeleton", JsonValue::string);
    spec.keyProps = reader.readOptionalArray("keyProps", JsonValue::string);
    spec.liquid = reader.readOptional("liquid", JsonValue::string);
    spec.time = reader.readOptional("time", JsonValue::string);
    spec.fog = reader.readOptional("fog", JsonValue::real);
    spec.ambience = reader.readOptionalArray("ambience", JsonValue::string);
    return reader.finish(std::move(spec));
}

}
