#pragma once

#include <cstdint>

namespace dioravel {

struct WorldSpec;

// The look of a generated world's ground, judged from keywords of its prompt and name, its plan's
// biome and its snow flag. Compared and switched on only; never stored.
enum class GroundTheme { candy,
    volcanic,
    autumn,
    bamboo,
    rockyCoast,
    swamp,
    desert,
    snow,
    plain };

namespace GroundThemes {

// The ground theme of a world spec, remembered per world spec for the life of the process; any thread may ask.
GroundTheme of(const WorldSpec& spec);

// How many specs were judged afresh rather than answered from the memo.
std::uint64_t judgements();

}

}
