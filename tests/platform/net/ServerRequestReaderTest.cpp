/*
 * Feeds HTTP requests to the incremental reader and checks what it accepts, what it refuses with
 * which status, and which bytes it leaves for the next request. A helper drives the reader as a
 * connection loop would: feed a piece, carry on past the head, stop at the end of the request or
 * at a failure. A table of requests then goes through that helper in several piece sizes, since
 * the result must not depend on how the bytes arrive. A last test reads the parsed head directly.
 */
#include "platform/net/ServerRequestReader.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

// What one run of the reader came to. On a failure or an unfinished request, body and left stay
// empty; a status of -1 means the bytes ran out first.
struct Outcome {
    int status = 0; // 0: read whole
    std::string body;
    std::string left;
};

// Feeds `bytes` in pieces of `step`, going on past the head as a server does.
Outcome readRequest(std::string_view bytes, std::size_t step, ServerRequestReader::Limits limits = { 256, 64 })
{
    ServerRequestReader reader(limits);
    Outcome outcome;
    // The second condition gives empty input one turn of the loop. A step of zero would never move
    // on, so step must be at least 1.
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += step) {
        std::string_view piece = bytes.substr(at, std::min(step, bytes.size() - at));
        // feed shortens piece by what it has taken and stops once at the end of the head, so the
        // same piece is offered again until the reader asks for more.
        for (;;) {
            ServerRequestReader::Progress progress = reader.feed(piece);
            if (progress == ServerRequestReader::Progress::failed) {
                outcome.status = reader.failure();
                return outcome;
            }
            if (progress == ServerRequestReader::Progress::done) {
                outcome.body = reader.takeBody();
                // What follows the request is the unread rest of this piece plus the pieces not
                // yet offered. The clamp matters for a short last piece: with 10 bytes, at 7 and
                // step 7, substr(14) would throw, while substr(10) is empty.
                outcome.left = std::string(piece) + std::string(bytes.substr(std::min(bytes.size(), at + step)));
                return outcome;
            }
            if (progress == ServerRequestReader::Progress::more)
                break;
        }
    }
    outcome.status = -1; // still waiting
    return outcome;
}

TEST(ServerRequestReader, ReadsHeadAndBodyHoweverTheyArriveAndRefusesWhatIsTooLarge)
{
    // Ends without the blank line, so a case can add its own headers and then close the head.
    const std::string head = "POST /t/api HTTP/1.1\r\nHost: h\r\n";
    // The limits are 256 bytes of head and 64 of body. Each body over the cap comes to 65: as a
    // length, as the hex chunk size 41, and as chunks of 20 and 21 hex, 32 + 33. The data that
    // would break the cap is not in the input, so the announced size alone must cause the 413.
    // Twenty hex f's need 80 bits and must not wrap round to a small size. The 2000 zeros keep the
    // size at nothing, so there the length of the line has to be what stops the reader.
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        std::string body;
        std::string left;
    } cases[] = {
        { "no body", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", 0, "", "" },
        { "a sized body, and the next request left", head + "Content-Length: 5\r\n\r\nhelloGET", 0, "hello", "GET" },
        { "a chunked body with extensions and trailers",
            head + "Transfer-Encoding: chunked\r\n\r\n3;x=1\r\nhel\r\n2\r\nlo\r\n0\r\nT: 1\r\n\r\nnext", 0, "hello", "next" },
        { "a sized body over the cap", head + "Content-Length: 65\r\n\r\n", 413, "", "" },
        { "a chunk over the cap", head + "Transfer-Encoding: chunked\r\n\r\n41\r\n", 413, "", "" },
        { "chunks that add up over the cap",
            head + "Transfer-Encoding: chunked\r\n\r\n20\r\n" + std::string(32, 'a') + "\r\n21\r\n", 413, "", "" },
        { "a chunk size beyond any number", head + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n", 413, "", "" },
        { "a chunk size that is no number", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400, "", "" },
        { "a chunk without its line end", head + "Transfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", 400, "", "" },
        { "a chunk-size line without end", head + "Transfer-Encoding: chunked\r\n\r\n" + std::string(2000, '0'), 400, "", "" },
        { "trailers without end", head + "Transfer-Encoding: chunked\r\n\r\n0\r\n" + std::string(300, 'x'), 431, "", "" },
        { "a head over the cap", "GET / HTTP/1.1\r\nX: " + std::string(300, 'x') + "\r\n\r\n", 431, "", "" },
        { "a length beside chunks (smuggling)", head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400, "", "" },
        { "two lengths that differ", head + "Content-Length: 3\r\nContent-Length: 4\r\n\r\n", 400, "", "" },
        { "a length that is no number", head + "Content-Length: -1\r\n\r\n", 400, "", "" },
        { "another transfer coding", head + "Transfer-Encoding: gzip\r\n\r\n", 501, "", "" },
        { "a folded header line", head + "X: a\r\n b\r\n\r\n", 400, "", "" },
        { "another protocol", "GET / HTTP/2.0\r\n\r\n", 400, "", "" },
        { "a target that is no path", "GET http://h/ HTTP/1.1\r\n\r\n", 400, "", "" },
        { "a sized body not all there", head + "Content-Length: 5\r\n\r\nhel", -1, "", "" },
    };
    for (const Case& c : cases) {
        // Single bytes split every line end and number, 7 cuts at uneven places, and the full size
        // hands over everything at once.
        for (std::size_t step : { std::size_t(1), std::size_t(7), c.bytes.size() }) {
            Outcome outcome = readRequest(c.bytes, step);
            EXPECT_EQ(outcome.status, c.status) << c.what << ", in pieces of " << step;
            EXPECT_EQ(outcome.body, c.body) << c.what;
            EXPECT_EQ(outcome.left, c.left) << c.what;
        }
    }
}

TEST(ServerRequestReader, TellsWhatTheHeadAsks)
{
    ServerRequestReader reader({});
    // The header name is in lower case, its value has spaces around it, and Close is the second
    // item of a list in another case; the lookups below must cope with each.
    std::string_view bytes = "POST /a?b HTTP/1.1\r\nhost:  127.0.0.1:1 \r\nConnection: keep-alive, Close\r\n"
                             "Expect: 100-continue\r\nContent-Length: 2\r\n\r\nhi";
    // The body is already in the view, yet feed stops at the head so that a server can answer the
    // Expect header before it reads on.
    ASSERT_EQ(reader.feed(bytes), ServerRequestReader::Progress::head);
    EXPECT_EQ(reader.method(), "POST");
    EXPECT_EQ(reader.target(), "/a?b");
    EXPECT_EQ(reader.header("Host"), "127.0.0.1:1");
    EXPECT_FALSE(reader.header("Origin"));
    EXPECT_FALSE(reader.keepAlive());
    EXPECT_TRUE(reader.expectsContinue());
    EXPECT_TRUE(reader.hasBody());
    EXPECT_EQ(bytes, "hi");
    EXPECT_EQ(reader.feed(bytes), ServerRequestReader::Progress::done);
    EXPECT_EQ(reader.takeBody(), "hi");

    ServerRequestReader old({});
    // HTTP/1.0 closes after the response unless asked otherwise, so the missing Connection header
    // means no keep-alive here.
    std::string_view oldBytes = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(old.feed(oldBytes), ServerRequestReader::Progress::head);
    EXPECT_FALSE(old.keepAlive());
}

}
