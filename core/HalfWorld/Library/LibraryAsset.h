#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// One sprite asset of the asset library: a folder holding a manifest and one horizontal strip of
// frames. Equal and hashed by id and folder only.
struct LibraryAsset {
    struct Size {
        std::int64_t w = 0;
        std::int64_t h = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct Anchor {
        double x = 0;
        double y = 0;
        friend bool operator==(const Anchor&, const Anchor&) = default;
    };
    struct Motion {
        std::string kind;
        double speed = 0;
        double amplitude = 0;
        friend bool operator==(const Motion&, const Motion&) = default;
    };
    struct State {
        std::int64_t first = 0;
        std::int64_t count = 0;
        friend bool operator==(const State&, const State&) = default;
    };

    // The category folders a library without an index is scanned in, in this order.
    static constexpr std::array<std::string_view, 8> categories { "sky", "tree", "plant", "rock", "creature", "structure", "water", "effect" };

    // Manifest numbers beyond these are refused (sizes) or clamped (counts) before anything is
    // allocated for them: no sheet that decodes is wider or taller than a side.
    static constexpr std::int64_t maxSide = 16384;
    static constexpr std::int64_t maxFrames = 16384;
    static constexpr std::int64_t maxScale = 64;
    static constexpr std::int64_t maxFootprint = 1024;

    std::string id;
    std::string category;
    std::vector<std::string> tags; // lower case
    std::vector<std::string> biomes { "any" }; // lower case
    Size size;
    std::int64_t frames = 1;
    double fps = 0;
    bool loop = false;
    Anchor anchor; // the foot point within a frame, pixels from its top-left corner
    std::string layer;
    double sway = 0; // 0...1
    Size footprint; // blocked ground, tiles
    std::vector<std::string> time { "any" }; // lower case
    std::int64_t scale = 1;
    std::optional<Motion> motion;
    std::map<std::string, State> states; // named frame ranges
    std::filesystem::path folder;

    // The asset a manifest object describes, or none when "id", "category" or "size" fails. A
    // size beyond maxSide, or any number that is not finite, fails too; out-of-range counts are
    // clamped.
    static std::optional<LibraryAsset> fromJson(const nlohmann::json& manifest, std::filesystem::path folder);

    // The lower-cased id cut at every "-" and "_", empty pieces dropped.
    std::vector<std::string> idPieces() const;

    friend bool operator==(const LibraryAsset& a, const LibraryAsset& b) { return a.id == b.id && a.folder == b.folder; }
};

}

template<>
struct std::hash<dioravel::LibraryAsset> {
    std::size_t operator()(const dioravel::LibraryAsset& asset) const noexcept
    {
        std::size_t h = std::hash<std::string> {}(asset.id);
        return h ^ (std::hash<std::string> {}(asset.folder.string()) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    }
};
