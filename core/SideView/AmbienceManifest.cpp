/*
 * Turns the ambience block into a plain struct, one optional key at a time. The small helpers
 * check a JSON value's shape and serve as readers for readOptional(); numberLists() uses numbers()
 * for its elements.
 */
#include "core/SideView/AmbienceManifest.h"

#include "core/Primitives/JsonReader.h"

namespace dioravel {

namespace {

Result<std::vector<std::string>> strings(const nlohmann::json& value)
{
    return JsonValue::array(value, JsonValue::string, "an array of strings");
}

Result<std::vector<double>> numbers(const nlohmann::json& value)
{
    // The same text as in numberLists(), the only caller, so a fault at either level names the
    // whole expected shape.
    return JsonValue::array(value, JsonValue::real, "an array of number arrays");
}

Result<std::vector<std::vector<double>>> numberLists(const nlohmann::json& value)
{
    return JsonValue::array(value, numbers, "an array of number arrays");
}

}

AmbienceManifest AmbienceManifest::read(JsonReader& block)
{
    AmbienceManifest manifest;
    manifest.biome = block.readOptional("biome", JsonValue::string);
    manifest.particles = block.readOptional("particles", strings);
    manifest.library = block.readOptional("library", strings);
    if (std::optional<JsonReader> spots = block.optionalObject("spots")) {
        // An empty "spots" object still sets the field, with three empty lists, and so stays
        // distinct from a missing one.
        Spots& read = manifest.spots.emplace();
        read.chimneys = spots->readOptional("chimneys", numberLists).value_or(std::vector<std::vector<double>>());
        read.water = spots->readOptional("water", numberLists).value_or(std::vector<std::vector<double>>());
        read.flowers = spots->readOptional("flowers", numberLists).value_or(std::vector<std::vector<double>>());
    }
    return manifest;
}

}
