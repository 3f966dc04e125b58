/*
 * Checks the list of kinds and the request value built on it. Position in the list, ordinal and
 * name must agree for each kind, because a name is decoded back to its kind and the animal test is
 * a range of ordinals. Inserting or moving a kind therefore shifts the ordinals fixed here.
 */
#include "core/HalfWorld/Props/PropKind.h"
#include "core/HalfWorld/Props/PropRequest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dioravel::PropLibrary {
namespace {

TEST(PropKind, NamesRoundTripAndAreDistinct)
{
    const auto& kinds = allCases();
    ASSERT_EQ(kinds.size(), 81u);
    EXPECT_EQ(kinds.front(), Kind::dragonStatue);
    EXPECT_EQ(kinds.back(), Kind::lotus);
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // The ordinal doubles as the index into the list, so neither can be reordered alone.
        EXPECT_EQ(ordinal(kinds[i]), int(i));
        EXPECT_EQ(kindNamed(rawValue(kinds[i])), kinds[i]);
        names.insert(rawValue(kinds[i]));
    }
    EXPECT_EQ(names.size(), kinds.size());
    EXPECT_EQ(rawValue(Kind::appleCart), "appleCart");
}

TEST(PropKind, OnlyExactNamesDecode)
{
    EXPECT_EQ(kindNamed("appleCart"), Kind::appleCart);
    // Decoding is case-sensitive and trims nothing; a near miss gives an empty optional, not a
    // closest match.
    for (const char* text : { "AppleCart", "applecart", " appleCart", "apple cart", "", "lions" })
        EXPECT_EQ(kindNamed(text), std::nullopt) << text;
}

TEST(PropKind, AnimalsAreOrdinalsSixToThirtyFour)
{
    EXPECT_FALSE(isAnimal(Kind::obelisk));
    EXPECT_TRUE(isAnimal(Kind::flamingo));
    EXPECT_TRUE(isAnimal(Kind::turtle));
    EXPECT_FALSE(isAnimal(Kind::barrels));
    int animals = 0;
    for (Kind kind : allCases())
        animals += isAnimal(kind);
    // Both ends count: 34 - 6 + 1 = 29.
    EXPECT_EQ(animals, 29);
    EXPECT_EQ(ordinal(Kind::lionStatue), 1);
    EXPECT_EQ(ordinal(Kind::heroStatue), 4);
    EXPECT_EQ(ordinal(Kind::lion), 23);
    EXPECT_EQ(ordinal(Kind::torch), 57);
}

TEST(PropRequest, EqualityComparesEveryField)
{
    Request base { Kind::wolf, "wolf", false, std::nullopt, std::nullopt, false };
    Request withWord = base;
    withWord.statueWord = true;
    Request withMaterial = base;
    withMaterial.material = RGBA { 216, 169, 58, 255 };
    EXPECT_EQ(base, Request(base));
    EXPECT_NE(base, withWord);
    EXPECT_NE(base, withMaterial);
}

}
}
