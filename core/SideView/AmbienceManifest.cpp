#include "core/SideView/AmbienceManifest.h"

#include "core/SideView/JsonDecode.h"

#include <nlohmann/json.hpp>

namespace dioravel {

AmbienceManifest AmbienceManifest::read(const nlohmann::json& value, std::string_view path)
{
    using namespace JsonDecode;
    const auto& block = object(value, path);
    AmbienceManifest manifest;
    if (const auto* biome = field(block, "biome", path, false))
        manifest.biome = string(*biome, join(path, "biome"));
    if (const auto* particles = field(block, "particles", path, false))
        manifest.particles = strings(*particles, join(path, "particles"));
    if (const auto* library = field(block, "library", path, false))
        manifest.library = strings(*library, join(path, "library"));
    if (const auto* spots = field(block, "spots", path, false)) {
        auto spotsPath = join(path, "spots");
        const auto& spotsObject = object(*spots, spotsPath);
        auto& read = manifest.spots.emplace();
        auto list = [&](std::string_view key, std::vector<std::vector<double>>& into) {
            if (const auto* entries = field(spotsObject, key, spotsPath, false))
                into = numberLists(*entries, join(spotsPath, key));
        };
        list("chimneys", read.chimneys);
        list("water", read.water);
        list("flowers", read.flowers);
    }
    return manifest;
}

}
