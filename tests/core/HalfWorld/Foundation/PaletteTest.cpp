/*
 * Pins how a palette is derived from base colours, how the two built-in palettes differ, and how
 * palettes and base colours survive JSON. A shared sample of base colours feeds the derivation and
 * the round trips, and palettes are compared through their JSON form where a count of differences
 * is wanted.
 */
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/BaseColors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace dioravel;

namespace {

// Gives each base a colour of its own, so that a derived colour taken from the wrong base cannot
// match by chance.
BaseColors sampleBase()
{
    BaseColors base;
    base.ground = { 100, 150, 50, 255 };
    base.stone = { 120, 120, 110, 255 };
    base.brick = { 140, 90, 70, 255 };
    base.wood = { 130, 90, 60, 255 };
    base.bark = { 110, 80, 60, 255 };
    base.leaves = { 80, 140, 60, 255 };
    base.needles = { 50, 90, 70, 255 };
    base.water = { 50, 110, 160, 255 };
    base.accent = { 180, 50, 60, 255 };
    base.flower = { 230, 200, 90, 255 };
    base.shadow = { 20, 30, 40, 255 };
    return base;
}

// Counts top-level JSON keys, so a list such as the leaves adds one at most, however many of its
// shades differ. A key that b lacks reads as null and counts as different.
int differingColours(const Palette& a, const Palette& b)
{
    nlohmann::json ja = a.toJson();
    nlohmann::json jb = b.toJson();
    int differing = 0;
    for (auto& [key, value] : ja.items())
        differing += value != jb[key];
    return differing;
}

}

TEST(Palette, DerivedColoursFollowTheFormulas)
{
    const BaseColors base = sampleBase();
    const Palette plain = Palette::derived(base, false);
    EXPECT_EQ(plain.grass, (RGBA { 100, 150, 50, 255 }));
    EXPECT_EQ(plain.grassDark, (RGBA { 73, 110, 39, 255 }));
    EXPECT_EQ(plain.grassMid, (RGBA { 112, 158, 62, 255 }));
    // Both inks come from the shadow base 20, 30, 40: times 0.35 it is 7, 10.5, 14 and times 0.55
    // it is 11, 16.5, 22, with halves rounded up.
    EXPECT_EQ(plain.cloudInk, (RGBA { 7, 11, 14, 34 }));
    EXPECT_EQ(plain.shadowInk, (RGBA { 11, 17, 22, 255 }));
    EXPECT_EQ(plain.tuftDark, plain.grassDark);
    EXPECT_EQ(plain.snowShade, plain.grassDark);
    EXPECT_EQ(plain.background, plain.grassDark);
    EXPECT_EQ(plain.tuftLight, plain.grassLight);
    EXPECT_EQ(plain.tuftTip, plain.grassTip);
    EXPECT_EQ(plain.emblem, (RGBA { 217, 180, 101, 255 }));
    EXPECT_EQ(plain.glass, plain.edge.scaled(0.8));
    // The base colour itself sits inside its list of shades, at index 2 for leaves and index 1 for
    // bark.
    EXPECT_EQ(plain.leaves[2], base.leaves);
    EXPECT_EQ(plain.bark[1], base.bark);

    // Same base, with just the snow flag changed: ground tones and inks move, the background
    // switches from the dark grass to the plain one, and stone stays as it was.
    const Palette snowy = Palette::derived(base, true);
    EXPECT_EQ(snowy.grass, (RGBA { 202, 215, 210, 255 }));
    EXPECT_EQ(snowy.grassDark, (RGBA { 180, 193, 190, 255 }));
    EXPECT_EQ(snowy.shadowInk, (RGBA { 20, 30, 40, 255 }));
    EXPECT_EQ(snowy.cloudInk, (RGBA { 16, 24, 32, 26 }));
    EXPECT_EQ(snowy.background, snowy.grass);
    EXPECT_EQ(snowy.stone, plain.stone);
}

TEST(Palette, BuiltInPalettes)
{
    EXPECT_EQ(differingColours(Palette::village, Palette::arctic), 21);
    EXPECT_EQ(Palette::village.leaves, Palette::arctic.leaves);
    EXPECT_EQ(Palette::village.bark, Palette::arctic.bark);
    EXPECT_EQ(Palette::village.needles, Palette::arctic.needles);
    EXPECT_EQ(Palette::village.fallingLeaf, Palette::arctic.fallingLeaf);
    EXPECT_NE(std::hash<Palette> {}(Palette::village), std::hash<Palette> {}(Palette::arctic));
}

TEST(Palette, JsonRoundTripAndRepair)
{
    for (const Palette& palette : { Palette::village, Palette::arctic, Palette::derived(sampleBase(), true) }) {
        nlohmann::json json = palette.toJson();
        // Pins the number of keys written. A new colour changes it, and files saved earlier would
        // then lack that key.
        EXPECT_EQ(json.size(), 60u);
        Result<Palette> read = Palette::fromJson(json);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(*read, palette);
    }

    // Lists are repaired where single colours are not: two leaves read as the second one from
    // index 1 on, an empty bark takes the village's shades, and an unknown key is ignored.
    nlohmann::json json = Palette::arctic.toJson();
    json["leaves"] = { "#010203", "#040506" };
    json["bark"] = nlohmann::json::array();
    json["needles"] = { "#111111", "#222222", "#333333", "#444444", "#555555" };
    json["unknown"] = 5;
    Result<Palette> repaired = Palette::fromJson(json);
    ASSERT_TRUE(repaired.ok());
    EXPECT_EQ(repaired->leaves[1], (RGBA { 4, 5, 6, 255 }));
    EXPECT_EQ(repaired->leaves[5], (RGBA { 4, 5, 6, 255 }));
    EXPECT_EQ(repaired->bark, Palette::village.bark);
    EXPECT_EQ(repaired->needles[3], (RGBA { 0x44, 0x44, 0x44, 255 }));
    // Indices outside a list read its nearest end.
    EXPECT_EQ(repaired->leaves[40], repaired->leaves[5]);
    EXPECT_EQ(repaired->leaves[-2], repaired->leaves[0]);

    // A missing single colour has no fallback and fails the whole read.
    nlohmann::json missing = Palette::village.toJson();
    missing.erase("moss");
    EXPECT_FALSE(Palette::fromJson(missing).ok());

    nlohmann::json bad = Palette::village.toJson();
    bad["grass"] = "#12345";
    Result<Palette> badRead = Palette::fromJson(bad);
    ASSERT_FALSE(badRead.ok());
    // rfind with position 0 tests for a prefix, so the message may go on after the colour.
    EXPECT_EQ(badRead.error().message.rfind("bad colour #12345", 0), 0u) << badRead.error().message;
}

TEST(BaseColors, JsonRoundTrip)
{
    const BaseColors base = sampleBase();
    Result<BaseColors> read = BaseColors::fromJson(base.toJson());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, base);
    nlohmann::json missing = base.toJson();
    missing.erase("shadow");
    EXPECT_FALSE(BaseColors::fromJson(missing).ok());
}
