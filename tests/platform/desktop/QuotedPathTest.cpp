/*
 * Checks that paths and messages put in the log stay on one line: quotedPath adds quotes and
 * escapes quotes, backslashes and control characters, while oneLine leaves quotes as they are.
 */
#include "platform/desktop/QuotedPath.h"

#include <gtest/gtest.h>

using dioravel::oneLine;
using dioravel::quotedPath;

TEST(QuotedPath, EscapesWhatCouldSplitOrFakeALine)
{
    struct Case {
        std::string path;
        std::string quoted;
    };
    // The bell literal is split because \x07 followed by "de" would be read as one longer hex
    // escape.
    const Case cases[] = {
        { "/home/me/Desktop/a b.txt", "\"/home/me/Desktop/a b.txt\"" },
        { "two\nlines.txt", "\"two\\nlines.txt\"" },
        { "say \"hi\".txt", "\"say \\\"hi\\\".txt\"" },
        { "back\\slash", "\"back\\\\slash\"" },
        { "tab\tcr\rbell\x07"
          "del\x7f",
            "\"tab\\tcr\\rbell\\x07del\\x7f\"" },
        { "caf\xc3\xa9.txt", "\"caf\xc3\xa9.txt\"" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(quotedPath(test.path), test.quoted);
}

TEST(QuotedPath, AMessageStaysOneLine)
{
    EXPECT_EQ(oneLine("sort: two\nlines.txt \u2192 Docs"), "sort: two\\nlines.txt \u2192 Docs");
    EXPECT_EQ(oneLine("errand: carry \"a\tb\" into \"Docs\"\x1b[2J"), "errand: carry \"a\\tb\" into \"Docs\"\\x1b[2J");
}
