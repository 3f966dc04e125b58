#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/Primitives/RawValue.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

// Everything one top-down world is made from; saved as the JSON of its fields.
struct WorldSpec {
    enum class Layout { village,
        arctic,
        generated,
        baked };
    enum class SeaSide { none,
        west,
        east };
    enum class Windows { square,
        arched,
        none };
    enum class Trees { leafy,
        pine,
        none };
    enum class Bushes { leafy,
        berry,
        none };
    enum class Walls { brick,
        cliff };

    struct Feature {
        enum class Kind { cactus,
            palm,
            cottage,
            townhouse,
            tower,
            stall,
            pagoda,
            hall,
            torii,
            lantern,
            streetlamp,
            crag };
        Kind kind = Kind::cactus;
        int count = 0;

        friend bool operator==(const Feature&, const Feature&) = default;
    };

    std::string id;
    std::string name;
    std::optional<std::string> prompt;
    std::uint64_t seed = 0;
    Layout layout = Layout::generated;
    Palette palette;
    bool snow = false;
    SeaSide sea = SeaSide::none;
    bool frozenSea = false;
    int terraces = 1;
    int terraceDepth = 0;
    double paving = 0;
    int iceSheets = 0;
    bool plaza = false;
    Windows windows = Windows::square;
    Trees trees = Trees::leafy;
    int treeCount = 0;
    Bushes bushes = Bushes::leafy;
    int bushCount = 0;
    int clutter = 0;
    int ruins = 0;
    int rocks = 0;
    double flowers = 0;
    std::optional<std::vector<Feature>> features;
    std::optional<Walls> walls;
    std::optional<int> wallHeight;
    std::optional<bool> streets;
    std::optional<LayoutPlan> plan;
    std::optional<std::string> style;
    std::optional<std::string> skeleton;
    std::optional<std::vector<std::string>> keyProps;
    std::optional<std::string> liquid;
    std::optional<std::string> time;
    std::optional<double> fog;
    std::optional<std::vector<std::string>> ambience;

    // The sum of the counts of every feature of this kind, as stored, held within +-maxCount so
    // that callers may add up the counts of several kinds; 0 without features.
    static constexpr int maxCount = 1 << 24;
    int count(Feature::Kind kind) const;
    // Rows of wall face under a terrace edge: wallHeight clamped to 2...4, 2 when absent.
    int faceRows() const;

    // The built-in worlds: the village, the arctic and the pre-rendered Kestrow (shown when its
    // folder is found).
    static const WorldSpec& village();
    static const WorldSpec& arctic();
    static const WorldSpec& kestrow();

    // Optional fields are written only when present. Reading needs the 23 required fields in
    // their exact forms (the seed a non-negative JSON integer, all 64 bits); a missing or null
    // optional is absent; unknown keys are ignored.
    nlohmann::json toJson() const;
    static Result<WorldSpec> fromJson(const nlohmann::json& json);

    friend bool operator==(const WorldSpec&, const WorldSpec&) = default;
};

template<>
struct RawValueNames<WorldSpec::Layout> {
    static constexpr std::array<std::string_view, 4> names { "village", "arctic", "generated", "baked" };
};
template<>
struct RawValueNames<WorldSpec::SeaSide> {
    static constexpr std::array<std::string_view, 3> names { "none", "west", "east" };
};
template<>
struct RawValueNames<WorldSpec::Windows> {
    static constexpr std::array<std::string_view, 3> names { "square", "arched", "none" };
};
template<>
struct RawValueNames<WorldSpec::Trees> {
    static constexpr std::array<std::string_view, 3> names { "leafy", "pine", "none" };
};
template<>
struct RawValueNames<WorldSpec::Bushes> {
    static constexpr std::array<std::string_view, 3> names { "leafy", "berry", "none" };
};
template<>
struct RawValueNames<WorldSpec::Walls> {
    static constexpr std::array<std::string_view, 2> names { "brick", "cliff" };
};
template<>
struct RawValueNames<WorldSpec::Feature::Kind> {
    static constexpr std::array<std::string_view, 12> names { "cactus", "palm", "cottage", "townhouse", "tower", "stall",
        "pagoda", "hall", "torii", "lantern", "streetlamp", "crag" };
};

}

template<>
struct std::hash<dioravel::WorldSpec::Feature> {
    std::size_t operator()(const dioravel::WorldSpec::Feature& feature) const noexcept;
};
template<>
struct std::hash<dioravel::WorldSpec> {
    std::size_t operator()(const dioravel::WorldSpec& spec) const noexcept;
};
