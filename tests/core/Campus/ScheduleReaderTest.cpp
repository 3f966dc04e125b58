/*
 * Runs ScheduleReader against a local server that plays prepared replies, and checks both what is
 * sent and what comes back. The fixture writes a one-building map and a picture file, and read
 * starts a request, then pumps the queue until the callback has filled outcome. A test that reads
 * twice must reset outcome in between, because read expects it to be empty right after the start.
 * The failure tests cover a missing key, a missing picture, an error status, a closed connection
 * and a reply that takes too long.
 */
#include "core/Campus/ScheduleReader.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleRequest.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dioravel;
using test::LoopbackServer;

namespace {

// Kept in one place because the tests look for this text twice: it must appear in the request
// header and must not appear in an error shown to the user.
constexpr const char* readerKey = "sk-test-1234";

// The building is in lower case on purpose, so the test can see it replaced by the map's spelling.
const std::string recordedAnswer = R"({"courses": [{"code": "BIOLOGY 120", "title": "Cells", "building": "harlow hall",
    "room": "B035", "aliases": ["BIO 120"], "guessed": false}]})";

std::string replyBody(const std::string& answer)
{
    // The answer is JSON carried as a string inside JSON, and dump adds the escapes. The extra
    // pair of braces makes the content a list with one block instead of a plain object.
    return nlohmann::json { { "content", { { { "type", "text" }, { "text", answer } } } }, { "stop_reason", "end_turn" } }.dump();
}

struct ReaderFixture : ::testing::Test {
    VirtualClock clock;
    MainQueue queue { clock };
    test::TempFolder folder;
    KestrowMap map;
    // Empty until the callback has run; the Result inside then tells success from failure.
    std::optional<Result<std::vector<Course>, ScheduleFailure>> outcome;

    void SetUp() override
    {
        dioravel::testing::writeFile(folder / KestrowMap::buildingsName,
            R"({"image": [400, 300], "buildings": [{"name": "Harlow Hall", "x": 1, "y": 2, "w": 3, "h": 4}]})");
        map = KestrowMap::load(folder.path());
        dioravel::testing::writeFile(folder / "week.png", "picture bytes");
    }

    void TearDown() override
    {
        // Transfers still running could call back into this fixture, so they must end, and what
        // they queued must run, while the members still exist.
        EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
        queue.drain();
    }

    void read(const std::string& url, std::optional<std::string> key, const std::filesystem::path& image)
    {
        ScheduleReader::Service service { url, [key] { return key; } };
        ScheduleReader::read(queue, service, image, map, [this](auto result) { outcome = std::move(result); });
        EXPECT_FALSE(outcome) << "never called back on the caller's stack";
        EXPECT_TRUE(test::runUntil(queue, [this] { return outcome.has_value(); }));
    }
};

}

TEST_F(ReaderFixture, SendsOneRequestAndReadsTheCourses)
{
    LoopbackServer server({ { LoopbackServer::Step::send(LoopbackServer::head(200, "application/json") + replyBody(recordedAnswer)) } });
    read(server.url(), readerKey, folder / "week.png");
    ASSERT_TRUE(outcome && outcome->ok()) << outcome->error().description();
    ASSERT_EQ((*outcome)->size(), 1u);
    EXPECT_EQ((*outcome)->front().building, "Harlow Hall");

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_TRUE(request.starts_with("POST /v1/messages HTTP/1.1\r\n")) << request;
    for (const char* header : { "x-api-key: sk-test-1234\r\n", "anthropic-version: 2023-06-01\r\n",
             "anthropic-beta: server-side-fallback-2026-07-01\r\n", "content-type: application/json\r\n" })
        EXPECT_NE(request.find(header), std::string::npos) << header;
    // The body starts after the blank line that ends the headers, and the 4 skips that separator.
    // The picture comes first in the message and the instructions second, ending with the names of
    // the map's buildings.
    nlohmann::json body = nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4));
    EXPECT_EQ(body["messages"][0]["content"][0]["source"]["data"], "cGljdHVyZSBieXRlcw==");
    EXPECT_TRUE(body["messages"][0]["content"][1]["text"].get<std::string>().ends_with("Buildings on the map:\nHarlow Hall"));
}

TEST_F(ReaderFixture, NoKeyComesBeforeThePictureAndNothingIsSent)
{
    // No replies are prepared, since no request should arrive; the check at the end confirms it.
    LoopbackServer server(std::vector<LoopbackServer::Script> {});
    // No key, a key of blanks and a key with a line break are treated alike. The picture is
    // missing as well, so getting noKey shows that the key is checked first.
    for (std::optional<std::string> key : { std::optional<std::string>(), std::optional<std::string>("  "),
             std::optional<std::string>("sk\nx") }) {
        outcome.reset();
        read(server.url(), key, folder / "missing.png");
        ASSERT_TRUE(outcome && !outcome->ok());
        EXPECT_EQ(outcome->error().kind, ScheduleFailure::Kind::noKey);
    }
    outcome.reset();
    read(server.url(), readerKey, folder / "missing.png");
    EXPECT_EQ(outcome->error().description(), "Couldn't read that image.");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ReaderFixture, ServiceFailuresAreReadableAndNeverShowTheKey)
{
    std::string echoed = "{\"error\": \"bad key sk-test-1234\"}";
    // One script for each connection, in order: the first echoes the key in an error body, the
    // second closes without a reply.
    LoopbackServer server({ { LoopbackServer::Step::send(LoopbackServer::head(401, "application/json") + echoed) },
        { LoopbackServer::Step::close() } });
    read(server.url(), readerKey, folder / "week.png");
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_EQ(outcome->error().description(), "Claude returned HTTP 401: {\"error\": \"bad key [key]\"}\n");

    outcome.reset();
    read(server.url(), readerKey, folder / "week.png");
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_EQ(outcome->error().kind, ScheduleFailure::Kind::transport);
    EXPECT_FALSE(outcome->error().description().empty());
    EXPECT_EQ(outcome->error().description().find(readerKey), std::string::npos);
}

// `--organize` waits on this: a service that trickles its reply is given up at the deadline.
TEST_F(ReaderFixture, ATricklingServiceIsGivenUpAtTheDeadline)
{
    LoopbackServer server({ { LoopbackServer::Step::send(LoopbackServer::head(200, "application/json")), LoopbackServer::Step::trickle(" ") } });
    ScheduleReader::Service service { server.url(), [] { return std::optional<std::string>(readerKey); } };
    // Does not use the fixture's read, because the clock has to be moved forward while waiting.
    ScheduleReader::read(queue, service, folder / "week.png", map, [this](auto result) { outcome = std::move(result); });
    std::optional<double> took = test::runAdvancing(queue, 2, [this] { return outcome.has_value(); });
    ASSERT_TRUE(took);
    // The status line arrives and more bytes keep coming, so the limit has to cover the whole
    // transfer, not a silence within it. The tolerance leaves room for time that moves in steps of
    // 2 s.
    EXPECT_NEAR(*took, ScheduleRequest::timeoutSeconds, 2.1);
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().description(), "not finished within 180 s");
}
