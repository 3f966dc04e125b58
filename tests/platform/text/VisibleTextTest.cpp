#include "platform/text/VisibleText.h"

#include <gtest/gtest.h>

#include <string>

using namespace dioravel;

TEST(VisibleText, HiddenCharactersShowAStandInAndThoseThatShapeTheirNeighboursStay)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string mark(Text::hiddenMarker);
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string england = "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F";
    const Case cases[] = {
        { "report.txt", "report.txt" },
        { "", "" },
        // Bidi controls that would make a name pose as another.
        { "photo\u202Egnp.exe", "photo" + mark + "gnp.exe" },
        { "a\u202Ab\u202Bc\u202Cd\u202De", "a" + mark + "b" + mark + "c" + mark + "d" + mark + "e" },
        { "a\u2066b\u2067c\u2068d\u2069", "a" + mark + "b" + mark + "c" + mark + "d" + mark },
        { "\u200E\u200F\u061C", mark + mark + mark },
        // Characters that draw nothing.
        { "report\u200B.txt", "report" + mark + ".txt" },
        { "\u200B", mark },
        { "\uFEFFx\u2060\u2061\u2062\u2063\u2064", mark + "x" + mark + mark + mark + mark + mark },
        { "soft\u00ADhyphen", "soft" + mark + "hyphen" },
        { "\u3164\u115F", mark + mark },
        { "para\u2028graph\u2029", "para" + mark + "graph" + mark },
        { "line\nbreak\ttab\x7F", "line\u240Abreak\u2409tab\u2421" },
        // Joiners and tags outside what they join: text smuggled after a letter, a joiner at an end.
        { "a\U000E0041\U000E0042", "a" + mark + mark },
        { "a\u200Db", "a" + mark + "b" },
        { "\U0001F600\u200D", "\U0001F600" + mark },
        { "\u200D\u0915", mark + "\u0915" },
        // A variation selector or grapheme joiner on a plain letter changes nothing a reader sees.
        { "report\uFE0F.txt", "report" + mark + ".txt" },
        { "a\u034F\U000E0100", "a" + mark + mark },
        // An alef never joins the letter after it: a non-joiner there changes nothing.
        { "\u0627\u200C\u0628", "\u0627" + mark + "\u0628" },
        // Kept: emoji sequences, Indic half forms and explicit viramas, Persian non-joiners,
        // variation selectors, combining marks and the Arabic number signs, which draw.
        { family, family },
        { england, england },
        { "\u263A\uFE0F e\u0301 1\uFE0F\u20E3 \u8FBB\U000E0100", "\u263A\uFE0F e\u0301 1\uFE0F\u20E3 \u8FBB\U000E0100" },
        { "\u0915\u094D\u200D\u0937 \u0915\u094D\u200C\u0937", "\u0915\u094D\u200D\u0937 \u0915\u094D\u200C\u0937" },
        { "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645" },
        { "\u0628\u0650\u200C\u0647", "\u0628\u0650\u200C\u0647" },
        { "\u0600\u0661\u0662", "\u0600\u0661\u0662" },
        // Malformed UTF-8 shows the replacement character.
        { "a\xFF", "a\uFFFD" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Text::withVisibleControls(test.text), test.shown) << Text::escaped(test.text);
}

TEST(VisibleText, EscapedShowsEveryScalarAndStrayByte)
{
    EXPECT_EQ(Text::escaped("\u200B"), "\\u200B");
    EXPECT_EQ(Text::escaped(" \u202E"), "\\u0020\\u202E");
    EXPECT_EQ(Text::escaped("\U000E0041"), "\\U000E0041");
    EXPECT_EQ(Text::escaped("\xFF\xC3"), "\\xFF\\xC3");
    EXPECT_EQ(Text::escaped(""), "");
}
