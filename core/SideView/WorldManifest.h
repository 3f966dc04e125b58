#pragma once

#include "core/SideView/AmbienceManifest.h"
#include "core/SideView/VillageSpot.h"
#include "platform/base/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel::WorldSource {

// The "manifest.json" of a side-view world folder.
struct Manifest {
    struct Planes {
        std::string far;
        std::string ground;
        std::string front;
    };
    struct Sway {
        std::optional<std::string> ground;
        std::optional<std::string> front;
    };

    std::optional<std::string> id;
    std::vector<std::string> sky;
    Planes planes;
    std::optional<VillageSpot> village;
    std::optional<Sway> sway;
    std::optional<std::string> description;
    std::optional<AmbienceManifest> ambience;

    // Unknown keys are ignored; the error describes the first key that is missing or of a wrong type.
    static Result<Manifest> decode(std::string_view json);
};

}
