#pragma once

#include "core/HalfWorld/MapGen/PropSlot.h"
#include "core/Primitives/RawValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

struct WorldMap;

// The twelve hand-designed map templates, stored in a spec by their raw value.
namespace Skeletons {

enum class Kind { lagoon,
    oasis,
    mountainPass,
    templeStairs,
    riverTown,
    harbour,
    island,
    canyon,
    forestClearing,
    plazaGrid,
    castleHill,
    swampIslands };

// Builds the template of a kind into a fresh map, with a generator seeded by seed + 4242, then
// drops the slots that cannot hold a prop.
void build(Kind kind, WorldMap& map, std::uint64_t seed);

// The kind a description clearly asks for: its words scored against each kind's keywords, the
// best total of at least 2 (the earlier kind on a tie); none when no kind reaches 2.
std::optional<Kind> pick(std::string_view prompt);

// What a template brings along: `count` props named `name` on slots of `role`.
struct DecorEntry {
    PropSlot::Role role;
    std::string name;
    int count;
    friend bool operator==(const DecorEntry&, const DecorEntry&) = default;
};
const std::vector<DecorEntry>& decor(Kind kind);
// The decor fitted to a description: ducks for flamingos away from the tropics, no benches
// away from settlements (a log in a lagoon).
std::vector<DecorEntry> decor(Kind kind, std::optional<std::string_view> prompt);

}

template<>
struct RawValueNames<Skeletons::Kind> {
    static constexpr std::array<std::string_view, 12> names { "lagoon", "oasis", "mountainPass", "templeStairs",
        "riverTown", "harbour", "island", "canyon", "forestClearing", "plazaGrid", "castleHill", "swampIslands" };
};

}
