/*
 * Runs HttpStream against a scripted loopback server and checks what its reader sees and how each
 * transfer ends. The stream gives the Recorder a status and then lines, and posts its end to the
 * queue, so a test has to run or drain the queue before it looks at the result. The recorder is
 * polled through its locked count while data is still coming; seen is read directly only after the
 * end. Deadlines follow the queue's virtual clock, which the tests move by hand.
 */
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"

#include <gtest/gtest.h>

using namespace dioravel;
using test::LoopbackServer;
using Step = LoopbackServer::Step;

namespace {

class Recorder final : public HttpStream::Reader {
public:
    std::mutex lock;
    std::vector<std::string> seen; // "status N" and the lines
    // A negative value never stops the stream. The count includes the status entry: with 2, the
    // first line makes seen.size() 2, 2 < 2 is false, and line returns false.
    int stopAfter = -1;

    bool status(int code) override
    {
        std::lock_guard guard(lock);
        seen.push_back("status " + std::to_string(code));
        return true;
    }
    bool line(std::string_view line) override
    {
        std::lock_guard guard(lock);
        seen.emplace_back(line);
        return stopAfter < 0 || int(seen.size()) < stopAfter;
    }
    std::size_t count()
    {
        std::lock_guard guard(lock);
        return seen.size();
    }
};

struct StreamTest : ::testing::Test {
    VirtualClock clock;
    MainQueue queue { clock };
    std::optional<HttpStream::End> end;
    int ends = 0;
    std::shared_ptr<Recorder> reader = std::make_shared<Recorder>();

    // The queue must outlive every transfer that posts to it.
    void TearDown() override
    {
        EXPECT_TRUE(runUntil([] { return HttpStream::activeTransfers() == 0; }));
        // Ends that the last transfers posted run here, while the members their callback writes
        // through this still exist.
        queue.drain();
    }

    // Passes on the recorder that reader holds at this moment, so a test replaces it before the
    // call. The returned pointer may be dropped and the transfer still runs to its end.
    std::shared_ptr<HttpStream> start(HttpRequest request)
    {
        return HttpStream::start(queue, std::move(request), reader, [this](HttpStream::End e) {
            end = std::move(e);
            ++ends;
        });
    }

    template<typename Condition>
    bool runUntil(Condition condition) { return test::runUntil(queue, condition); }
};

HttpRequest post(const LoopbackServer& server, std::string path = "/stream")
{
    HttpRequest request;
    request.url = server.url() + path;
    request.body = "{}";
    request.headers = { { "content-type", "application/json" } };
    return request;
}

}

// Only the address text is read here: nothing is looked up or connected to. Named hosts other than
// this machine use the reserved ".invalid" domain, which never resolves.
TEST(HttpStreamURL, PlainHttpOnlyToThisMachine)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://api.anthropic.com/v1/messages", true },
        { "https://service.invalid", true },
        { "http://127.0.0.1:8080/v1", true },
        { "http://127.9.8.7/", true },
        { "http://localhost:11434/api/tags", true },
        { "http://[::1]:9/", true },
        { "http://service.invalid/", false },
        { "http://127.0.0.1.service.invalid/", false },
        { "http://10.0.0.1/", false },
        { "http://0x7f000001/", true }, // read as 127.0.0.1, where it connects
        { "http://0x0a000001/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///etc/passwd", false },
        { "not an address", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpStream::checkURL(c.url).ok(), c.allowed) << c.url;
}

TEST_F(StreamTest, DeliversTheStatusAndLinesThenEndsOnce)
{
    // The pieces cover each way a line can end: CRLF, LF, a lone CR and the end of the body. The
    // third line is also split between two sends, as thr and ee.
    LoopbackServer server({ { Step::send(LoopbackServer::head(200) + "one\r\ntwo\n"), Step::send("thr"), Step::send("ee\rfour") } });
    start(post(server));
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    // A second end, if one were posted, would still be waiting in the queue; draining it makes the
    // count below mean exactly once.
    queue.drain();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(end->failure, HttpStream::Failure::none) << end->message;
    EXPECT_EQ(reader->seen, (std::vector<std::string> { "status 200", "one", "two", "three", "four" }));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("POST /stream HTTP/1.1\r\n"));
    EXPECT_TRUE(server.requests()[0].ends_with("\r\n\r\n{}"));
}

TEST_F(StreamTest, NeverFollowsARedirect)
{
    // The second script is there for a client that does follow: it would show as a second request
    // and a line saying followed.
    LoopbackServer server({ { Step::send("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n") },
        { Step::send(LoopbackServer::head(200) + "followed\n") } });
    start(post(server));
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    EXPECT_EQ(reader->seen, (std::vector<std::string> { "status 302" }));
    EXPECT_EQ(server.requests().size(), 1u);
    server.release();
}

TEST_F(StreamTest, RefusesPlainHttpElsewhereWithoutCallingBackOnTheStack)
{
    HttpRequest request;
    request.url = "http://service.invalid/v1/messages"; // refused before any lookup
    start(request);
    // The refusal is posted rather than called from within start. It is already queued when start
    // returns, which is why a plain drain is enough to deliver it.
    EXPECT_EQ(ends, 0);
    queue.drain();
    ASSERT_EQ(ends, 1);
    EXPECT_EQ(end->failure, HttpStream::Failure::refused);
    EXPECT_TRUE(reader->seen.empty());
}

