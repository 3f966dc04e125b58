#pragma once

#include "core/Primitives/RawValue.h"

#include <cstdint>

namespace dioravel {

struct WorldSpec;

// The one liquid of a top-down world, which decides how its water is painted and lit.
namespace Liquids {

enum class Kind { sea,
    pond,
    swamp,
    lava,
    ice };

// The world spec's explicit liquid when it names a kind (pond and swamp freeze to ice on snowy or
// frozen-sea worlds); otherwise a judgement over the world spec's biome, words, sea colour and flags
// and the number of water tiles along its map's border (0 without a map). Judgements are remembered
// for the life of the process; any thread may ask.
Kind kind(const WorldSpec& spec, int borderWater);

// How many judgements ran afresh rather than from the memo.
std::uint64_t judgements();

}

template<>
struct RawValueNames<Liquids::Kind> {
    static constexpr std::array<std::string_view, 5> names { "sea", "pond", "swamp", "lava", "ice" };
};

}
