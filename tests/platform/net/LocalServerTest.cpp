#include "platform/net/LocalServer.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/RawHttp.h"
#include "tests/support/RunUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace dioravel;

namespace {

class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = LocalServer::start(queue, [this](LocalRequest request) -> LocalServer::MainPart {
            EXPECT_NE(std::this_thread::get_id(), mainThread) << "read beside the main queue";
            ++reads;
            return [this, request = std::move(request)] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                seen.push_back(request.method + " " + request.path + " " + request.body);
                return LocalResponse::json(200, "{\"ok\":true}");
            };
        });
        ASSERT_TRUE(started.ok());
        server = std::move(*started);
        host = "127.0.0.1:" + std::to_string(server->port());
        base = server->address().substr(std::string("http://").size() + host.size());
    }

    test::RawReply request(std::string_view method, std::string target, std::string_view hostLine,
        std::map<std::string, std::string> headers = {}, std::string body = {})
    {
        return test::whileRunning(queue, [&] {
            return test::rawRequest(server->port(), method, target, hostLine, headers, body);
        });
    }

    VirtualClock clock;
    MainQueue queue { clock };
    std::thread::id mainThread = std::this_thread::get_id();
    std::unique_ptr<LocalServer> server;
    std::string host;
    std::string base; // "/<token>/"
    std::vector<std::string> seen;
    std::atomic<int> reads = 0;
};

TEST_F(LocalServerTest, AnswersOnTheMainQueueBehindTheToken)
{
    EXPECT_TRUE(server->address().starts_with("http://127.0.0.1:"));
    EXPECT_EQ(base.size(), 1 + 32 + 1) << "a 128-bit token in hex";

    test::RawReply page = request("GET", base, host);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.head.find("Cache-Control: no-store"), std::string::npos);
    test::RawReply action = request("POST", base + "api/select-world", host,
        { { "Content-Type", "application/json; charset=utf-8" }, { "Origin", "http://" + host } }, "{\"id\":\"lake\"}");
    EXPECT_EQ(action.status, 200);
    EXPECT_EQ(action.body, "{\"ok\":true}");
    EXPECT_EQ(seen, (std::vector<std::string> { "GET  ", "POST api/select-world {\"id\":\"lake\"}" }));
}

TEST_F(LocalServerTest, RefusesBeforeAnythingIsDone)
{
    std::string wrongToken = base;
    wrongToken[1] = wrongToken[1] == 'a' ? 'b' : 'a';
    std::map<std::string, std::string> json { { "Content-Type", "application/json" } };
    struct Case {
        const char* what;
        std::string method;
        std::string target;
        std::string host;
        std::map<std::string, std::string> headers;
        int status;
    } cases[] = {
        { "no token", "GET", "/", host, {}, 403 },
        { "no token, an action", "POST", "/api/select-world", host, json, 403 },
        { "a wrong token", "GET", wrongToken, host, {}, 403 },
        { "the token without its slash", "GET", base.substr(0, base.size() - 1), host, {}, 403 },
        { "a rebound host name", "GET", base, "attacker.invalid:" + std::to_string(server->port()), {}, 403 },
        { "localhost for the address", "GET", base, "localhost:" + std::to_string(server->port()), {}, 403 },
        { "no Host at all", "GET", base, "", {}, 403 },
        { "another page's origin", "POST", base + "api/select-world", host,
            { { "Content-Type", "application/json" }, { "Origin", "http://attacker.invalid" } }, 403 },
        { "a form post (no preflight)", "POST", base + "api/select-world", host,
            { { "Content-Type", "application/x-www-form-urlencoded" } }, 415 },
        { "a plain-text post", "POST", base + "api/select-world", host, { { "Content-Type", "text/plain" } }, 415 },
        { "a post without a type", "POST", base + "api/select-world", host, {}, 415 },
        { "another method", "PUT", base + "api/select-world", host, json, 405 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(request(c.method, c.target, c.host, c.headers, "{}").status, c.status) << c.what;
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(reads, 0);
}

TEST_F(LocalServerTest, TheEventStreamSendsTheNewestStateAndEachLaterOne)
{
    std::vector<int> counts;
    server->onStreamsChanged([&](int streams) { counts.push_back(streams); });
    server->publish(1, "{\"version\":1}");
    server->publish(2, "{\"version\":2}");
    server->publish(2, "{\"stale\":true}");
    {
        test::RawConnection stream(server->port());
        stream.send("GET " + base + "events HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        EXPECT_NE(stream.readUntil("\n\n").find("id: 2\nevent: state\ndata: {\"version\":2}\n\n"), std::string::npos);
        ASSERT_TRUE(test::runUntil(queue, [&] { return counts == std::vector<int> { 1 }; }));
        EXPECT_EQ(server->streams(), 1);
        server->publish(3, "{\"version\":3}");
        std::string text = stream.readUntil("event: state", 2);
        EXPECT_NE(text.find("id: 3\nevent: state\ndata: {\"version\":3}\n\n"), std::string::npos);
        EXPECT_EQ(text.find("stale"), std::string::npos);
        EXPECT_NE(text.find("text/event-stream"), std::string::npos);
    }
    // A closed page is noticed at the next write at the latest.
    server->publish(4, "{\"version\":4}");
    EXPECT_TRUE(test::runUntil(queue, [&] { return counts == std::vector<int> { 1, 0 }; }));
}

TEST(LocalServerSecret, ComparesWholeTexts)
{
    EXPECT_TRUE(LocalServer::sameSecret("00ff", "00ff"));
    EXPECT_FALSE(LocalServer::sameSecret("00ff", "00fe"));
    EXPECT_FALSE(LocalServer::sameSecret("00ff", "00ff0"));
    EXPECT_FALSE(LocalServer::sameSecret("", "0"));
}

TEST(LocalServerWait, ASlowReadIsNotTakenFromTheMainQueuesTime)
{
    VirtualClock clock;
    MainQueue queue { clock };
    LocalServer::Timing timing;
    timing.answerWait = std::chrono::milliseconds(100);
    auto started = LocalServer::start(queue, [](LocalRequest) -> LocalServer::MainPart {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return [] { return LocalResponse::json(200, "{}"); };
    }, timing);
    ASSERT_TRUE(started.ok());
    std::unique_ptr<LocalServer> server = std::move(*started);
    std::string host = "127.0.0.1:" + std::to_string(server->port());
    std::string base = server->address().substr(std::string("http://").size() + host.size());
    test::RawReply reply = test::whileRunning(queue, [&] { return test::rawRequest(server->port(), "GET", base, host); });
    EXPECT_EQ(reply.status, 200);
}

TEST(LocalServerStop, EndsOpenStreamsAndWaitingRequests)
{
    VirtualClock clock;
    MainQueue queue { clock };
    auto started = LocalServer::start(queue, [](LocalRequest) -> LocalServer::MainPart { return [] { return LocalResponse::json(200, "{}"); }; });
    ASSERT_TRUE(started.ok());
    std::unique_ptr<LocalServer> server = std::move(*started);
    std::string host = "127.0.0.1:" + std::to_string(server->port());
    std::string base = server->address().substr(std::string("http://").size() + host.size());
    test::RawConnection stream(server->port());
    stream.send("GET " + base + "events HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    stream.readUntil("\r\n\r\n");
    // Nobody runs the queue: the request waits for it until the server goes.
    auto waiting = std::async(std::launch::async, [&] { return test::rawRequest(server->port(), "GET", base, host); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.reset();
    EXPECT_EQ(waiting.get().status, 503);
}

}
