/*
 * Covers the step from a free phrase to a complete request: which kind to draw, which noun names
 * it, whether it becomes a statue, and in what material or colour. Kind scores choose the
 * candidate, then statue markers and material words can replace the kind or set the statue flag.
 * Whole requests are compared, so a side effect on another field also fails. The last test states
 * rules that hold between the fields.
 */
#include "core/HalfWorld/Props/PropResolve.h"

#include <gtest/gtest.h>

namespace dioravel::PropLibrary {
namespace {

constexpr RGBA resolveGold { 216, 169, 58, 255 };
constexpr RGBA marble { 228, 224, 214, 255 };
constexpr RGBA stone { 154, 150, 138, 255 };
constexpr RGBA iron { 106, 106, 112, 255 };
constexpr RGBA red { 192, 64, 58, 255 };
constexpr RGBA resolveBlue { 74, 114, 192, 255 };

TEST(PropResolve, PhrasesBecomeRequests)
{
    struct Case {
        const char* phrase;
        Request expected;
    };
    // Fields run kind, noun, statue, material, colour, statue word. The first material or colour
    // word wins, so "red blue barrel" is red. The noun is the last word left once a marker is set
    // aside: "lion statue" gives "lion", but "golden statue" has only the marker to fall back on
    // and gives "statue". Stone turns the wolf into a statue, while iron only sets its material.
    const Case cases[] = {
        { "", { std::nullopt, "thing", false, std::nullopt, std::nullopt, false } },
        { "a few of the", { std::nullopt, "thing", false, std::nullopt, std::nullopt, false } },
        { "golden", { std::nullopt, "golden", false, resolveGold, std::nullopt, false } },
        { "golden marble", { Kind::heroStatue, "marble", false, resolveGold, std::nullopt, false } },
        { "marble golden", { Kind::heroStatue, "golden", false, marble, std::nullopt, false } },
        { "red blue barrel", { Kind::barrels, "barrel", false, std::nullopt, red, false } },
        { "blue red barrel", { Kind::barrels, "barrel", false, std::nullopt, resolveBlue, false } },
        // A statue marker turns the lion into the lion statue, which is no animal.
        { "lion statue", { Kind::lionStatue, "lion", false, std::nullopt, std::nullopt, true } },
        { "a golden lion statue", { Kind::lionStatue, "lion", false, resolveGold, std::nullopt, true } },
        // A material word and a second word make an animal a statue.
        { "stone wolf", { Kind::wolf, "wolf", true, stone, std::nullopt, false } },
        { "stone lion", { Kind::lionStatue, "lion", false, stone, std::nullopt, false } },
        { "iron wolf", { Kind::wolf, "wolf", false, iron, std::nullopt, false } },
        // One content word never makes a statue without a marker.
        { "wolf", { Kind::wolf, "wolf", false, std::nullopt, std::nullopt, false } },
        // A marker with nothing to draw.
        { "statue of zzzzzzzz", { std::nullopt, "zzzzzzzz", false, std::nullopt, std::nullopt, true } },
        { "golden statue", { Kind::heroStatue, "statue", false, resolveGold, std::nullopt, true } },
        { "red barrel", { Kind::barrels, "barrel", false, std::nullopt, red, false } },
        // Hero statue gives way to a second kind of 3.0 or more.
        { "emperor penguin", { Kind::penguin, "penguin", false, std::nullopt, std::nullopt, false } },
        { "bronze statue", { Kind::heroStatue, "statue", false, { { 154, 106, 58, 255 } }, std::nullopt, true } },
        { "a red house", { std::nullopt, "house", false, std::nullopt, red, false } },
    };
    for (const Case& c : cases) {
        Request actual = resolve(c.phrase);
        EXPECT_EQ(actual, c.expected) << c.phrase;
    }
}

// The hero statue leads "tiger king" with 3.6, yet the lion at 3.0 just reaches the limit and
// takes over.
TEST(PropResolve, HeroStatueYieldsOnlyToAStrongSecondKind)
{
    // "king" scores the hero statue 3.6; "tiger" scores the lion 3.0 without the head bonus.
    EXPECT_EQ(resolve("tiger king").kind, Kind::lion);
    // The marker acts after the lion has been chosen, turning it into the lion statue.
    EXPECT_EQ(resolve("tiger king statue").kind, Kind::lionStatue);
    // "antler" (1.2) is too weak.
    EXPECT_EQ(resolve("antler king").kind, Kind::heroStatue);
    EXPECT_EQ(resolve("king").kind, Kind::heroStatue);
}

// Material and colour words are separate tables: "gold" is found only as a material and "red" only
// as a colour, so one word cannot fill both fields.
TEST(PropResolve, SynonymousWordsGiveIdenticalColours)
{
    EXPECT_EQ(colorWord("grey"), colorWord("gray"));
    EXPECT_EQ(colorWord("purple"), colorWord("violet"));
    EXPECT_EQ(materialColor("gold"), materialColor("golden"));
    EXPECT_EQ(materialColor("red"), std::nullopt);
    EXPECT_EQ(colorWord("gold"), std::nullopt);
}

TEST(PropResolve, RequestInvariantsHold)
{
    for (const char* phrase : { "three golden wolves", "a marble angel", "stone bench", "ice", "crystal statue",
             "jade frog idol", "", "zzz", "porcelain cat" }) {
        // The statue flag requires an animal kind, and a statue word on an animal requires the
        // flag. The lion statue passes because it is not an animal itself. Phrases without a kind
        // skip both checks but must still have a noun.
        Request r = resolve(phrase);
        EXPECT_FALSE(r.noun.empty()) << phrase;
        if (r.statue) {
            EXPECT_TRUE(r.kind && isAnimal(*r.kind)) << phrase;
        }
        if (r.statueWord && r.kind && isAnimal(*r.kind)) {
            EXPECT_TRUE(r.statue) << phrase;
        }
    }
}

}
}
