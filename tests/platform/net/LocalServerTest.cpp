/*
 * Runs LocalServer against real loopback sockets: what it refuses, how it streams state, and how
 * it holds up under slow, huge and flooding clients. A request passes through two stages. The
 * handler given to start reads it beside the main queue and returns a function, which then runs on
 * the main queue and makes the response. A client's blocking call therefore goes inside
 * whileRunning, which keeps the queue running meanwhile. In the fixture, reads counts the first
 * stage and seen records the second, so a refused request appears in neither. The server's waits
 * pass in real time; the virtual clock is not advanced.
 */
#include "platform/net/LocalServer.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/RawHttp.h"
#include "tests/support/RunUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace dioravel;

namespace {

using SteadyClock = std::chrono::steady_clock;

// A loopback socket of the test's own, for clients that send what RawConnection would not wait for.
int connectTo(int port, bool blocking = true)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server has closed the socket (an end of stream or a reset), waiting at most `ms`.
bool closedWithin(int fd, int ms)
{
    pollfd poller { fd, POLLIN, 0 };
    if (::poll(&poller, 1, ms) <= 0)
        return false;
    // What the server answered first is read past.
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // Zero is an orderly close, and an error other than nothing to read is a reset. Bytes of an
    // answer give false even when a close follows them, so callers ask again in a loop.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// The line looks like VmRSS: 2048 kB. Six characters are the label, stoul skips the blanks and
// stops before the unit, and 2048 times 1024 gives 2,097,152 bytes. The figure is for the whole
// process, test and server together, and 0 when the file can't be read.
std::size_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}

class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = LocalServer::start(
            queue, [this](LocalRequest request) -> LocalServer::MainPart {
                EXPECT_NE(std::this_thread::get_id(), mainThread) << "read beside the main queue";
                ++reads;
                return [this, request = std::move(request)] {
                    EXPECT_EQ(std::this_thread::get_id(), mainThread);
                    seen.push_back(request.method + " " + request.path + " " + request.body);
                    return LocalResponse::json(200, "{\"ok\":true}");
                };
            },
            timing);
        ASSERT_TRUE(started.ok());
        server = std::move(*started);
        host = "127.0.0.1:" + std::to_string(server->port());
        // With a four-digit port, host has 14 characters and the scheme 7, so the first 21 are
        // dropped and the text starts at the slash before the token.
        base = server->address().substr(std::string("http://").size() + host.size());
    }

    test::RawReply request(std::string_view method, std::string target, std::string_view hostLine,
        std::map<std::string, std::string> headers = {}, std::string body = {})
    {
        return test::whileRunning(queue, [&] {
            return test::rawRequest(server->port(), method, target, hostLine, headers, body);
        });
    }

    // The sockets that hold the server are closed after a second instead of ten, so that a test
    // sees several of them closed and come back.
    LocalServer::Timing timing { .headWait = std::chrono::seconds(1) };
    VirtualClock clock;
    MainQueue queue { clock };
    std::thread::id mainThread = std::this_thread::get_id();
    // Declared after queue, so it is destroyed first, while the queue it posts to still exists.
    std::unique_ptr<LocalServer> server;
    std::string host;
    std::string base; // "/<token>/"
    // Touched only on the main thread, so it needs no lock; reads is atomic because the handler
    // counts on another thread.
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
    // The path is recorded without the token part, so the page itself, with no path and no body,
    // leaves only GET and two blanks.
    EXPECT_EQ(seen, (std::vector<std::string> { "GET  ", "POST api/select-world {\"id\":\"lake\"}" }));
}

TEST_F(LocalServerTest, RefusesBeforeAnythingIsDone)
{
    std::string wrongToken = base;
    // Index 0 is the slash, so this changes the token's first digit. Choosing between a and b
    // makes sure the result differs from the real one.
    wrongToken[1] = wrongToken[1] == 'a' ? 'b' : 'a';
    std::map<std::string, std::string> json { { "Content-Type", "application/json" } };
    // The type and method rows carry the right token and host, so it is those checks that refuse
    // them: 415 for a body type that is not JSON, 405 for the method.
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
    // The message is only evaluated when the check fails, so front is not called on an empty
    // vector.
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(reads, 0);
}

