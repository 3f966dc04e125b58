/*
 * Checks how prompt text is split into lower-case words, how a plural is made singular by its
 * ending, and what the two fixed word sets contain. The sets are looked up by exact, lower-case
 * word, which is the form the splitter returns.
 */
#include "core/HalfWorld/Foundation/PromptWords.h"

#include <gtest/gtest.h>

using namespace dioravel;

TEST(PromptWords, Words)
{
    using Words = std::vector<std::string>;
    // Whatever is not a letter ends a word, so hyphens split and the 42 below vanishes, while
    // accented letters are kept and lower-cased.
    EXPECT_EQ(PromptWords::words("A snowy, Tokyo-like town!"), (Words { "a", "snowy", "tokyo", "like", "town" }));
    EXPECT_EQ(PromptWords::words("snow-capped   peaks"), (Words { "snow", "capped", "peaks" }));
    EXPECT_EQ(PromptWords::words("Über Straße 42 ÉTÉ"), (Words { "über", "straße", "été" }));
    EXPECT_TRUE(PromptWords::words("").empty());
    EXPECT_TRUE(PromptWords::words("123 -- !!").empty());
}

TEST(PromptWords, SingularBySuffixAlone)
{
    struct Case {
        const char* plural;
        const char* singular;
    };
    // "ies" turns into "y", but the four-letter pies and ties lose just the s. After ch, sh and x
    // the whole "es" goes. Words in ss, us or is stay whole, as does the short "gas".
    const Case cases[] = {
        { "berries", "berry" },
        { "flies", "fly" },
        { "pies", "pie" },
        { "ties", "tie" },
        { "benches", "bench" },
        { "bushes", "bush" },
        { "boxes", "box" },
        { "foxes", "fox" },
        { "towers", "tower" },
        { "trees", "tree" },
        { "caves", "cave" },
        { "grass", "grass" },
        { "cactus", "cactus" },
        { "oasis", "oasis" },
        { "gas", "gas" },
        { "is", "is" },
        { "bus", "bus" },
        { "glass", "glass" },
        { "s", "s" },
        { "", "" },
        { "Trees", "Tree" },
        { "cafés", "café" },
        { "señories", "señory" },
        // No irregular plurals: these differ from PropLibrary::singular.
        { "leaves", "leave" },
        { "wolves", "wolve" },
        { "geese", "geese" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PromptWords::singularBySuffix(c.plural), c.singular) << c.plural;
}

TEST(PromptWords, WordSets)
{
    // The exact sizes make an accidental addition or loss in either set fail here.
    EXPECT_EQ(PromptWords::filler().size(), 191u);
    EXPECT_EQ(PromptWords::places().size(), 44u);
    EXPECT_TRUE(PromptWords::filler().contains("i"));
    EXPECT_TRUE(PromptWords::filler().contains("white"));
    EXPECT_FALSE(PromptWords::filler().contains("White"));
    // The place is stored as one joined word; neither half counts as a place by itself.
    EXPECT_TRUE(PromptWords::places().contains("hongkong"));
    EXPECT_FALSE(PromptWords::places().contains("hong"));
    EXPECT_FALSE(PromptWords::places().contains("kong"));
}
