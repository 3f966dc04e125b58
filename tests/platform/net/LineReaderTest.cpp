/*
 * Feeds LineReader text in pieces and checks the lines it hands to a callback. The reader keeps an
 * unfinished line between feeds, and finish hands out what is left when the input ends. Both
 * report how they came out, so feeding stops at the first result other than more.
 */
#include "platform/net/LineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dioravel;

namespace {

// Calls finish only when every piece was taken, as a refusal already ends the run; last gets the
// final result.
std::vector<std::string> linesOf(const std::vector<std::string>& pieces, std::size_t cap = 1000, LineReader::Fed* last = nullptr)
{
    LineReader reader(cap);
    std::vector<std::string> lines;
    auto collect = [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    };
    LineReader::Fed fed = LineReader::Fed::more;
    for (const std::string& piece : pieces) {
        fed = reader.feed(piece, collect);
        if (fed != LineReader::Fed::more)
            break;
    }
    if (fed == LineReader::Fed::more)
        fed = reader.finish(collect);
    if (last)
        *last = fed;
    return lines;
}

}

TEST(LineReader, SplitsAtEveryLineEndAcrossPieces)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::vector<std::string> pieces;
        Lines lines;
    };
    // A CR at the end of one piece and an LF at the start of the next are one line end.
    const Case cases[] = {
        { { "a\nb\rc\r\nd" }, { "a", "b", "c", "d" } },
        { { "ab", "c\n" }, { "abc" } },
        { { "a\r", "\nb\n" }, { "a", "b" } },
        { { "a\r", "b\r", "\r\n" }, { "a", "b", "" } },
        { { "\n\n" }, { "", "" } },
        { { "data: {\"x\":1}\r\n\r\n" }, { "data: {\"x\":1}", "" } },
        { { "", "tail" }, { "tail" } },
        { { "a\r\n", "\n" }, { "a", "" } },
        { {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.pieces), c.lines);
}

TEST(LineReader, RefusesALineBeyondItsCap)
{
    LineReader::Fed fed;
    // The cap counts the line without its end: five bytes pass, six do not.
    EXPECT_EQ(linesOf({ "12345\n", "123456\n" }, 5, &fed), std::vector<std::string> { "12345" });
    EXPECT_EQ(fed, LineReader::Fed::lineTooLong);
    // A line that never ends is refused as it grows, not at the end.
    LineReader endless(8);
    auto never = [](std::string_view) { return true; };
    EXPECT_EQ(endless.feed("12345", never), LineReader::Fed::more);
    EXPECT_EQ(endless.feed("6789", never), LineReader::Fed::lineTooLong);

    LineReader stopping(100);
    int seen = 0;
    EXPECT_EQ(stopping.feed("a\nb\nc\n", [&](std::string_view) { return ++seen < 2; }), LineReader::Fed::stopped);
    EXPECT_EQ(seen, 2);
}