TEST_F(StreamTest, IdleAndTotalDeadlinesRunOnTheQueueClock)
{
    struct Case {
        const char* what;
        double total;
        double fireAfter; // seconds of the queue's clock after the first line
        const char* message;
    };
    // The first case leaves the total far off at 100 s, so the default idle limit of 20 s fires.
    // The second sets the total to 5.5 s, which comes before the idle limit.
    const Case cases[] = { { "idle", 100, 20, "no data for 20 s" }, { "total", 5.5, 5.5, "not finished within 5.5 s" } };
    for (const Case& c : cases) {
        end.reset();
        ends = 0;
        reader = std::make_shared<Recorder>();
        LoopbackServer server({ { Step::send(LoopbackServer::head(200) + "first\n"), Step::stall() } });
        HttpRequest request = post(server);
        request.totalTimeout = c.total;
        start(request);
        ASSERT_TRUE(runUntil([&] { return reader->count() == 2; })) << c.what;
        // Work posted for the head and the first line runs before the clock moves, so the silence
        // is counted from here.
        queue.drain();
        // The deadline is approached from both sides: for 20 s the clock first moves 19.99 and
        // nothing may have ended, then reaches 20.01 and the timeout is due.
        queue.advance(c.fireAfter - 0.01);
        queue.runOnce(0.05);
        EXPECT_EQ(ends, 0) << c.what;
        queue.advance(0.02);
        ASSERT_TRUE(runUntil([&] { return ends > 0; })) << c.what;
        EXPECT_EQ(end->failure, HttpStream::Failure::timedOut) << c.what;
        EXPECT_EQ(end->message, c.message);
        EXPECT_EQ(reader->seen.back(), "first");
    }
}

TEST_F(StreamTest, ATrickleKeepsTheIdleDeadlineOffButNotTheTotalOne)
{
    // Each newline is an empty line for the reader and news for the 4 s idle deadline, which
    // therefore keeps moving while the 8 s total one does not.
    LoopbackServer server({ { Step::send(LoopbackServer::head(200)), Step::trickle("\n") } });
    HttpRequest request = post(server);
    request.idleTimeout = 4;
    request.totalTimeout = 8;
    start(request);
    std::optional<double> took = test::runAdvancing(queue, 0.1, [&] { return ends > 0; });
    ASSERT_TRUE(took);
    EXPECT_EQ(end->failure, HttpStream::Failure::timedOut);
    EXPECT_EQ(end->message, "not finished within 8 s");
    EXPECT_NEAR(*took, 8, 0.2);
    EXPECT_GT(reader->count(), 10u) << "bytes kept coming all along";
}

TEST_F(StreamTest, IdleDeadlineCountsFromTheLastData)
{
    LoopbackServer server({ { Step::send(LoopbackServer::head(200)), Step::stall(), Step::send("late\n") } });
    start(post(server));
    ASSERT_TRUE(runUntil([&] { return reader->count() == 1; }));
    queue.drain();
    // Fifteen seconds of silence stay under the default 20 s idle limit. The clock does not move
    // again, so the late line ends the stream normally.
    queue.advance(15);
    server.release();
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    EXPECT_EQ(end->failure, HttpStream::Failure::none);
}

TEST_F(StreamTest, CancelEndsAStalledStream)
{
    LoopbackServer server({ { Step::send(LoopbackServer::head(200) + "first\n"), Step::stall() } });
    auto stream = start(post(server));
    ASSERT_TRUE(runUntil([&] { return reader->count() == 2; }));
    stream->cancel();
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    EXPECT_EQ(end->failure, HttpStream::Failure::cancelled);
    stream->cancel();
    queue.drain();
    EXPECT_EQ(ends, 1);
}

TEST_F(StreamTest, CutsAnEndlessLineAndAnOversizedBody)
{
    struct Case {
        const char* what;
        std::string body;
        std::size_t maxLine;
        std::size_t maxBody;
    };
    // 200 lines of 100 bytes make 20,000 bytes, over the 5000 allowed, while each line stays under
    // 4096. The endless line is the reverse: 100,000 bytes pass the line cap but not the 1,048,576
    // of the body.
    std::string manyLines;
    for (int i = 0; i < 200; ++i)
        manyLines += std::string(99, 'x') + "\n";
    const Case cases[] = {
        { "endless line", std::string(100000, 'x'), 4096, 1 << 20 },
        { "oversized body", manyLines, 4096, 5000 },
    };
    for (const Case& c : cases) {
        end.reset();
        ends = 0;
        // The stall keeps the response open, so the end has to come from the limit and not from a
        // finished body.
        LoopbackServer server({ { Step::send(LoopbackServer::head(200) + c.body), Step::stall() } });
        HttpRequest request = post(server);
        request.maxLineBytes = c.maxLine;
        request.maxBodyBytes = c.maxBody;
        start(request);
        ASSERT_TRUE(runUntil([&] { return ends > 0; })) << c.what;
        EXPECT_EQ(end->failure, HttpStream::Failure::tooLarge) << c.what;
        server.release();
    }
}

TEST_F(StreamTest, ADroppedConnectionIsANetworkFailure)
{
    LoopbackServer server({ { Step::close() } });
    start(post(server));
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    EXPECT_EQ(end->failure, HttpStream::Failure::network);
    EXPECT_TRUE(reader->seen.empty());
}

TEST_F(StreamTest, TheReaderCanStop)
{
    reader->stopAfter = 2;
    LoopbackServer server({ { Step::send(LoopbackServer::head(200) + "a\nb\nc\n"), Step::stall() } });
    start(post(server));
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    EXPECT_EQ(end->failure, HttpStream::Failure::stopped);
    EXPECT_EQ(reader->seen, (std::vector<std::string> { "status 200", "a" }));
    server.release();
}
