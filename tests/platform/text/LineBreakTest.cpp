#include "platform/text/LineBreak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dioravel;

TEST(LineBreak, LinesMayEndWhereTheUnicodeRulesAllow)
{
    struct Case {
        std::string text;
        std::vector<std::size_t> breaks;
    };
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
