/*
 * Feeds event lines one at a time to a single stream object and checks what it holds after each.
 * Token counts, unfinished text and the error message stay in that object, while finished lines of
 * text go out through a callback. Later checks build on the state earlier lines left, so the order
 * of calls matters.
 */
#include "core/HalfWorld/Planning/MessageStream.h"

#include <gtest/gtest.h>

using namespace dioravel;

TEST(MessageStream, OnlyDataLinesWithObjectsCount)
{
    MessageStream stream;
    std::vector<std::string> lines;
    auto collect = [&](std::string&& line) { lines.push_back(std::move(line)); };
    // Near misses: a leading space, a prefix or type in the wrong case, or a field of the wrong
    // JSON type makes the line count for nothing, yet reading goes on.
    const char* ignored[] = { "event: content_block_delta", "", ": ping", "data: [DONE]", "data: \"text\"", " data: {\"type\":\"error\"}",
        "DATA: {\"type\":\"error\"}", "data: {\"type\":5}", "data: {\"type\":\"Error\"}", "data: {\"no\":\"type\"}",
        "data: {\"type\":\"content_block_delta\",\"delta\":\"x\"}", "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":7}}",
        "data: {\"type\":\"message_start\",\"message\":{\"usage\":5}}" };
    for (const char* line : ignored)
        EXPECT_EQ(stream.line(line, collect), MessageStream::Read::more) << line;
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(stream.pending().empty());
    EXPECT_EQ(stream.line("data:{\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":12.0}}}", collect), MessageStream::Read::more);
    EXPECT_EQ(stream.inputTokens(), 12);
    // Counts no whole number of tokens can be are read as none.
    for (const char* count : { "1.5", "1.24444e+26", "-1e19", "9223372036854775808.0" }) {
        // The last count is 2^63, one past the largest signed 64-bit integer. The first bad count
        // must also replace the 12 read before it.
        std::string line = std::string("data:{\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":") + count + "}}}";
        EXPECT_EQ(stream.line(line, collect), MessageStream::Read::more) << count;
        EXPECT_EQ(stream.inputTokens(), 0) << count;
    }
    EXPECT_EQ(stream.line("data:{\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":12.0}}}", collect), MessageStream::Read::more);
    EXPECT_EQ(stream.inputTokens(), 12);
    EXPECT_EQ(stream.line("data: {\"type\":\"message_delta\",\"usage\":{\"output_tokens\":\"7\"}}", collect), MessageStream::Read::more);
    EXPECT_EQ(stream.outputTokens(), 0);
    // The JSON escapes decode to two newlines: the first ends "a", the second ends an empty line,
    // and "b" waits in pending() for a newline of its own.
    EXPECT_EQ(stream.line("data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"a\\n\\nb\"}}", collect), MessageStream::Read::more);
    EXPECT_EQ(lines, (std::vector<std::string> { "a", "" }));
    EXPECT_EQ(stream.pending(), "b");
    EXPECT_EQ(stream.line("data: {\"type\":\"error\",\"error\":{\"message\":\"boom\"}}", collect), MessageStream::Read::error);
    EXPECT_NE(stream.errorDescription().find("boom"), std::string::npos);
}
