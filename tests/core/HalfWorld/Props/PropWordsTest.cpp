#include "core/HalfWorld/Props/PropWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dioravel::PropLibrary {
namespace {

using Words = std::vector<std::string>;

TEST(PropWords, PhrasesBecomeSingularContentWords)
{
    struct Case {
        const char* phrase;
        Words expected;
    };
    const Case cases[] = {
        { "", {} },
        { ",,, 123", {} },
        { "a few of the", {} },
        { "Three old Wolves!", { "wolf" } },
        { "3 wolves", { "wolf" } },
        { "wolf2", { "wolf" } },
        { "The fox's den", { "fox", "s", "den" } },
        { "next-to-nothing", { "nothing" } },
        { "pairs of lanterns", { "pair", "lantern" } },
        { "rows of barrels", { "row", "barrel" } },
        { "a bunch of flowers", { "flower" } },
        { "lots of tiny ducks", { "duck" } },
        { "Café naïve", { "café", "naïve" } },
        { "Geese", { "goose" } },
        { "dog\tdog\ndog", { "dog", "dog", "dog" } },
        { "wolf🐺wolf", { "wolf", "wolf" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(words(c.phrase), c.expected) << c.phrase;
}

TEST(PropWords, SingularAppliesTheFirstMatchingRule)
{
    struct Case {
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        // Irregular table.
        { "wolves", "wolf" },
        { "mice", "mouse" },
        { "geese", "goose" },
        { "dice", "die" },
        { "fish", "fish" },
        { "bus", "bus" },
        // -ies from five characters on.
        { "flies", "fly" },
        { "pies", "pie" },
        { "species", "specy" },
        { "series", "sery" },
        // -ches, -shes, -xes, -sses from five characters on.
        { "churches", "church" },
        { "fishes", "fish" },
        { "taxes", "tax" },
        { "glasses", "glass" },
        { "caches", "cach" },
        { "axes", "axe" },
        // A plain -s from four characters on.
        { "horses", "horse" },
        { "dwarfs", "dwarf" },
        { "news", "new" },
        { "canvas", "canva" },
        { "heroes", "heroe" },
        { "lives", "live" },
        // Unchanged.
        { "gas", "gas" },
        { "yes", "yes" },
        { "dress", "dress" },
        { "lotus", "lotus" },
        { "virus", "virus" },
        { "iris", "iris" },
        { "oasis", "oasis" },
        { "Geese", "Geese" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(singular(c.word), c.expected) << c.word;
}

TEST(PropWords, SuffixRulesCountAndCompareWholeCharacters)
{
    // "e" + combining acute is one character: "cafés" has five, so it loses its "s".
    EXPECT_EQ(singular("cafe\u0301s"), "cafe\u0301");
    // The last character is "s" with an accent, not "s".
    EXPECT_EQ(singular("bless\u0301"), "bless\u0301");
    // Four characters ending in "ies" only lose the "s", even when one of them is accented.
    EXPECT_EQ(singular("e\u0301ies"), "e\u0301ie");
}

}
}
