#pragma once

#include "core/HalfWorld/MapGen/MapPoint.h"
#include "core/Primitives/RGBA.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// "manifest.json" of a pre-rendered world folder.
struct BakedManifest {
    static constexpr RGBA defaultBackground { 74, 90, 52, 255 };

    int width = 0;
    int height = 0;
    int margin = 0;
    int tile = 0;
    MapPoint spawn;
    MapPoint focus;
    std::vector<MapPoint> crowns;
    RGBA background = defaultBackground;
    // The layers' file names: the first "world", "depth" and "walk" entries, else the defaults.
    std::string worldFile = "world.png";
    std::string depthFile = "depth.bin";
    std::string walkFile = "walk.bin";

    // None for text that is no JSON object, a missing or mistyped required key, a side or tile
    // below 1, or a spawn or focus that is not exactly two numbers.
    static std::optional<BakedManifest> parse(std::string_view text);
};

}
