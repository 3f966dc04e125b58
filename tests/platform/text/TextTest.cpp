/*
 * Pins down the results of the text helpers on UTF-8 input, largely through tables of cases: case
 * mapping, splitting into characters, scalar classes, line breaks, trimming, words, decoding and
 * reading direction. A character here is a grapheme cluster, such as a letter with its combining
 * marks, whereas line breaks and bidi runs are given as byte offsets. The tests share no state, so
 * each can run alone.
 */
#include "platform/text/Text.h"
#include "platform/text/BidiRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

std::vector<std::string> strings(const std::vector<std::string_view>& views) { return { views.begin(), views.end() }; }

}

TEST(Text, CaseMappingsAreFullAndLocaleFree)
{
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        { "Hello, World 42", "hello, world 42", "HELLO, WORLD 42" },
        { "straße", "straße", "STRASSE" },
        { "ÉCOLE Naïve", "école naïve", "ÉCOLE NAÏVE" },
        { "İstanbul", "i̇stanbul", "İSTANBUL" }, // no Turkish tailoring: dotted I keeps its dot as a mark
        { "ΟΔΟΣ", "οδος", "ΟΔΟΣ" }, // final sigma
        { "", "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::lowercased(c.text), c.lower) << c.text;
        EXPECT_EQ(Text::uppercased(c.text), c.upper) << c.text;
    }
    // The final form of sigma belongs to the end of each word, not just to the end of the text.
    EXPECT_EQ(Text::lowercased("ΟΔΟΣ ΜΑΣ"), "οδος μας");
}

TEST(Text, GraphemeClusters)
{
    EXPECT_EQ(strings(Text::graphemes("ab\r\nc")), (std::vector<std::string> { "a", "b", "\r\n", "c" }));
    EXPECT_EQ(strings(Text::graphemes("e\xCC\x81x")), (std::vector<std::string> { "e\xCC\x81", "x" }));
    // Two regional indicators form one flag, and a skin tone joins the thumb before it, so four
    // scalars count as two characters.
    EXPECT_EQ(Text::graphemeCount("🇨🇦👍🏽"), 2u);
    EXPECT_EQ(Text::graphemeCount(""), 0u);
    EXPECT_EQ(Text::graphemeCount("\xFF\xFE"), 2u); // malformed bytes are characters of their own
}

TEST(Text, FirstGraphemesAreTheSameAsTheWholeSplitsStart)
{
    // A combining mark or LF right after the ASCII start joins the last character taken.
    const std::string texts[] = { "abc", "ab\r\nc", "a\r\n\r\nb", "abe\xCC\x81x", "\xCC\x81"
                                                                                  "abc",
        "a\xFF\xFE", "ab", "" };
    for (const std::string& text : texts) {
        std::vector<std::string> whole = strings(Text::graphemes(text));
        // Runs from 0, which takes nothing, to one past the number of characters, which must
        // return them all. The clamp below keeps the expected range inside `whole` for that last
        // limit.
        for (std::size_t limit = 0; limit <= whole.size() + 1; ++limit) {
            std::vector<std::string> start(whole.begin(), whole.begin() + std::ptrdiff_t(std::min(limit, whole.size())));
            EXPECT_EQ(strings(Text::graphemes(text, limit)), start) << text << " limit " << limit;
        }
    }
}

TEST(Text, ScalarProperties)
{
    struct Case {
        char32_t scalar;
        bool alphabetic, numeric, whitespace, newline;
    };
    // Whitespace and newline exclude each other here: a line feed is a newline but not whitespace,
    // while a tab and a no-break space are whitespace only. Code that wants both has to ask both.
    const Case cases[] = {
        { U'a', true, false, false, false },
        { U'Z', true, false, false, false },
        { U'é', true, false, false, false },
        { U'漢', true, false, false, false },
        { U'7', false, true, false, false },
        { U'٣', false, true, false, false }, // Arabic-Indic digit
        { U'½', false, true, false, false },
        { U' ', false, false, true, false },
        { U'\t', false, false, true, false },
        { 0x00A0, false, false, true, false },
        { 0x3000, false, false, true, false },
        { U'\n', false, false, false, true },
        { 0x2028, false, false, false, true },
        { 0x0085, false, false, false, true },
        { U'\'', false, false, false, false },
        { U'-', false, false, false, false },
        { 0x1F600, false, false, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::isAlphabetic(c.scalar), c.alphabetic) << std::hex << unsigned(c.scalar);
        EXPECT_EQ(Text::isNumeric(c.scalar), c.numeric) << std::hex << unsigned(c.scalar);
        EXPECT_EQ(Text::isWhitespace(c.scalar), c.whitespace) << std::hex << unsigned(c.scalar);
        EXPECT_EQ(Text::isNewline(c.scalar), c.newline) << std::hex << unsigned(c.scalar);
    }
    // The question is put to a whole character: "e" with an accent is still a letter, and empty
    // text is not one.
    EXPECT_TRUE(Text::isLetter("e\xCC\x81"));
    EXPECT_FALSE(Text::isLetter("\xCC\x81")); // a lone combining mark is not alphabetic
    EXPECT_FALSE(Text::isLetter(""));
}

