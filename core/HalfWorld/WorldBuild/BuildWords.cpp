/*
 * Answers yes-or-no questions about descriptions and prop names by looking up whole words in fixed
 * sets. PromptWords cuts the text, and the tests differ in which words count: some accept a match
 * anywhere, the landscape test looks at the last word alone. The sets are built on first use and
 * shared by later calls.
 */
#include "core/HalfWorld/WorldBuild/BuildWords.h"

#include "core/HalfWorld/Foundation/PromptWords.h"

#include <algorithm>

namespace dioravel::WorldBuild {

const Words& heightWords()
{
    // The set holds views, so its entries must be literals or other text that lives as long as the
    // program. Built forms such as stairs, terraces and a fortress count as height too.
    static const Words words { "mountain", "mountains", "mountainside", "hill", "hills", "hillside", "hilltop", "cliff", "cliffs",
        "clifftop", "plateau", "plateaus", "terrace", "terraces", "terraced", "mesa", "mesas", "canyon", "canyons", "highland",
        "highlands", "ridge", "ridges", "tiers", "tiered", "layers", "layered", "multilayered", "multilevel", "levels", "stairs",
        "staircase", "steps", "fortress", "acropolis", "peak", "peaks", "crag", "crags", "bluff", "bluffs", "fjord", "fjords",
        "volcano", "summit" };
    return words;
}

bool saysAny(std::string_view prompt, const Words& words)
{
    // Whole words only: there is no stemming here, so plurals and compounds such as hillside need
    // entries of their own.
    return std::ranges::any_of(PromptWords::words(prompt), [&](const std::string& word) { return words.contains(word); });
}

bool isDwelling(std::string_view name)
{
    static const Words dwellings { "yurt", "yurts", "tent", "tents", "hut", "huts", "cabin", "cabins", "camp", "teepee", "tipi", "shack", "ger" };
    // A match at any position counts, so "tent by the river" is a dwelling.
    return saysAny(name, dwellings);
}

bool isLandscape(std::string_view name)
{
    static const Words landscape { "lake", "lakes", "pond", "pool", "stream", "streams", "river", "creek", "brook", "ford", "peak",
        "peaks", "mountain", "mountains", "glacier", "meadow", "meadows", "forest", "valley", "ridge", "sea", "ocean", "shore",
        "shoreline", "slope", "slopes", "boulder", "boulders", "scree", "hill", "hills", "grass", "lagoon" };
    const std::vector<std::string> words = PromptWords::words(name);
    // The last word decides what the name is: "mountain lake" is landscape, "lake house" is not.
    // The empty test must come first, since back() needs an element.
    return !words.empty() && landscape.contains(words.back());
}

const Words& notThings()
{
    // Entries are single words, so a phrase has to be checked word by word. Landscape words such
    // as lake and hill are here as well as in the landscape set above; a change to one does not
    // reach the other.
    static const Words words { "a", "an", "the", "with", "and", "of", "in", "on", "at", "under", "over", "by", "near", "for", "from",
        "to", "into", "beside", "behind", "around", "full", "lots", "some", "many", "style", "styled", "themed", "theme", "world",
        "land", "place", "scene", "area", "cozy", "cosy", "quiet", "wild", "giant", "big", "small", "little", "tiny", "old", "ancient",
        "ruined", "overgrown", "haunted", "snowy", "sunny", "dark", "abandoned", "hidden", "floating", "lost", "sacred", "magical",
        "mystic", "red", "blue", "green", "pink", "golden", "gold", "white", "black", "purple", "night", "dawn", "dusk", "morning",
        "evening", "sunset", "sunrise", "midnight", "spring", "summer", "autumn", "winter", "fall", "rocky", "sandy", "frozen", "icy",
        "foggy", "misty", "tropical", "medieval", "modern", "futuristic", "frontier", "western", "elven", "chinese", "japanese",
        "nordic", "forest", "woods", "town", "village", "city", "hamlet", "desert", "swamp", "marsh", "beach", "coast", "shore",
        "lagoon", "island", "mountain", "mountains", "hill", "hills", "hillside", "valley", "lake", "pond", "sea", "ocean", "cove",
        "bay", "field", "fields", "meadow", "wasteland", "jungle", "plains", "canyon", "underwater", "covered", "filled", "lined",
        "festival", "colony", "kingdom", "realm", "district", "quarter", "street", "streets", "road", "path", "paths", "reef", "west",
        "east", "north", "south", "mars", "moon", "space", "planet", "sky", "outer", "deep", "high", "low", "siege" };
    return words;
}

}
