#pragma once

#include "core/HalfWorld/Foundation/RawValue.h"

#include <cstdint>

namespace dioravel {

struct WorldMap;

// The twelve hand-designed map templates, stored in a spec by their raw value.
namespace Skeletons {

enum class Kind { lagoon, oasis, mountainPass, templeStairs, riverTown, harbour, island, canyon, forestClearing, plazaGrid, castleHill, swampIslands };

// Builds the template of a kind into a fresh map, with a generator seeded by seed + 4242, then
// drops the slots that cannot hold a prop.
void build(Kind kind, WorldMap& map, std::uint64_t seed);

}

template<>
struct RawValueNames<Skeletons::Kind> {
    static constexpr std::array<std::string_view, 12> names { "lagoon", "oasis", "mountainPass", "templeStairs",
        "riverTown", "harbour", "island", "canyon", "forestClearing", "plazaGrid", "castleHill", "swampIslands" };
};

}
