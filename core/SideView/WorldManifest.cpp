/*
 * Turns the manifest text into a Manifest in one pass, with a JsonReader on the root object and
 * nested readers for the blocks inside it. The read calls hand back plain values, so apart from
 * text that does not parse, failures surface only in the result of finish.
 */
#include "core/SideView/WorldManifest.h"

#include "core/Primitives/JsonReader.h"

namespace dioravel::WorldSource {

namespace {

Result<std::vector<std::string>> strings(const nlohmann::json& value)
{
    return JsonValue::array(value, JsonValue::string, "an array of strings");
}

}

Result<Manifest> Manifest::decode(std::string_view text)
{
    Result<nlohmann::json> root = parseJsonObject(text);
    if (!root)
        return root.error();
    JsonReader reader = JsonReader::withPath(*root, "");
    Manifest manifest;
    manifest.id = reader.readOptional("id", JsonValue::string);
    manifest.sky = reader.read("sky", strings);
    JsonReader planes = reader.object("planes");
    manifest.planes = { planes.read("far", JsonValue::string), planes.read("ground", JsonValue::string),
        planes.read("front", JsonValue::string) };
    // The block may be left out, but once present it needs both x and y.
    if (std::optional<JsonReader> village = reader.optionalObject("village"))
        manifest.village = VillageSpot { village->read("x", JsonValue::integer64), village->read("y", JsonValue::integer64) };
    // Either name may be missing here, so a sway that is set can still name no mask.
    if (std::optional<JsonReader> sway = reader.optionalObject("sway"))
        manifest.sway = Manifest::Sway { sway->readOptional("ground", JsonValue::string), sway->readOptional("front", JsonValue::string) };
    manifest.description = reader.readOptional("description", JsonValue::string);
    if (std::optional<JsonReader> ambience = reader.optionalObject("ambience"))
        manifest.ambience = AmbienceManifest::read(*ambience);
    return reader.finish(std::move(manifest));
}

}