TEST(Text, LinesMayEndWhereTheUnicodeRulesAllow)
{
    struct Case {
        std::string text;
        std::vector<std::size_t> breaks;
    };
    // Offsets are in bytes and name the place after which a new line may start, so a blank stays
    // with the word before it: "Quarterly " ends at 10. The end of the text is listed too, except
    // for empty text, which has no entry.
    const Case cases[] = {
        { "", {} },
        // Never inside a word, its extension included.
        { "report.pdf", { 10 } },
        { "Quarterly report.pdf", { 10, 20 } },
        // After a hyphen, not before it; "é" is two bytes.
        { "r\u00E9sum\u00E9-\u00C5ngstr\u00F6m.pdf", { 9, 23 } },
        // Between ideographs.
        { "\u6DF7\u5408", { 3, 6 } },
        // Not between a letter and its combining mark.
        { "e\u0301 x", { 4, 5 } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Text::lineBreaks(test.text), test.breaks) << test.text;
}

TEST(Text, Trimming)
{
    // Blanks go from both ends, the no-break and ideographic ones included, but the one inside
    // stays. A line feed survives this function, as the next case shows, and is removed only by
    // the variant for newlines.
    EXPECT_EQ(Text::trimmingWhitespace(" \t\u00A0abc d\u3000 "), "abc d");
    EXPECT_EQ(Text::trimmingWhitespace("#a0b1c2\n"), "#a0b1c2\n");
    EXPECT_EQ(Text::trimmingWhitespaceAndNewlines("\r\n x \u2029"), "x");
    EXPECT_EQ(Text::trimmingWhitespace("   "), "");
    EXPECT_EQ(Text::trimmingWhitespace(""), "");
}

TEST(Text, SplittingAndWords)
{
    // Empty pieces are dropped, both between the two adjacent bars and after the last one, while
    // blanks around a piece are kept.
    EXPECT_EQ(strings(Text::split("a | b||c |", "|")), (std::vector<std::string> { "a ", " b", "c " }));
    EXPECT_EQ(strings(Text::split("  two  words ", " ")), (std::vector<std::string> { "two", "words" }));
    // A blank with a combining mark is one character and does not split.
    EXPECT_EQ(strings(Text::split("a \xCC\x81"
                                  "b",
                  " ")),
        (std::vector<std::string> { "a \xCC\x81"
                                    "b" }));
    EXPECT_EQ(Text::letterWords("A snowy, Tokyo-like town!"), (std::vector<std::string> { "a", "snowy", "tokyo", "like", "town" }));
    // Digits and apostrophes end a word and are left out, so "3" vanishes and "wolves's" yields
    // "wolves" and "s"; accented letters stay inside their word.
    EXPECT_EQ(Text::letterWords("Café naïve 3 wolves's"), (std::vector<std::string> { "café", "naïve", "wolves", "s" }));
    EXPECT_TRUE(Text::letterWords(",,, 123").empty());
}

TEST(Text, WordEndingsCountWholeCharacters)
{
    const Text::WordEnding plain("boxes");
    EXPECT_EQ(plain.length(), 5u);
    EXPECT_TRUE(plain.endsWith("xes"));
    EXPECT_FALSE(plain.endsWith("ches"));
    EXPECT_EQ(plain.dropping(2), "box");
    EXPECT_EQ(plain.dropping(0), "boxes");
    // "s" with a combining mark is one character that is not the letter s.
    const Text::WordEnding marked("cafe\xCC\x81"
                                  "s\xCC\x81");
    // Seven scalars make five characters, and dropping one takes the "s" together with its mark.
    EXPECT_EQ(marked.length(), 5u);
    EXPECT_FALSE(marked.endsWith("s"));
    EXPECT_EQ(marked.dropping(1), "cafe\xCC\x81");
    // An ending longer than the word gives false.
    EXPECT_FALSE(Text::WordEnding("es").endsWith("ies"));
}

TEST(Text, Utf8RoundTrip)
{
    // One scalar for each UTF-8 length, from one byte to four.
    const std::u32string scalars = U"aé漢😀";
    EXPECT_EQ(Text::decodeUtf8(Text::encodeUtf8(scalars)), scalars);
    // Malformed input does not survive a round trip: each of the two bad bytes decodes to U+FFFD,
    // and a surrogate or a value above 0x10FFFF is encoded as U+FFFD.
    EXPECT_EQ(Text::decodeUtf8("a\xC0\x80"), (std::u32string { U'a', 0xFFFD, 0xFFFD }));
    EXPECT_EQ(Text::encodeUtf8(std::u32string { 0xD800, 0x110000 }), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Text::firstScalar("é!"), U'é');
    EXPECT_EQ(Text::firstScalar(""), 0u);
}

TEST(Text, BidiRunsAreInTheOrderShownFromLeftToRight)
{
    using enum Text::Direction;
    struct Case {
        std::string line;
        Text::Direction direction;
        std::vector<Text::BidiRun> runs;
    };
    const Case cases[] = {
        { "", fromText, {} },
        { "notes.txt", fromText, { { 0, 9, false } } },
        // A right-to-left name puts its Latin extension on the left.
        { "\u0645\u0631\u062D\u0628\u0627.md", fromText, { { 11, 13, false }, { 0, 11, true } } },
        { "abc \u05D0\u05D1 def", fromText, { { 0, 4, false }, { 4, 8, true }, { 8, 12, false } } },
        { "\u05D0\u05D1 12", fromText, { { 5, 7, false }, { 0, 5, true } } },
        // A line of a paragraph in the paragraph's direction, whatever its own first letter.
        { "\u05D0\u05D1 12.txt", leftToRight, { { 5, 7, false }, { 0, 5, true }, { 7, 11, false } } },
        { "\u05D0\u05D1 12.txt", fromText, { { 8, 11, false }, { 7, 8, true }, { 5, 7, false }, { 0, 5, true } } },
        { "notes.txt", rightToLeft, { { 0, 9, false } } },
        { ".pdf", rightToLeft, { { 1, 4, false }, { 0, 1, true } } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Text::bidiRuns(test.line, test.direction), test.runs) << test.line;
}

TEST(Text, AParagraphsDirectionComesFromItsFirstStrongCharacter)
{
    using enum Text::Direction;
    struct Case {
        std::string paragraph;
        Text::Direction direction;
    };
    // Digits, blanks and punctuation are not strong, so "123 " leaves the choice to the Hebrew
    // word after it, and text with no strong character falls back to left to right. Ideographs do
    // count, as left to right.
    const Case cases[] = {
        { "", leftToRight },
        { "123 .txt", leftToRight },
        { "\u6DF7\u5408 mixed \u05E2\u05D1\u05E8\u05D9\u05EA 123.txt", leftToRight },
        { "123 \u05E2\u05D1\u05E8\u05D9\u05EA notes", rightToLeft },
        { "\u062A\u0642\u0631\u064A\u0631_\u0627\u0644\u0645\u0628\u064A\u0639\u0627\u062A.pdf", rightToLeft },
        // What an isolate holds does not count.
        { "\u2067\u05D0\u2069 notes", leftToRight },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Text::paragraphDirection(test.paragraph), test.direction) << test.paragraph;
}

TEST(Text, EmojiCharactersAreThoseShownAsEmoji)
{
    struct Case {
        const char* character;
        bool emoji;
    };
    // U+263A is shown as text by itself and as emoji only with the variation selector U+FE0F after
    // it, so the whole character has to be passed, not just its first scalar.
    for (Case test : { Case { "\U0001F600", true }, Case { "\u263A", false }, Case { "\u263A\uFE0F", true }, Case { "a", false },
             Case { "#", false }, Case { "\U0001F44D\U0001F3FD", true }, Case { "\u65E5", false } })
        EXPECT_EQ(Text::isEmojiCharacter(test.character), test.emoji) << test.character;
}
