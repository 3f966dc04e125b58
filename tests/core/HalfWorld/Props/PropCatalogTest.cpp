/*
 * Pins how a phrase turns into ranked kinds, from the stored word index through spelling
 * correction to the final scores. The vocabulary taken from the index supplies the candidates for
 * correction, and correction in turn decides which entries a misspelt word can still reach. Edit
 * distance is tested separately at the end because the correction limits are expressed in it. The
 * expected values are exact results, so changing an entry, a weight or the order of the tables can
 * fail several tests at once.
 */
#include "core/HalfWorld/Props/PropCatalog.h"
#include "core/HalfWorld/Props/EditDistance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace dioravel::PropLibrary {
namespace {

using Scores = std::vector<KindScore>;

// Compares by position, so the order of the returned kinds is part of the expectation, including
// for ties such as "mushroom", where both kinds score 3.6.
void expectScores(const char* phrase, const Scores& expected)
{
    Scores actual = scores(phrase);
    // The size must match before indexing. A fatal assertion leaves this helper but not the
    // calling test, so the remaining phrases are still compared.
    ASSERT_EQ(actual.size(), expected.size()) << phrase;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << phrase << " #" << i;
        EXPECT_NEAR(actual[i].score, expected[i].score, 1e-9) << phrase << " #" << i;
    }
}

TEST(PropCatalog, IndexHoldsEveryKindAndTheVocabularyItsSingleWords)
{
    ASSERT_EQ(index().size(), kindCount);
    for (const auto& entries : index())
        EXPECT_FALSE(entries.empty());
    const auto& vocabulary = PropLibrary::vocabulary();
    EXPECT_EQ(vocabulary.size(), 398u);
    // A set drops duplicates, so equal sizes prove that no word is listed twice.
    EXPECT_EQ(std::set<std::string>(vocabulary.begin(), vocabulary.end()).size(), vocabulary.size());
    // Walked in kind order, entries in table order.
    EXPECT_EQ(vocabulary.front(), "dragon");
    EXPECT_EQ(vocabulary.back(), "lotus");
    // Entries are held in singular form: the plural must be missing while "wolf" occurs exactly
    // once.
    EXPECT_EQ(std::count(vocabulary.begin(), vocabulary.end(), "wolves"), 0);
    EXPECT_EQ(std::count(vocabulary.begin(), vocabulary.end(), "wolf"), 1);
}

TEST(PropCatalog, ScoresRankMatchingKinds)
{
    struct Case {
        const char* phrase;
        Scores expected;
    };
    // Word order counts: "dragon statue" earns 8.1, but reversed it falls to 3.6. Repetition does
    // not: three times "dog" scores 3.6, the same as the single "cat".
    const Case cases[] = {
        { "", {} },
        { "a few of the", {} },
        { "dragon statue", { { Kind::dragonStatue, 8.1 } } },
        { "statue dragon", { { Kind::dragonStatue, 3.6 } } },
        { "statue", { { Kind::heroStatue, 3.6 } } },
        { "bronze statue", { { Kind::heroStatue, 4.8 } } },
        { "stone", { { Kind::boulders, 7.2 } } },
        { "stone lion", { { Kind::lion, 3.6 } } },
        { "a golden lion statue", { { Kind::lionStatue, 4.5 }, { Kind::lion, 3.6 } } },
        { "two barrels", { { Kind::barrels, 7.2 } } },
        { "lily pads", { { Kind::lilyPads, 15.0 } } },
        { "pink birds", { { Kind::flamingo, 10.2 }, { Kind::crow, 3.6 } } },
        { "mushroom", { { Kind::mushroomRing, 3.6 }, { Kind::giantMushroom, 3.6 } } },
        { "camp", { { Kind::campfire, 3.6 }, { Kind::tent, 3.6 } } },
        { "farm", { { Kind::cow, 1.8 }, { Kind::chicken, 1.8 } } },
        { "emperor penguin", { { Kind::penguin, 8.1 }, { Kind::heroStatue, 3.0 } } },
        { "dog dog dog", { { Kind::dog, 3.6 } } },
        { "a big cat", { { Kind::cat, 3.6 } } },
    };
    for (const Case& c : cases)
        expectScores(c.phrase, c.expected);
}

TEST(PropCatalog, CorrectionForgivesSmallMisspellingsOfLongerWords)
{
    struct Case {
        const char* word;
        const char* expected;
    };
    // The length of the word and its first letter limit the correction. "figurine" has eight
    // characters and loses two to become "figure", while "krystal" stays although "crystal" is one
    // edit away.
    const Case cases[] = {
        { "scarcrow", "scarecrow" }, // distance 1 beats "sparrow" at 2
        { "windmil", "windmill" },
        { "fountian", "fountain" }, // a swap costs 2, allowed from 8 characters
        { "figurine", "figure" },
        { "statu", "statue" },
        { "drgn", "drgn" }, // four characters are never corrected
        { "krystal", "krystal" }, // no candidate begins with k
        { "wolf", "wolf" },
        { "zzzzzzzz", "zzzzzzzz" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(corrected(c.word), c.expected) << c.word;

    // The corrected word scores like the right spelling: "dragon statu" reaches the same 8.1 as
    // "dragon statue".
    expectScores("scarcrow", { { Kind::scarecrow, 3.6 } });
    expectScores("figurine", { { Kind::heroStatue, 3.6 } });
    expectScores("dragon statu", { { Kind::dragonStatue, 8.1 } });
    expectScores("drgn", {});
    expectScores("krystal", {});
}

TEST(PropCatalog, TiedCorrectionsTakeTheFirstWordOfTheWalk)
{
    // "beard" is one edit from "bear" (kind 17) and "board" (kind 43); "bear" comes first.
    EXPECT_EQ(corrected("beard"), "bear");
    // Asking twice guards against an answer that depends on earlier calls.
    EXPECT_EQ(corrected("beard"), corrected("beard"));
}

TEST(PropCatalog, RealWordsTheFallbackDrawsAreNotCorrected)
{
    // Building, animal, bird, plant and vehicle nouns of the fallback drawing stay themselves.
    for (const char* word : { "house", "otter", "eagle", "tulip", "hedge", "shrine", "finch", "robin", "truck" })
        EXPECT_EQ(corrected(word), word) << word;
    // "house" is one edit from "horse", so correcting it would draw an animal. An empty score list
    // leaves the phrase without a kind.
    expectScores("house", {});
    expectScores("a red house", {});
    // Every other misspelling is still forgiven.
    EXPECT_EQ(corrected("horsse"), "horse");
}

TEST(PropCatalog, EditDistanceCountsCharacters)
{
    struct Case {
        const char* a;
        const char* b;
        std::size_t expected;
    };
    // A swap costs two edits, hence 2 for "ab" and "ba". Accented letters compare equal whether
    // precomposed or built from combining marks, in either order of the marks.
    const Case cases[] = {
        { "", "abc", 3 },
        { "abc", "", 3 },
        { "", "", 0 },
        { "saturday", "sunday", 3 },
        { "sunday", "saturday", 3 },
        { "ab", "ba", 2 },
        { "cafe\u0301", "cafe", 1 },
        { "naïve", "naive", 1 },
        { "cafe\u0301", "caf\u00e9", 0 },
        { "\u1e69", "s\u0323\u0307", 0 },
        { "s\u0307\u0323", "\u1e69x", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(editDistance(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

}
}
