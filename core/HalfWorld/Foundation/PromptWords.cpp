/*
 * Turns a short description into words, trims plural endings, and offers two fixed word sets to
 * test the results against. The functions share no state and do not call one another, so the
 * caller chains them. Both sets hold lower-case single words and match exactly, which suits the
 * lower-cased letter runs that words() returns; a word taken from elsewhere has to be lower-cased
 * first.
 */
#include "core/HalfWorld/Foundation/PromptWords.h"

#include "platform/text/Text.h"

namespace dioravel::PromptWords {

std::vector<std::string> words(std::string_view text)
{
    return Text::letterWords(text);
}

std::string singularBySuffix(std::string_view word)
{
    // The rules run from the longest ending to the shortest and the first match wins. If the plain
    // "s" rule came first, "boxes" would become "boxe" instead of "box".
    const Text::WordEnding ending(word);
    // "berries" loses three letters and gains a "y", giving "berry". The length test keeps
    // four-letter words out: "ties" falls through to the last rule and becomes "tie", not "ty".
    if (ending.endsWith("ies") && ending.length() > 4)
        return ending.dropping(3) + "y";
    if (ending.endsWith("ches") || ending.endsWith("shes") || ending.endsWith("xes"))
        return ending.dropping(2);
    // Words that merely end in s come back unchanged: "glass", "cactus", "iris", and anything
    // under four characters, such as "gas".
    if (!ending.endsWith("s") || ending.endsWith("ss") || ending.endsWith("us") || ending.endsWith("is") || ending.length() < 4)
        return std::string(word);
    return ending.dropping(1);
}

const std::unordered_set<std::string_view>& filler()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The views point at string literals; adding a view of a temporary string would
    // leave it dangling. Matching is exact, so a plural needs its own entry: "edge" and "edges"
    // are both listed.
    static const std::unordered_set<std::string_view> words {
        "generate", "generated", "create", "make", "build", "draw", "render", "design", "want", "wants", "need", "needs",
        "like", "please", "show", "give", "imagine", "picture", "should", "would", "could", "can", "able", "let", "lets",
        "move", "moves", "walk", "between", "these", "those", "this", "that", "there", "here", "etc", "also", "very",
        "really", "lot", "lots", "plenty", "bunch", "full", "filled", "some", "many", "much", "few", "all", "every",
        "avatar", "player", "character", "user", "me", "my", "i", "you", "your", "its", "it", "them", "they", "we", "our",
        "center", "centre", "middle", "around", "above", "below", "under", "over", "off", "into", "onto", "across",
        "along", "inside", "outside", "top", "bottom", "left", "right", "side", "edge", "edges", "front", "back", "near",
        "far", "away", "everywhere", "interconnected", "connected", "floating", "float", "beautiful", "pretty",
        "gorgeous", "stunning", "amazing", "awesome", "epic", "cool", "cute", "nice", "lovely", "sexy", "hot",
        "attractive", "massive", "huge", "giant", "big", "large", "small", "tiny", "little", "tall", "bright", "dark",
        "colorful", "colourful", "vivid", "glowing", "shiny", "sparkly", "magic", "magical", "moonlit", "sunlit", "lit",
        "layer", "layers", "layered", "multilayered", "level", "levels", "tier", "tiers", "style", "styled", "themed",
        "theme", "vibe", "vibes", "aesthetic", "detail", "details", "detailed", "world", "scene", "place", "land", "area",
        "map", "view", "landscape", "scenery", "nature", "environment", "settlement", "garden", "gardens", "fantasy",
        "kingdom", "realm", "fairytale", "spooky", "halloween", "haunted", "festival", "busy", "lazy", "cozy", "cosy",
        "digital", "ancient", "old", "new", "rocky", "sandy", "green", "blue", "red", "pink", "purple", "black", "white",
    };
    return words;
}

const std::unordered_set<std::string_view>& places()
{
    static const std::unordered_set<std::string_view> words {
        "kyrgyzstan", "california", "tokyo", "japan", "china", "chinese", "japanese", "korea", "paris", "london", "rome",
        "roman", "italy", "egypt", "egyptian", "greece", "greek", "norway", "iceland", "scotland", "ireland", "venice",
        "mexico", "peru", "india", "tibet", "nepal", "mongolia", "sahara", "arizona", "texas", "hawaii", "alaska",
        "africa", "asia", "europe", "america", "kyoto", "shanghai", "hongkong", "seoul", "mars", "moon", "earth",
    };
    return words;
}

}
