#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class JsonReader;

// The "ambience" block of a world manifest, as written; every key is optional. What it means for
// the world (defaults, known particle kinds) is decided where the ambience is built from it.
struct AmbienceManifest {
    struct Spots {
        std::vector<std::vector<double>> chimneys;
        std::vector<std::vector<double>> water;
        std::vector<std::vector<double>> flowers;

        friend bool operator==(const Spots&, const Spots&) = default;
    };

    std::optional<std::string> biome;
    std::optional<std::vector<std::string>> particles;
    std::optional<Spots> spots;
    std::optional<std::vector<std::string>> library; // accepted, not used

    // Reads the block; a key of a wrong type fails in `block`.
    static AmbienceManifest read(JsonReader& block);

    friend bool operator==(const AmbienceManifest&, const AmbienceManifest&) = default;
};

}