TEST_F(LocalServerTest, TheEventStreamSendsTheNewestStateAndEachLaterOne)
{
    std::vector<int> counts;
    server->onStreamsChanged([&](int streams) { counts.push_back(streams); });
    server->publish(1, "{\"version\":1}");
    server->publish(2, "{\"version\":2}");
    // Version 2 again is not newer, so it is dropped, and its text must not turn up in the stream.
    server->publish(2, "{\"stale\":true}");
    {
        test::RawConnection stream(server->port());
        stream.send("GET " + base + "events HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        // The queue is not running here, so the first event has to come without the main thread's
        // help.
        EXPECT_NE(stream.readUntil("\n\n").find("id: 2\nevent: state\ndata: {\"version\":2}\n\n"), std::string::npos);
        ASSERT_TRUE(test::runUntil(queue, [&] { return counts == std::vector<int> { 1 }; }));
        EXPECT_EQ(server->streams(), 1);
        server->publish(3, "{\"version\":3}");
        // The connection keeps its text from the start, so the 2 counts the event already read,
        // and the header can still be found in it.
        std::string text = stream.readUntil("event: state", 2);
        EXPECT_NE(text.find("id: 3\nevent: state\ndata: {\"version\":3}\n\n"), std::string::npos);
        EXPECT_EQ(text.find("stale"), std::string::npos);
        EXPECT_NE(text.find("text/event-stream"), std::string::npos);
    }
    // A closed page is noticed at the next write at the latest.
    server->publish(4, "{\"version\":4}");
    EXPECT_TRUE(test::runUntil(queue, [&] { return counts == std::vector<int> { 1, 0 }; }));
}

TEST_F(LocalServerTest, KeepsTheConnectionForTheRequestsThatFollow)
{
    test::RawConnection connection(server->port());
    std::string json = "Content-Type: application/json\r\nHost: " + host + "\r\n";
    // The second request is sent before the first is answered; the third waits for "continue".
    connection.send("POST " + base + "api/a HTTP/1.1\r\n" + json + "Content-Length: 2\r\n\r\n{}"
        + "POST " + base + "api/b HTTP/1.1\r\n" + json + "Transfer-Encoding: chunked\r\n\r\n1\r\n[\r\n1\r\n]\r\n0\r\n\r\n"
        + "POST " + base + "api/c HTTP/1.1\r\n" + json + "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    std::string continued = test::whileRunning(queue, [&] { return connection.readUntil("100 Continue"); });
    ASSERT_NE(continued.find("HTTP/1.1 100 Continue\r\n\r\n"), std::string::npos);
    connection.send("null");
    std::string replies = test::whileRunning(queue, [&] { return connection.readUntil("{\"ok\":true}", 3); });
    EXPECT_EQ(seen, (std::vector<std::string> { "POST api/a {}", "POST api/b []", "POST api/c null" }));
    EXPECT_NE(replies.find("Connection: keep-alive"), std::string::npos);
}

TEST_F(LocalServerTest, AHugeChunkedBodyIsRefusedWithoutBeingKept)
{
    int fd = connectTo(server->port());
    ASSERT_GE(fd, 0);
    std::string head = "POST " + base + "api/add-photo HTTP/1.1\r\nHost: " + host
        + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    // The chunk size is hexadecimal: 100000 is 1,048,576, the same as 1 << 20. No closing chunk is
    // ever sent, so the body never completes.
    const std::string chunk = "100000\r\n" + std::string(1 << 20, '7') + "\r\n";
    const std::size_t chunks = 300; // 300 MiB
    // Taken after the chunk is built, so that only growth during the sending counts. Starting most
    // at the same value keeps the unsigned difference below from wrapping.
    std::size_t before = residentBytes();
    std::size_t most = before;
    std::size_t sent = 0;
    std::string reply;
    auto deadline = SteadyClock::now() + std::chrono::seconds(60);
    // One loop sends and listens, since the refusal arrives while the body is still going out.
    // Asking for POLLOUT ends when all 300 chunks are sent, and a poll that finds nothing returns
    // within 100 ms to check the deadline.
    while (reply.find("\r\n\r\n") == std::string::npos && SteadyClock::now() < deadline) {
        pollfd poller { fd, short(POLLIN | (sent < chunks * chunk.size() ? POLLOUT : 0)), 0 };
        if (::poll(&poller, 1, 100) <= 0)
            continue;
        if (poller.revents & POLLIN) {
            char buffer[4096];
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reply.append(buffer, std::size_t(n));
        } else if (poller.revents & POLLOUT) {
            // The same chunk is sent over and over, and a partial send resumes inside it. It is 8
            // + 1,048,576 + 2 = 1,048,586 bytes, so after 1,048,596 bytes the next send starts at
            // offset 10.
            std::size_t at = sent % chunk.size();
            ssize_t n = ::send(fd, chunk.data() + at, chunk.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += std::size_t(n);
            most = std::max(most, residentBytes());
        }
    }
    ::close(fd);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 413 ")) << reply;
    EXPECT_LT(most - before, std::size_t(50) << 20) << "bytes sent: " << sent;
    EXPECT_EQ(reads, 0);
}

// A page keeps getting its answers while other sockets hold the server as long as they like:
// some send a request's head a byte a second (and come back when they are closed), others hold
// the event stream.
TEST_F(LocalServerTest, SlowSocketsAndOpenStreamsDoNotHoldUpThePage)
{
    constexpr auto heldFor = std::chrono::seconds(5);
    constexpr int slowSockets = 50;
    constexpr int openStreams = 20;
    std::atomic<bool> done = false;
    std::thread slow([&] {
        // Minus one marks a slot without a connection. A slot whose connect fails keeps it and is
        // tried again in the next round.
        std::vector<int> sockets(slowSockets, -1);
        std::vector<std::size_t> sentBytes(slowSockets, 0);
        // No line end ever comes, so none of these heads is ever complete and each socket stays
        // until the server's one-second head wait closes it.
        const std::string trickle = "GET /" + std::string(4096, 'a');
        while (!done) {
            for (int i = 0; i < slowSockets; ++i) {
                if (sockets[i] >= 0 && closedWithin(sockets[i], 0)) {
                    ::close(sockets[i]);
                    sockets[i] = -1;
                }
                if (sockets[i] < 0) {
                    sockets[i] = connectTo(server->port());
                    sentBytes[i] = 0;
                }
                ::send(sockets[i], trickle.data() + sentBytes[i] % trickle.size(), 1, MSG_NOSIGNAL);
                ++sentBytes[i];
            }
            for (int waited = 0; waited < 10 && !done; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (int fd : sockets)
            ::close(fd);
    });
    auto answers = test::whileRunning(queue, [&] {
        std::vector<std::unique_ptr<test::RawConnection>> streams;
        for (int i = 0; i < openStreams; ++i) {
            streams.push_back(std::make_unique<test::RawConnection>(server->port()));
            streams.back()->send("GET " + base + "events HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        }
        std::vector<std::pair<int, double>> replies;
        auto end = SteadyClock::now() + heldFor;
        // The version has to rise for each publish to count as new, which gives the server twenty
        // streams to write to before every request.
        for (std::uint64_t version = 1; SteadyClock::now() < end; ++version) {
            server->publish(version, "{\"version\":" + std::to_string(version) + "}");
            auto asked = SteadyClock::now();
            int status = test::rawRequest(server->port(), "GET", base, host).status;
            replies.emplace_back(status, std::chrono::duration<double>(SteadyClock::now() - asked).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return replies;
    });
    // Stopped and joined before the first ASSERT, which returns on failure: destroying a thread
    // that is still joinable ends the process.
    done = true;
    slow.join();
    ASSERT_FALSE(answers.empty());
    double slowest = 0;
    for (const auto& [status, seconds] : answers) {
        EXPECT_EQ(status, 200);
        slowest = std::max(slowest, seconds);
    }
    EXPECT_LT(slowest, 1.0) << answers.size() << " answers";
}

// Requests without the token, as fast as clients can send them, and connections from another
// user with the right token: the page's own requests keep being answered, and the other user's
// reach nothing.
class LocalServerFlood : public LocalServerTest {
protected:
    // How many of `count` requests of the page's own were not answered within five seconds.
    int failedOwnRequests(int count)
    {
        return test::whileRunning(queue, [&] {
            int failed = 0;
            for (int i = 0; i < count; ++i) {
                if (test::rawRequest(server->port(), "GET", base, host, {}, {}, std::chrono::seconds(5)).status != 200)
                    ++failed;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return failed;
        });
    }
};

TEST_F(LocalServerFlood, RefusedRequestsDoNotCrowdOutThePage)
{
    std::string wrongToken = base;
    wrongToken[1] = wrongToken[1] == 'a' ? 'b' : 'a';
    const std::string refused = "GET " + wrongToken + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    std::atomic<bool> done = false;
    std::atomic<int> flooded = 0;
    std::vector<std::thread> flooders;
    for (int t = 0; t < 4; ++t) {
        flooders.emplace_back([&] {
            // Each connection is closed right after its request, without waiting for the 403, so
            // four threads open them as fast as they can.
            while (!done) {
                int fd = connectTo(server->port());
                if (fd < 0)
                    continue;
                ::send(fd, refused.data(), refused.size(), MSG_NOSIGNAL);
                ::close(fd);
                ++flooded;
            }
        });
    }
    int failed = failedOwnRequests(30);
    done = true;
    for (std::thread& flooder : flooders)
        flooder.join();
    // Without enough flooding, the other two checks would pass for the wrong reason.
    EXPECT_GT(flooded, 1000);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(reads, 30);
}

TEST_F(LocalServerFlood, AnotherUsersConnectionsAreClosedUnread)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    // Made before the fork: the child only makes system calls.
    const std::string rightToken = "GET " + base + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    const int port = server->port();
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    constexpr int flooders = 4;
    std::vector<pid_t> children;
    for (int f = 0; f < flooders; ++f) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The parent notes the child and goes on forking. The child falls through and leaves by
        // _exit, so it never returns to this loop or runs the test's cleanup.
        if (child != 0) {
            children.push_back(child);
            continue;
        }
        ::close(report[0]);
        // The group goes first, because a process that has given up root can no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // How many connections were answered at all: none should be.
        int answered = 0;
        for (int i = 0; i < 2000; ++i) {
            int fd = connectTo(port);
            if (fd < 0)
                continue;
            ::send(fd, rightToken.data(), rightToken.size(), MSG_NOSIGNAL);
            char byte;
            // Every hundredth connection, 20 out of 2000, waits for a byte or the close; the
            // others close at once and keep the pressure up.
            if (i % 100 == 0 && ::recv(fd, &byte, 1, 0) > 0)
                ++answered;
            ::close(fd);
        }
        // An int is far below the size up to which pipe writes are atomic, so the four reports
        // can't mix.
        [[maybe_unused]] ssize_t n = ::write(report[1], &answered, sizeof answered);
        ::_exit(0);
    }
    ::close(report[1]);
    int failed = failedOwnRequests(30);
    int answered = 0;
    for (pid_t child : children) {
        int one = -1;
        // The parent's own write end is closed by now, so if a child dies without reporting, read
        // comes back with 0 once the others are gone, and the size check fails instead of the test
        // hanging.
        ssize_t got = test::whileRunning(queue, [&] { return ::read(report[0], &one, sizeof one); });
        EXPECT_EQ(got, ssize_t(sizeof one));
        answered += one;
        ::waitpid(child, nullptr, 0);
    }
    ::close(report[0]);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(reads, 30) << "the other user's requests, token and all, reached the handler";
}

TEST(LocalServerSecret, ComparesWholeTexts)
{
    // A shared beginning is not enough: the texts may differ in the last character, or one may be
    // the start of the other.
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
    // A third of what the handler below takes. If the wait began with the read, it would be over
    // before there was anything for the main queue to do; a 200 shows that it begins later.
    timing.answerWait = std::chrono::milliseconds(100);
    auto started = LocalServer::start(
        queue, [](LocalRequest) -> LocalServer::MainPart {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return [] { return LocalResponse::json(200, "{}"); };
        },
        timing);
    ASSERT_TRUE(started.ok());
    std::unique_ptr<LocalServer> server = std::move(*started);
    std::string host = "127.0.0.1:" + std::to_string(server->port());
    std::string base = server->address().substr(std::string("http://").size() + host.size());
    test::RawReply reply = test::whileRunning(queue, [&] { return test::rawRequest(server->port(), "GET", base, host); });
    EXPECT_EQ(reply.status, 200);
}

TEST(LocalServerDeadlines, AHeadOrBodyThatTricklesIsClosedAtItsDeadline)
{
    VirtualClock clock;
    MainQueue queue { clock };
    LocalServer::Timing timing;
    timing.headWait = std::chrono::milliseconds(300);
    timing.bodyWait = std::chrono::milliseconds(300);
    // The trickle below brings about 50 bytes a second, a twentieth of this.
    timing.bodyFloorBytesPerSecond = 1000;
    auto started = LocalServer::start(
        queue, [](LocalRequest) -> LocalServer::MainPart { return [] { return LocalResponse::json(200, "{}"); }; }, timing);
    ASSERT_TRUE(started.ok());
    std::unique_ptr<LocalServer> server = std::move(*started);
    std::string host = "127.0.0.1:" + std::to_string(server->port());
    std::string base = server->address().substr(std::string("http://").size() + host.size());
    std::string post = "POST " + base + "api/x HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: application/json\r\n";
    // The last case sends a whole request first; once that is answered, the trickled bytes become
    // the head of a second one, for which the head wait applies anew.
    struct Case {
        const char* what;
        std::string start;
    } cases[] = {
        { "a head", "GET " + base },
        { "a sized body", post + "Content-Length: 100000\r\n\r\n" },
        { "a chunked body", post + "Transfer-Encoding: chunked\r\n\r\n100000\r\n" },
        { "the next request on a kept connection", post + "Content-Length: 2\r\n\r\n{}" },
    };
    for (const Case& c : cases) {
        int fd = connectTo(server->port());
        ASSERT_GE(fd, 0);
        ::send(fd, c.start.data(), c.start.size(), MSG_NOSIGNAL);
        // One byte every 20 ms: each byte is news, but the deadline stays where it was.
        auto began = SteadyClock::now();
        bool closed = false;
        // Ten seconds bound the loop, so a server that never closes fails the check on closed
        // instead of hanging the test.
        while (!closed && SteadyClock::now() - began < std::chrono::seconds(10)) {
            queue.runOnce(0.01);
            ::send(fd, "a", 1, MSG_NOSIGNAL);
            closed = closedWithin(fd, 10);
        }
        double took = std::chrono::duration<double>(SteadyClock::now() - began).count();
        EXPECT_TRUE(closed) << c.what;
        EXPECT_LT(took, 2.0) << c.what;
        ::close(fd);
    }
    test::RawReply quick = test::whileRunning(queue, [&] {
        return test::rawRequest(server->port(), "POST", base + "api/x", host, { { "Content-Type", "application/json" } }, "{}");
    });
    EXPECT_EQ(quick.status, 200);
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
    // The head of the answer shows that the stream is open before the server goes.
    stream.readUntil("\r\n\r\n");
    // Nobody runs the queue: the request waits for it until the server goes.
    auto waiting = std::async(std::launch::async, [&] { return test::rawRequest(server->port(), "GET", base, host); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Has to return with a stream open and a request pending, and must not wait for the queue,
    // which nobody runs.
    server.reset();
    // The waiting request is answered rather than dropped: 503 comes from the server going away,
    // as the function that would have given 200 never ran.
    EXPECT_EQ(waiting.get().status, 503);
}

}
