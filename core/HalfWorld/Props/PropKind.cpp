/*
 * Maps prop kinds to their names and back, lists them, and sorts them into animals and floating
 * props. Everything but the floating test rests on ordinals that run from 0 without gaps, so a
 * cast turns an array position into a kind and a kind into a position. Reordering the enum
 * therefore means reordering the names and checking the animal range.
 */
#include "core/HalfWorld/Props/PropKind.h"

namespace dioravel::PropLibrary {

namespace {

// Must follow the enum's order, because a kind's ordinal picks its name. The spelling matters
// beyond lookup: its hash enters the random state a prop is drawn from.
constexpr std::array<std::string_view, kindCount> names {
    "dragonStatue",
    "lionStatue",
    "angelStatue",
    "knightStatue",
    "heroStatue",
    "obelisk",
    "flamingo",
    "deer",
    "cat",
    "dog",
    "cow",
    "sheep",
    "chicken",
    "horse",
    "duck",
    "swan",
    "fox",
    "bear",
    "penguin",
    "camel",
    "pig",
    "goat",
    "wolf",
    "lion",
    "elephant",
    "giraffe",
    "zebra",
    "rabbit",
    "owl",
    "crow",
    "parrot",
    "peacock",
    "heron",
    "frog",
    "turtle",
    "barrels",
    "crates",
    "sacks",
    "appleCart",
    "flowerPots",
    "banners",
    "well",
    "fountain",
    "signpost",
    "bench",
    "campfire",
    "tent",
    "wagon",
    "haystack",
    "fence",
    "scarecrow",
    "windmill",
    "rowboat",
    "dock",
    "bridge",
    "chest",
    "pumpkins",
    "torch",
    "beehive",
    "snowman",
    "totem",
    "crystal",
    "mushroomRing",
    "witchHut",
    "cauldron",
    "gravestone",
    "skullPile",
    "deadTree",
    "giantMushroom",
    "portal",
    "castleTower",
    "iceSpire",
    "lilyPads",
    "reeds",
    "coral",
    "shell",
    "log",
    "stump",
    "boulders",
    "waterfall",
    "lotus",
};

// Ties the count to the last case, lotus at ordinal 80. The order of the names is not checked
// here.
static_assert(std::size_t(Kind::lotus) + 1 == kindCount);

constexpr std::array<Kind, kindCount> every = [] {
    std::array<Kind, kindCount> kinds {};
    for (std::size_t i = 0; i < kindCount; ++i)
        kinds[i] = Kind(i);
    return kinds;
}();

// Both ends belong to the range, so a new animal has to go between flamingo and turtle.
constexpr int firstAnimal = int(Kind::flamingo);
constexpr int lastAnimal = int(Kind::turtle);

}

int ordinal(Kind kind)
{
    return int(kind);
}

std::string_view rawValue(Kind kind)
{
    return names[std::size_t(kind)];
}

std::optional<Kind> kindNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kindCount; ++i) {
        if (names[i] == name)
            return Kind(i);
    }
    return std::nullopt;
}

const std::array<Kind, kindCount>& allCases()
{
    return every;
}

bool floats(Kind kind)
{
    return kind == Kind::rowboat || kind == Kind::lilyPads || kind == Kind::lotus;
}

bool isAnimal(Kind kind)
{
    int o = ordinal(kind);
    return o >= firstAnimal && o <= lastAnimal;
}

}
