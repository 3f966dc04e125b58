#include "core/SideView/WorldManifest.h"

#include "core/SideView/JsonDecode.h"

#include <nlohmann/json.hpp>

namespace dioravel::WorldSource {

namespace {

using nlohmann::json;

std::optional<std::string> optionalString(const json& object, std::string_view key, std::string_view path)
{
    if (const auto* value = JsonDecode::field(object, key, path, false))
        return JsonDecode::string(*value, JsonDecode::join(path, key));
    return std::nullopt;
}

std::string requiredString(const json& object, std::string_view key, std::string_view path)
{
    return JsonDecode::string(*JsonDecode::field(object, key, path, true), JsonDecode::join(path, key));
}

Manifest readManifest(const json& root)
{
    using namespace JsonDecode;
    Manifest manifest;
    manifest.id = optionalString(root, "id", "");
    manifest.sky = strings(*field(root, "sky", "", true), "sky");
    const auto& planes = object(*field(root, "planes", "", true), "planes");
    manifest.planes = { requiredString(planes, "far", "planes"), requiredString(planes, "ground", "planes"),
        requiredString(planes, "front", "planes") };
    if (const auto* village = field(root, "village", "", false)) {
        const auto& spot = object(*village, "village");
        manifest.village = VillageSpot { integer(*field(spot, "x", "village", true), "village.x"),
            integer(*field(spot, "y", "village", true), "village.y") };
    }
    if (const auto* sway = field(root, "sway", "", false)) {
        const auto& masks = object(*sway, "sway");
        manifest.sway = Manifest::Sway { optionalString(masks, "ground", "sway"), optionalString(masks, "front", "sway") };
    }
    manifest.description = optionalString(root, "description", "");
    if (const auto* ambience = field(root, "ambience", "", false))
        manifest.ambience = AmbienceManifest::read(*ambience, "ambience");
    return manifest;
}

}

Result<Manifest> Manifest::decode(std::string_view text)
{
    return JsonDecode::decode<Manifest>(text, readManifest);
}

}
