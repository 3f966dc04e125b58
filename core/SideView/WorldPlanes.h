#pragma once

#include "core/Primitives/RGBA.h"
#include "core/SideView/AmbienceManifest.h"
#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace dioravel {

using SharedImage = std::shared_ptr<const Image>;

// A loaded side-view world: four 896 x 512 planes and what the manifest says about them.
// Copies share the pictures.
struct WorldPlanes {
    SharedImage sky;
    SharedImage far;
    SharedImage ground; // its opaque pixels are the walkable ground
    SharedImage front;
    RGBA skyTop;
    std::optional<Point> village;
    bool generated = false; // loaded from a folder, not the drawn placeholder world
    SharedImage swayGround; // may be null
    SharedImage swayFront; // may be null
    // The manifest's ambience block, when it has one; the scene builds the ambience from it.
    std::optional<AmbienceManifest> ambience;
    std::string description;
    std::optional<std::filesystem::path> libraryRoot;
};

}
