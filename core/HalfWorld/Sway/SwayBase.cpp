/*
 * Guesses from a prop's name how much of it bends. The name is cut into words, plural endings are
 * dropped, and the set is tested against word lists in a fixed order where the first match
 * decides. A name that matches nothing stays rigid.
 */
#include "core/HalfWorld/Sway/Sway.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_set>

namespace dioravel::Sway {

namespace {

using WordSet = std::unordered_set<std::string>;
using Words = std::span<const std::string_view>;

constexpr std::string_view rigid[] { "treehouse", "house", "stump", "log", "statue", "stone", "carving", "carved", "metal", "iron", "bronze",
    "crystal", "ice", "frozen", "petrified", "fossil", "sign", "signpost", "hut", "tower", "gate", "shrine", "fence", "wall", "bridge", "boat",
    "cart", "well", "pad", "topiary", "mosaic", "painted", "mural" };
constexpr std::string_view flags[] { "flag", "banner", "pennant", "bunting", "streamer", "windsock" };
constexpr std::string_view containers[] { "pot", "flowerpot", "planter", "tub", "vase", "basket", "box" };
constexpr std::string_view pottedPlants[] { "flower", "plant", "fern", "herb", "bloom", "flowerpot" };
constexpr std::string_view trees[] { "tree", "palm", "pine", "fir", "spruce", "cedar", "cypress", "willow", "oak", "maple", "birch", "elm",
    "bamboo", "sakura", "baobab", "acacia", "banyan", "sapling", "sequoia", "redwood", "jacaranda", "magnolia" };
constexpr std::string_view plants[] { "bush", "shrub", "hedge", "fern", "flower", "bloom", "blossom", "tulip", "daisy", "sunflower", "lavender",
    "grass", "reed", "cattail", "bulrush", "wheat", "cornfield", "maize", "barley", "crop", "plant", "vine", "kelp", "seaweed", "cane",
    "sugarcane", "herb", "weed", "thistle", "poppy", "lupin", "heather", "rose", "orchid" };

constexpr double rigidBase = 0;
constexpr double tallBase = 0.45; // trees and flags
constexpr double pottedBase = 0.5;
constexpr double plantBase = 0.3;

// The sway's own plural rule, narrower than PropLibrary::singular: "bushes" to "bush", "grasses" to
// "grass", "flowers" to "flower"; "glass" and "gas" stay; "boxes" becomes "boxe".
std::string withoutPluralEnding(const std::string& word)
{
    const Text::WordEnding ending(word);
    if (ending.endsWith("shes") || ending.endsWith("ches") || ending.endsWith("sses"))
        return ending.dropping(2);
    // The length test keeps three-letter words whole, and the "ss" test keeps "grass" and
    // "cypress" matching their list entries.
    if (ending.length() >= 4 && ending.endsWith("s") && !ending.endsWith("ss"))
        return ending.dropping(1);
    return word;
}

// "peartree": a word of at least 6 letters that ends in "tree".
bool treeCompound(const std::string& word)
{
    const Text::WordEnding ending(word);
    return ending.length() >= 6 && ending.endsWith("tree");
}

bool has(const WordSet& set, Words list)
{
    // Whole words only: "pineapple" does not match "pine".
    return std::any_of(list.begin(), list.end(), [&](std::string_view word) { return set.contains(std::string(word)); });
}

}

double base(std::string_view name)
{
    WordSet set;
    for (const std::string& word : Text::letterWords(name))
        set.insert(withoutPluralEnding(word));
    // Rigid words come first, so a "stone flower" stays still although "flower" is a plant.
    if (has(set, rigid))
        return rigidBase;
    if (has(set, flags))
        return tallBase;
    // Needs a word from both lists: "fern pot" gives 0.5, "fern" alone 0.3 and "palm pot" 0.45, as
    // "palm" is not among the potted plants. "flowerpot" is in both lists and passes by itself.
    if (has(set, containers) && has(set, pottedPlants))
        return pottedBase;
    if (has(set, trees))
        return tallBase;
    // Catches joined names missing from the tree list; "treehouse" has already returned as rigid.
    if (std::any_of(set.begin(), set.end(), treeCompound))
        return tallBase;
    // Tested after trees, so "palm bush" takes the taller base line of 0.45.
    if (has(set, plants))
        return plantBase;
    return rigidBase;
}

}
