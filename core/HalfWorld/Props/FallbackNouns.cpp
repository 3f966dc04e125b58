/*
 * Sorts single nouns into five groups by looking them up in fixed word lists. Each list sits
 * behind a function that builds it on first use and hands out the same set from then on; the
 * public tests are plain lookups in those sets. A word added to one of the lists is thereby known
 * to the combined test too.
 */
#include "core/HalfWorld/Props/FallbackNouns.h"

#include <unordered_set>

namespace dioravel::FallbackNouns {

namespace {

using NounSet = std::unordered_set<std::string_view>;

// The set is a function-local static: it is built once, on the first call, even when several
// threads arrive together, and is not changed afterwards. Its views point at string literals,
// which live as long as the program; a view of a temporary string would dangle here.
const NounSet& animals()
{
    static const NounSet set {
        "otter",
        "hedgehog",
        "raccoon",
        "kangaroo",
        "llama",
        "badger",
        "beaver",
        "squirrel",
        "mouse",
        "rat",
        "ferret",
        "mole",
        "lynx",
        "hyena",
        "buffalo",
        "bison",
        "yak",
        "boar",
        "tapir",
        "sloth",
        "koala",
        "panda",
        "monkey",
        "gorilla",
        "ape",
        "lizard",
        "crocodile",
        "alligator",
        "dinosaur",
        "rhinoceros",
        "hippopotamus",
        "walrus",
        "seal",
        "capybara",
        "meerkat",
        "armadillo",
        "possum",
        "skunk",
        "weasel",
        "mink",
        "puma",
        "cougar",
        "ocelot",
        "dragon",
        "unicorn",
        "griffin",
        "creature",
        "animal",
        "beast",
        "pet",
        "mammal",
        "hamster",
        "guinea",
        "chinchilla",
        "dino",
        "trex",
    };
    return set;
}

// Entries are singular, and irregular plurals are not derived from them: "goose" is found, "geese"
// is not.
const NounSet& birds()
{
    static const NounSet set {
        "eagle",
        "hawk",
        "falcon",
        "pelican",
        "seagull",
        "gull",
        "albatross",
        "stork",
        "robin",
        "finch",
        "canary",
        "hummingbird",
        "kingfisher",
        "woodpecker",
        "ostrich",
        "emu",
        "kiwi",
        "vulture",
        "condor",
        "cardinal",
        "jay",
        "wren",
        "bird",
        "phoenix",
        "goose",
        "quail",
    };
    return set;
}

const NounSet& plants()
{
    static const NounSet set {
        "rose",
        "tulip",
        "sunflower",
        "daisy",
        "orchid",
        "fern",
        "bush",
        "shrub",
        "hedge",
        "plant",
        "ivy",
        "vine",
        "lavender",
        "poppy",
        "hydrangea",
        "bonsai",
        "tree",
        "sapling",
        "palm",
        "bamboo",
        "cactus",
        "succulent",
        "herb",
        "cabbage",
        "carrot",
        "vegetable",
        "corn",
        "wheat",
        "berry",
    };
    return set;
}

// Nothing but the spelling is compared, so a word with a second sense, such as "stable" or
// "stand", counts as a building in either.
const NounSet& buildings()
{
    static const NounSet set {
        "house",
        "home",
        "cottage",
        "shop",
        "store",
        "shrine",
        "temple",
        "church",
        "chapel",
        "inn",
        "tavern",
        "bakery",
        "library",
        "school",
        "barn",
        "shed",
        "stable",
        "lighthouse",
        "pagoda",
        "mosque",
        "cathedral",
        "palace",
        "hall",
        "building",
        "kiosk",
        "booth",
        "stand",
    };
    return set;
}

const NounSet& vehicles()
{
    static const NounSet set {
        "car",
        "truck",
        "bus",
        "train",
        "tram",
        "bicycle",
        "bike",
        "motorcycle",
        "scooter",
        "carriage",
        "sled",
        "sleigh",
        "tractor",
        "van",
        "taxi",
        "balloon",
        "airship",
        "rocket",
    };
    return set;
}

}

// The whole noun must equal an entry, lower case included: "otter" is found, while "Otter",
// "otters" and "river otter" are not. Callers have to pass one normalised word; an empty one is in
// no list.
bool isAnimal(std::string_view noun) { return animals().contains(noun); }
bool isBird(std::string_view noun) { return birds().contains(noun); }
bool isPlant(std::string_view noun) { return plants().contains(noun); }
bool isBuilding(std::string_view noun) { return buildings().contains(noun); }
bool isVehicle(std::string_view noun) { return vehicles().contains(noun); }

// Stops at the first list that has the noun; an unknown one is looked up in all five.
bool isKnown(std::string_view noun)
{
    return isAnimal(noun) || isBird(noun) || isPlant(noun) || isBuilding(noun) || isVehicle(noun);
}

}
