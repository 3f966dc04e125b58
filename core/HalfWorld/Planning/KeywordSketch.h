#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Planning/Keywords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The offline sketch of a layout plan: the description's words pick one of fifteen biome keys,
// whose typical shapes are painted on the sketch grid with the rivers and coasts the words ask
// for, and the things the description names become landmark cells.
namespace dioravel::KeywordSketch {

Keywords::WordSet words(std::string_view description);
// "city", "eastTemple", "swamp", "snow", "desert", "beach", "mountain", "town", "volcanic",
// "blossom", "forest", "ruins", "fae", "autumn", or "meadow" when no word list matches.
std::string biome(std::string_view description);
// The phrases after "with a", "and a", "near a"... and the named nouns, lower-case, unique, in order.
std::vector<std::string> namedThings(std::string_view description);

// The same description and seed always give the same plan.
LayoutPlan plan(std::string_view description, std::uint64_t seed);

}
