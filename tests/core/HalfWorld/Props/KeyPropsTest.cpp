/*
 * Checks how a description in plain words is cut into phrases that name props, and how often each
 * phrase is repeated. The expected lists hold whole phrases in the order of the text. Further
 * tests cover what is trimmed from the ends and a match too weak to count.
 */
#include "core/HalfWorld/Props/KeyProps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dioravel::PropLibrary {
namespace {

using Phrases = std::vector<std::string>;

Phrases repeated(const std::string& phrase, std::size_t count)
{
    return Phrases(count, phrase);
}

// Keeps the order of the parts, which matters because the lists are compared entry by entry.
Phrases joined(std::initializer_list<Phrases> parts)
{
    Phrases all;
    for (const Phrases& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(KeyProps, DescriptionsListTheirPropsByCount)
{
    struct Case {
        const char* description;
        Phrases expected;
    };
    // A counted phrase keeps its count word in every copy: "3 wolves" gives three entries reading
    // "3 wolves". A bare plural is not always repeated, as "wolves" gives three entries but
    // "wells" one, and "10 wells" gives one entry, not ten.
    const Case cases[] = {
        { "", {} },
        { " , ; and with ", {} },
        { "with a well", { "a well" } },
        { "a village with a well and three wolves", joined({ { "a well" }, repeated("three wolves", 3) }) },
        { "two wells, some ducks; a few geese plus cows near sheep",
            joined({ repeated("two wells", 2), repeated("some ducks", 2), repeated("a few geese", 3),
                repeated("cows", 3), { "sheep" } }) },
        { "geese", { "geese" } },
        { "wolves", repeated("wolves", 3) },
        { "wells", { "wells" } },
        { "3 wolves", repeated("3 wolves", 3) },
        { "10 wells", { "10 wells" } },
        { "wolves in the snow", { "wolves in the snow" } },
        { "three wolves in the snow", repeated("three wolves in the snow", 3) },
        { "castle surrounded by wolves", joined({ { "castle" }, repeated("wolves", 3) }) },
        { "a well and a well", { "a well", "a well" } },
        { "Three Wolves", repeated("three wolves", 3) },
        { "lots of lanterns", repeated("lots of lanterns", 4) },
        { "five six seven wolves", repeated("five six seven wolves", 5) },
        { "a house", {} },
        { "two \u0301wells", { "two \u0301wells" } }, // the space carries an accent: no count word
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyProps(c.description), c.expected) << c.description;
}

TEST(KeyProps, TrimmingKeepsLineBreaks)
{
    // The break stays, so the plural test no longer sees "wolves" at the end.
    EXPECT_EQ(keyProps("wolves\n"), Phrases { "wolves\n" });
    // The no-break space in front and the tab behind are both trimmed, unlike the line break
    // above, so the phrase counts as three.
    EXPECT_EQ(keyProps("\u00a0three wolves\t"), repeated("three wolves", 3));
}

TEST(KeyProps, WeakMatchesAreDropped)
{
    // "farm" scores 1.8 for the cow, below the 2.5 a key prop needs.
    EXPECT_EQ(keyProps("a farm"), Phrases {});
}

}
}
