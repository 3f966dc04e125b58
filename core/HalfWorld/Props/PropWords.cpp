/*
 * Reduces a phrase to the words that carry its meaning. The function words splits the text, drops
 * stop words and passes the others to singular, which tries a table of irregular plurals before
 * its suffix rules. The stop test comes first and sees the word as it was typed, so "rows" passes
 * it and ends up as "row", although "row" itself is a stop word. Both tables are built on first
 * use and only read afterwards.
 */
#include "core/HalfWorld/Props/PropWords.h"

#include "platform/text/Text.h"

#include <unordered_map>
#include <unordered_set>

namespace dioravel::PropLibrary {

namespace {

const std::unordered_set<std::string_view>& stopWords()
{
    // The views point at string literals, which live as long as the program, so the set owns no
    // text.
    static const std::unordered_set<std::string_view> set {
        "a",
        "an",
        "the",
        "of",
        "with",
        "and",
        "some",
        "few",
        "many",
        "lots",
        "lot",
        "little",
        "small",
        "tiny",
        "big",
        "large",
        "huge",
        "old",
        "ancient",
        "new",
        "cute",
        "pretty",
        "beautiful",
        "several",
        "two",
        "three",
        "four",
        "five",
        "pair",
        "in",
        "on",
        "at",
        "by",
        "near",
        "next",
        "to",
        "my",
        "our",
        "its",
        "one",
        "group",
        "bunch",
        "row",
    };
    return set;
}

// Plurals the suffix rules would get wrong; some map to themselves to keep the rules off them.
const std::unordered_map<std::string_view, std::string_view>& irregularPlurals()
{
    // Keys match whole words. No suffix rule handles -ves, because "olives" must lose just its s,
    // so words such as "wolves" and "leaves" have to be listed here.
    static const std::unordered_map<std::string_view, std::string_view> table {
        { "geese", "goose" },
        { "wolves", "wolf" },
        { "mice", "mouse" },
        { "cacti", "cactus" },
        { "oxen", "ox" },
        { "fungi", "fungus" },
        { "leaves", "leaf" },
        { "knives", "knife" },
        { "lilies", "lily" },
        { "ponies", "pony" },
        { "puppies", "puppy" },
        { "bunnies", "bunny" },
        { "kitties", "kitty" },
        { "people", "person" },
        { "men", "man" },
        { "women", "woman" },
        { "children", "child" },
        { "feet", "foot" },
        { "teeth", "tooth" },
        { "dice", "die" },
        { "sheep", "sheep" },
        { "deer", "deer" },
        { "fish", "fish" },
        { "moose", "moose" },
        { "bus", "bus" },
        { "glass", "glass" },
        { "grass", "grass" },
        { "boss", "boss" },
        { "moss", "moss" },
        { "cactus", "cactus" },
        { "octopus", "octopus" },
        { "walrus", "walrus" },
        { "hippopotamus", "hippopotamus" },
        { "torches", "torch" },
        { "benches", "bench" },
        { "boxes", "box" },
        { "bushes", "bush" },
        { "witches", "witch" },
        { "foxes", "fox" },
        { "peaches", "peach" },
        { "lotuses", "lotus" },
        { "flamingoes", "flamingo" },
        { "volcanoes", "volcano" },
        { "tomatoes", "tomato" },
        { "potatoes", "potato" },
        { "wolfs", "wolf" },
        { "elves", "elf" },
        { "dwarves", "dwarf" },
        { "scarves", "scarf" },
        { "shelves", "shelf" },
        { "loaves", "loaf" },
        { "halves", "half" },
        { "calves", "calf" },
        { "skies", "sky" },
        { "berries", "berry" },
        { "ladies", "lady" },
        { "butterflies", "butterfly" },
        { "dragonflies", "dragonfly" },
        { "fireflies", "firefly" },
    };
    return table;
}

}

bool isStopWord(std::string_view word)
{
    return stopWords().contains(word);
}

std::string singular(std::string_view word)
{
    const auto& irregular = irregularPlurals();
    // The table has to win over the rules: "potatoes" would otherwise lose only its s and become
    // "potatoe".
    if (auto found = irregular.find(word); found != irregular.end())
        return std::string(found->second);

    const Text::WordEnding ending(word);
    std::size_t n = ending.length();
    // The minimum of five keeps short words out: "cherries" becomes "cherry", while "pies" falls
    // through to the plain s rule and gives "pie".
    if (n >= 5 && ending.endsWith("ies"))
        return ending.dropping(3) + "y";
    if (n >= 5) {
        // These plurals add a whole "es", so two letters go: "churches" becomes "church". The test
        // must precede the plain s rule, which would leave "churche". With four letters, "axes"
        // skips this step and becomes "axe".
        for (std::string_view suffix : { "ches", "shes", "xes", "sses" }) {
            if (ending.endsWith(suffix))
                return ending.dropping(2);
        }
    }
    // Words in -ss, -us and -is are taken as singular already, so "compass" and "iris" stay whole,
    // as do words under four letters such as "gas".
    if (n >= 4 && ending.endsWith("s") && !ending.endsWith("ss") && !ending.endsWith("us") && !ending.endsWith("is"))
        return ending.dropping(1);
    return std::string(word);
}

std::vector<std::string> words(std::string_view phrase)
{
    std::vector<std::string> result;
    // Order and repeats are kept: "two old oak trees" gives "oak", "tree", and "cat and cats"
    // gives "cat" twice. A phrase made up of stop words gives an empty list.
    for (std::string& word : Text::letterWords(phrase)) {
        if (!isStopWord(word))
            result.push_back(singular(word));
    }
    return result;
}

}
