#pragma once

#include <string_view>
#include <unordered_set>

// The word tests a world build makes on descriptions and on the names of custom props.
namespace dioravel::WorldBuild {

using Words = std::unordered_set<std::string_view>;

// Words that speak of height: without one, a world gets no raised ground.
const Words& heightWords();
// The prompt's words (cut at every character that is not a letter) share one of the set.
bool saysAny(std::string_view prompt, const Words& words);

// A name with a tent, hut, yurt or cabin word in it.
bool isDwelling(std::string_view name);
// A name whose last word is a piece of landscape (a lake, a peak, a meadow): the map draws those.
bool isLandscape(std::string_view name);
// Words that never name a thing of a world.
const Words& notThings();

}
