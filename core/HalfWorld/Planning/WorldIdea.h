#pragma once

#include "core/HalfWorld/Foundation/BaseColors.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

class RandomSource;

// What a description says about a top-down world before any limit: counts may hold any value,
// spec() clamps them.
struct WorldIdea {
    using Kind = WorldSpec::Feature::Kind;

    std::string name;
    bool snow = false;
    WorldSpec::SeaSide sea = WorldSpec::SeaSide::none;
    bool frozenSea = false;
    std::int64_t terraces = 1;
    std::int64_t paving = 0;
    std::int64_t iceSheets = 0;
    bool plaza = false;
    WorldSpec::Windows windows = WorldSpec::Windows::square;
    WorldSpec::Trees trees = WorldSpec::Trees::leafy;
    std::int64_t treeCount = 0;
    WorldSpec::Bushes bushes = WorldSpec::Bushes::leafy;
    std::int64_t bushCount = 0;
    std::int64_t clutter = 0;
    std::int64_t ruins = 0;
    std::int64_t rocks = 0;
    std::int64_t flowers = 0;
    BaseColors colors;
    std::map<Kind, std::int64_t> features;
    std::optional<WorldSpec::Walls> walls;
    std::int64_t wallHeight = 2;
    bool streets = false;

    // A generated world's spec: every count clamped, the seed from the prompt, a new id.
    WorldSpec spec(std::string_view prompt, RandomSource& random) const;

    // The name's first four words (letters and numbers, lower-cased) joined by "-", or "world",
    // then "-" and four characters drawn from an alphabet without look-alikes.
    static std::string makeID(std::string_view name, RandomSource& random);

    // The id's random tail draws from these 31 characters.
    static constexpr std::string_view idAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";

    friend bool operator==(const WorldIdea&, const WorldIdea&) = default;
};

}
