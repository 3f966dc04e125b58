#include "core/HalfWorld/Props/PropWords.h"

#include "platform/text/Text.h"

#include <unordered_map>
#include <unordered_set>

namespace dioravel::PropLibrary {

namespace {

const std::unordered_set<std::string_view>& stopWords()
{
    static const std::unordered_set<std::string_view> set {
        "a", "an", "the", "of", "with", "and", "some", "few", "many", "lots", "lot", "little",
        "small", "tiny", "big", "large", "huge", "old", "ancient", "new", "cute", "pretty",
        "beautiful", "several", "two", "three", "four", "five", "pair", "in", "on", "at", "by",
        "near", "next", "to", "my", "our", "its", "one", "group", "bunch", "row",
    };
    return set;
}

// Plurals the suffix rules would get wrong; some map to themselves to keep the rules off them.
const std::unordered_map<std::string_view, std::string_view>& irregularPlurals()
{
    static const std::unordered_map<std::string_view, std::string_view> table {
        { "geese", "goose" }, { "wolves", "wolf" }, { "mice", "mouse" }, { "cacti", "cactus" },
        { "oxen", "ox" }, { "fungi", "fungus" }, { "leaves", "leaf" }, { "knives", "knife" },
        { "lilies", "lily" }, { "ponies", "pony" }, { "puppies", "puppy" }, { "bunnies", "bunny" },
        { "kitties", "kitty" }, { "people", "person" }, { "men", "man" }, { "women", "woman" },
        { "children", "child" }, { "feet", "foot" }, { "teeth", "tooth" }, { "dice", "die" },
        { "sheep", "sheep" }, { "deer", "deer" }, { "fish", "fish" }, { "moose", "moose" },
        { "bus", "bus" }, { "glass", "glass" }, { "grass", "grass" }, { "boss", "boss" },
        { "moss", "moss" }, { "cactus", "cactus" }, { "octopus", "octopus" }, { "walrus", "walrus" },
        { "hippopotamus", "hippopotamus" }, { "torches", "torch" }, { "benches", "bench" },
        { "boxes", "box" }, { "bushes", "bush" }, { "witches", "witch" }, { "foxes", "fox" },
        { "peaches", "peach" }, { "lotuses", "lotus" }, { "flamingoes", "flamingo" },
        { "volcanoes", "volcano" }, { "tomatoes", "tomato" }, { "potatoes", "potato" },
        { "wolfs", "wolf" }, { "elves", "elf" }, { "dwarves", "dwarf" }, { "scarves", "scarf" },
        { "shelves", "shelf" }, { "loaves", "loaf" }, { "halves", "half" }, { "calves", "calf" },
        { "skies", "sky" }, { "berries", "berry" }, { "ladies", "lady" },
        { "butterflies", "butterfly" }, { "dragonflies", "dragonfly" }, { "fireflies", "firefly" },
    };
    return table;
}

// Whether the last characters of a word are exactly those of an ASCII suffix.
bool endsWith(const std::vector<std::string_view>& characters, std::string_view suffix)
{
    if (characters.size() < suffix.size())
        return false;
    std::size_t start = characters.size() - suffix.size();
    for (std::size_t k = 0; k < suffix.size(); ++k) {
        if (characters[start + k] != suffix.substr(k, 1))
            return false;
    }
    return true;
}

// The word without its last `count` characters.
std::string_view dropLast(std::string_view word, const std::vector<std::string_view>& characters,
    std::size_t count)
{
    return word.substr(0, std::size_t(characters[characters.size() - count].data() - word.data()));
}

}

bool isStopWord(std::string_view word)
{
    return stopWords().contains(word);
}

std::string singular(std::string_view word)
{
    const auto& irregular = irregularPlurals();
    if (auto found = irregular.find(word); found != irregular.end())
        return std::string(found->second);

    std::vector<std::string_view> characters = Text::graphemes(word);
    std::size_t n = characters.size();
    if (n >= 5 && endsWith(characters, "ies"))
        return std::string(dropLast(word, characters, 3)) + "y";
    if (n >= 5) {
        for (std::string_view suffix : { "ches", "shes", "xes", "sses" }) {
            if (endsWith(characters, suffix))
                return std::string(dropLast(word, characters, 2));
        }
    }
    if (n >= 4 && endsWith(characters, "s") && !endsWith(characters, "ss")
        && !endsWith(characters, "us") && !endsWith(characters, "is"))
        return std::string(dropLast(word, characters, 1));
    return std::string(word);
}

std::vector<std::string> words(std::string_view phrase)
{
    std::vector<std::string> result;
    for (std::string& word : Text::letterWords(phrase)) {
        if (!isStopWord(word))
            result.push_back(singular(word));
    }
    return result;
}

}
