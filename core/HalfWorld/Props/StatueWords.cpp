/*
 * Answers two word lookups from hash sets that are built on the first call and then kept; matching
 * is exact and case-sensitive.
 */
#include "core/HalfWorld/Props/StatueWords.h"

#include <unordered_set>

namespace dioravel::PropLibrary {

bool isStatueWord(std::string_view word)
{
    // The views point at string literals, which live as long as the program.
    static const std::unordered_set<std::string_view> set {
        "statue",
        "statues",
        "sculpture",
        "monument",
        "carving",
        "carved",
        "effigy",
        "idol",
        "bust",
        "figurine",
        "memorial",
        "stone",
        "marble",
        "bronze",
        "golden",
        "gold",
        "jade",
        "obsidian",
        "granite",
        "sandstone",
        "ice",
        "crystal",
        "wooden",
        "porcelain",
    };
    return set.contains(word);
}

bool isStatueMarker(std::string_view word)
{
    // Each entry also stands in the set above; a word added here must be added there too to keep
    // that true.
    static const std::unordered_set<std::string_view> set {
        "statue",
        "sculpture",
        "monument",
        "carving",
        "carved",
        "effigy",
        "idol",
        "bust",
        "figurine",
        "memorial",
    };
    return set.contains(word);
}

}
