/*
 * Turns the manifest's JSON text into a BakedManifest without opening any of the files it names.
 * The required keys are strict, and one bad value rejects the whole manifest; crowns and
 * background are optional, and bad values there are passed over. Upper limits on the sizes are not
 * checked here but in LoadedBakedWorld::load().
 */
#include "core/HalfWorld/Baked/BakedManifest.h"

#include "platform/files/JsonText.h"

#include "core/Primitives/JsonReader.h"

#include <nlohmann/json.hpp>

namespace dioravel {

namespace {

using nlohmann::json;

std::optional<MapPoint> point(const json& value)
{
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return std::nullopt;
    return MapPoint { value[0].get<double>(), value[1].get<double>() };
}

// A missing key and a value that cannot be read as an int both give none, so the caller needs a
// single test.
std::optional<int> integerAt(const json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    Result<int> read = JsonValue::integer(*found);
    return read ? std::optional<int>(*read) : std::nullopt;
}

// The first entry of each known name wins; entries without two strings make the list unreadable.
bool readLayers(const json& layers, BakedManifest& manifest)
{
    if (!layers.is_array())
        return false;
    // Flags are needed because the manifest's file names already hold defaults and cannot show
    // whether an entry was seen.
    bool world = false, depth = false, walk = false;
    for (const json& layer : layers) {
        if (!layer.is_object())
            return false;
        auto name = layer.find("name");
        auto file = layer.find("file");
        if (name == layer.end() || file == layer.end() || !name->is_string() || !file->is_string())
            return false;
        const std::string& n = name->get_ref<const std::string&>();
        const std::string& f = file->get_ref<const std::string&>();
        // A repeated or unknown name matches no branch and is ignored, though its entry has
        // already had to carry two strings.
        if (n == "world" && !world)
            manifest.worldFile = f, world = true;
        else if (n == "depth" && !depth)
            manifest.depthFile = f, depth = true;
        else if (n == "walk" && !walk)
            manifest.walkFile = f, walk = true;
    }
    return true;
}

}

std::optional<BakedManifest> BakedManifest::parse(std::string_view text)
{
    Result<json> parsed = JsonText::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const json& root = *parsed;
    BakedManifest manifest;
    auto width = integerAt(root, "width");
    auto height = integerAt(root, "height");
    auto margin = integerAt(root, "margin");
    auto tile = integerAt(root, "tile");
    // The tile must be positive because it is used as a divisor later on. The margin has no lower
    // bound.
    if (!width || !height || !margin || !tile || *width < 1 || *height < 1 || *tile < 1)
        return std::nullopt;
    manifest.width = *width;
    manifest.height = *height;
    manifest.margin = *margin;
    manifest.tile = *tile;

    auto spawn = root.find("spawn");
    auto focus = root.find("focus");
    if (spawn == root.end() || focus == root.end())
        return std::nullopt;
    auto spawnPoint = point(*spawn);
    auto focusPoint = point(*focus);
    if (!spawnPoint || !focusPoint)
        return std::nullopt;
    manifest.spawn = *spawnPoint;
    manifest.focus = *focusPoint;

    auto layers = root.find("layers");
    // The key is required, but an empty list passes and leaves the three default file names in
    // place.
    if (layers == root.end() || !readLayers(*layers, manifest))
        return std::nullopt;

    if (auto crowns = root.find("crowns"); crowns != root.end() && crowns->is_array()) {
        for (const json& crown : *crowns) {
            // A malformed crown is dropped by itself; the others keep their order.
            if (auto p = point(crown))
                manifest.crowns.push_back(*p);
        }
    }
    if (auto background = root.find("background"); background != root.end() && background->is_string()) {
        // A colour that cannot be read leaves defaultBackground in place.
        if (auto colour = RGBA::fromHex(background->get_ref<const std::string&>()))
            manifest.background = *colour;
    }
    return manifest;
}

}
