#include "platform/stage/Font.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;

namespace {

bool hasInk(const TextRaster& raster)
{
    auto lit = [](std::uint8_t value) { return value > 0; };
    return std::any_of(raster.coverage.begin(), raster.coverage.end(), lit) || std::any_of(raster.colour.begin(), raster.colour.end(), lit);
}

// The first column with ink, or the width when there is none.
int firstInkColumn(const TextRaster& raster)
{
    for (int x = 0; x < raster.width; ++x) {
        for (int y = 0; y < raster.height; ++y) {
            if (raster.coverage[std::size_t(y) * std::size_t(raster.width) + std::size_t(x)] > 0)
                return x;
        }
    }
    return raster.width;
}

}

// The fonts the tests need are installed by scripts/setup; which versions does not matter.
TEST(Font, EveryScriptDrawsWithRealGlyphs)
{
    const char* names[] = { "notes.txt", "Ünïcödé résumé.pdf", "日本語.txt", "한국어 문서.hwp", "مرحبا.md", "שלום.txt",
        "नमस्ते दुनिया.txt", "Ελληνικά.doc", "Русский.odt", "😀 party.png", "👩‍👩‍👧 family.jpg" };
    for (Font::Style style : { Font::Style::sans, Font::Style::monoBold }) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            auto raster = Font::draw(name, 13, style);
            ASSERT_TRUE(raster) << raster.error().message;
            EXPECT_EQ(raster->missingGlyphs, 0);
            EXPECT_TRUE(hasInk(*raster));
            EXPECT_EQ(Font::width(name, 13, style), raster->width);
        }
    }
}

TEST(Font, EmojiAreDrawnInColourAndTextIsNot)
{
    struct Case {
        const char* text;
        bool colour;
    };
    // A joined sequence is one glyph of the colour font, not its people drawn one by one.
    for (Case test : { Case { "😀", true }, Case { "\u263A\uFE0F", true }, Case { "plain", false }, Case { "日本", false },
             Case { "\U0001F468\u200D\U0001F469\u200D\U0001F467", true } }) {
        auto raster = Font::draw(test.text, 16, Font::Style::sans);
        ASSERT_TRUE(raster);
        EXPECT_EQ(!raster->colour.empty(), test.colour) << test.text;
        if (test.colour) {
            EXPECT_EQ(raster->inkedGlyphs, 1) << test.text;
            // Scaled to the line: the emoji fits its height, not the font's large bitmap.
            EXPECT_LE(raster->width, 2 * 16) << test.text;
            EXPECT_TRUE(hasInk(*raster));
        }
    }
}

TEST(Font, RightToLeftTextStartsAtTheRight)
{
    // "א" then a wide run of Latin: in a right-to-left line the Latin stands to the left of the
    // Hebrew, so the line's ink starts with the Latin, as it does when the Latin is written first.
    auto rightToLeft = Font::draw("\u05D0 WWW", 13, Font::Style::sans);
    auto latinFirst = Font::draw("WWW \u05D0", 13, Font::Style::sans);
    auto hebrewAlone = Font::draw("\u05D0", 13, Font::Style::sans);
    ASSERT_TRUE(rightToLeft && latinFirst && hebrewAlone);
    EXPECT_EQ(rightToLeft->coverage, latinFirst->coverage);
    // Arabic letters join: the word is narrower than its letters drawn apart.
    int joined = Font::width("\u0645\u0631\u062D\u0628\u0627", 13, Font::Style::sans);
    int apart = 0;
    for (const char* letter : { "\u0645", "\u0631", "\u062D", "\u0628", "\u0627" })
        apart += Font::width(letter, 13, Font::Style::sans);
    EXPECT_LT(joined, apart);
    EXPECT_LT(firstInkColumn(*hebrewAlone), hebrewAlone->width);
}

TEST(Font, ALineOfAParagraphTakesTheParagraphsDirection)
{
    // In a left-to-right paragraph the Hebrew letter stands first from the left; in a right-to-left
    // one the Latin written first stands at the right.
    auto leftToRight = Font::draw("\u05D0 WWW", 13, Font::Style::sans, Text::Direction::leftToRight);
    auto rightToLeft = Font::draw("WWW \u05D0", 13, Font::Style::sans, Text::Direction::rightToLeft);
    auto ownDirection = Font::draw("\u05D0 WWW", 13, Font::Style::sans);
    ASSERT_TRUE(leftToRight && rightToLeft && ownDirection);
    EXPECT_EQ(leftToRight->coverage, rightToLeft->coverage);
    EXPECT_NE(leftToRight->coverage, ownDirection->coverage);
}

TEST(Font, InkedGlyphsLeaveOutBlanksAndMissingBoxes)
{
    struct Case {
        const char* text;
        int inked;
    };
    // A zero width space, spaces, a Braille blank and a character no font has draw nothing.
    for (Case test : { Case { "a b", 2 }, Case { "\u200B", 0 }, Case { "   ", 0 }, Case { "\u2800", 0 }, Case { "\U000F0000", 0 },
             Case { "x\U000F0000", 1 } }) {
        auto raster = Font::draw(test.text, 13, Font::Style::sans);
        ASSERT_TRUE(raster);
        EXPECT_EQ(raster->inkedGlyphs, test.inked) << test.text;
    }
}

TEST(Font, SizesOutOfRangeAreRefused)
{
    for (int size : { 0, -3, Font::maxPixelSize + 1 }) {
        EXPECT_FALSE(Font::draw("a", size)) << size;
        EXPECT_EQ(Font::width("a", size), 0) << size;
    }
}
