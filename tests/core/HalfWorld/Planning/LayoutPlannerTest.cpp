/*
 * Runs the planner against a local scripted server and checks the bytes it sends, the lines it
 * hands out and how each exchange ends. Transfers make progress in real time, while timeouts and
 * retry waits follow a virtual clock that the tests move by hand. Callbacks arrive only when the
 * queue runs, so every test starts an exchange, pumps the queue until a condition holds, and then
 * looks at the recorded lines, finishes and costs. The service address, the key provider and the
 * cost records outlive a single test; the fixture resets the first two and counts costs from a
 * saved starting point.
 */
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "core/HalfWorld/Planning/CostMeter.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ServiceEvents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

using namespace dioravel;
using test::LoopbackServer;
using Step = LoopbackServer::Step;

namespace {

// A made-up key that the tests look for in requests, logs and failure texts.
constexpr const char* testKey = "sk-test-0123456789";

using namespace test::ServiceEvents;

// Records what the planner's callbacks deliver. The callbacks capture this object, so no exchange
// may outlive it; TearDown sees to that.
struct PlannerTest : ::testing::Test {
    // Declared before the queue, which is built on it: members are constructed in the order of
    // declaration and destroyed in reverse.
    VirtualClock clock;
    MainQueue queue { clock };
    std::vector<std::string> lines;
    // An empty optional marks a finish without failure. It is a list so that a second finish would
    // show up.
    std::vector<std::optional<LayoutPlanner::Failure>> finishes;
    // The meter keeps calls from earlier tests as well, so the records of this test begin at this
    // index.
    std::size_t costsBefore = CostMeter::calls().size();
    std::thread::id mainThread = std::this_thread::get_id();
    // Sticky: one callback on another thread sets it for the rest of the test.
    bool offMainThread = false;

    void SetUp() override
    {
        // The provider is set for the whole process, not for this object, and TearDown must put
        // the default back.
        LayoutPlanner::setApiKey([] { return std::optional<std::string>(testKey); });
    }
    void TearDown() override
    {
        // Order matters here. First the transfers end, then their queued callbacks run while the
        // recording members still exist, and only then is the planner detached from this queue,
        // which is destroyed with the fixture.
        EXPECT_TRUE(runUntil([] { return HttpStream::activeTransfers() == 0; }));
        queue.drain();
        LayoutPlanner::setService({}, nullptr);
        LayoutPlanner::setApiKey(ServiceKey::defaultKey);
    }

    // Against the server's address, or with `configured` the address ANTHROPIC_BASE_URL names.
    std::shared_ptr<LayoutPlanner::Exchange> run(const LoopbackServer& server, std::string model = "claude-haiku-5-5",
        std::vector<ReferenceImage> images = {}, bool configured = false)
    {
        // An empty address makes the planner look up its own. The queue is passed in both cases,
        // so callbacks always land on the one under test.
        LayoutPlanner::setService(configured ? std::string() : server.url(), &queue);
        // Gives null when there is no key. Most tests drop the returned handle at once, so the
        // exchange must keep itself alive until it finishes.
        return LayoutPlanner::stream(
            model, "SYSTEM", "USER", images, 1500,
            [this](const std::string& line) {
                offMainThread |= std::this_thread::get_id() != mainThread;
                // The finish is the last callback of an exchange. Tests that run several must
                // clear finishes in between, or the next line trips this check.
                EXPECT_TRUE(finishes.empty()) << "a line after the finish";
                lines.push_back(line);
            },
            [this](std::optional<LayoutPlanner::Failure> failure) {
                offMainThread |= std::this_thread::get_id() != mainThread;
                finishes.push_back(std::move(failure));
            });
    }

    template<typename Condition>
    bool runUntil(Condition condition) { return test::runUntil(queue, condition); }
    bool finished()
    {
        return runUntil([&] { return !finishes.empty(); });
    }
    // Until the server has seen `count` requests and the last attempt's end is on the queue.
    bool attemptsEnded(const LoopbackServer& server, std::size_t count)
    {
        // Both parts are needed: the request count alone is reached while the answer is still on
        // its way. The end may still be waiting in the queue, which lets a test act before or
        // after it is reported.
        return runUntil([&] { return server.requests().size() == count && HttpStream::activeTransfers() == 0; });
    }

    // Costs added since costsBefore. Assumes that nobody empties the meter during a test.
    std::vector<CostMeter::Call> newCosts() const
    {
        std::vector<CostMeter::Call> calls = CostMeter::calls();
        return std::vector<CostMeter::Call>(calls.begin() + std::ptrdiff_t(costsBefore), calls.end());
    }
};

}

TEST_F(PlannerTest, SendsExactlyTheRequest)
{
    // The outer list holds one script per connection and each script is a list of steps, here a
    // single send with the whole answer.
    LoopbackServer server({ { Step::send(ok() + start(1) + usage(1)) } });
    run(server);
    ASSERT_TRUE(finished());
    // The JSON keys stand in alphabetical order, the order in which nlohmann::json writes an
    // object. The comparison is byte for byte, so a reordered header fails as well.
    std::string body = R"({"max_tokens":1500,"messages":[{"content":"USER","role":"user"}],"model":"claude-haiku-5-5",)"
                       R"("stream":true,"system":"SYSTEM","thinking":{"type":"disabled"}})";
    std::string expected = "POST /v1/messages HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port())
        + "\r\nx-api-key: " + testKey + "\r\nanthropic-version: 2023-06-01\r\ncontent-type: application/json\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], expected);

    // With photos: their blocks, then the text, in the body sent.
    finishes.clear();
    ReferenceImage photo;
    photo.jpegBase64 = "/9j/4AAQ";
    std::vector<ReferenceImage> photos { photo, photo };
    LoopbackServer withPhotos({ { Step::send(ok()) } });
    run(withPhotos, "claude-sonnet-5-5", photos);
    ASSERT_TRUE(finished());
    std::string sent = withPhotos.requests().at(0);
    std::string photoBody = LayoutPlanner::requestBody("claude-sonnet-5-5", "SYSTEM", "USER", photos, 1500);
    // The length counts the bytes of the body, and nothing may follow it.
    EXPECT_TRUE(sent.ends_with("Content-Length: " + std::to_string(photoBody.size()) + "\r\n\r\n" + photoBody));
    nlohmann::json content = nlohmann::json::parse(photoBody)["messages"][0]["content"];
    // Two photos and the text make three blocks, with the text last.
    ASSERT_EQ(content.size(), 3u);
    EXPECT_EQ(content[1]["source"]["data"], "/9j/4AAQ");
    EXPECT_EQ(content[2]["text"], "USER");
}

TEST_F(PlannerTest, GoesWhereANTHROPIC_BASE_URLSays)
{
    LoopbackServer server({ { Step::send(ok() + start(1) + usage(1)) } });
    // Set before the exchange starts and restored when the test ends, so that other tests do not
    // pick up this server's address.
    test::ScopedEnv base("ANTHROPIC_BASE_URL", server.url());
    run(server, "claude-haiku-5-5", {}, true);
    ASSERT_TRUE(finished());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(PlannerTest, RequestBodies)
{
    ReferenceImage first, second;
    first.jpegBase64 = "AAAA";
    second.jpegBase64 = "BBBB";
    std::vector<ReferenceImage> two { first, second };
    struct Case {
        const char* model;
        std::vector<ReferenceImage> images;
        nlohmann::json thinking;
        nlohmann::json content;
    };
    auto image = [](const char* data) {
        return nlohmann::json { { "type", "image" }, { "source", { { "type", "base64" }, { "media_type", "image/jpeg" }, { "data", data } } } };
    };
    // Thinking is switched off when the model's name contains "haiku" in lower case, wherever it
    // stands; "Claude-HAIKU" does not count. Without images the content is a plain string, with
    // images an array of blocks.
    const Case cases[] = {
        { "claude-haiku-5-5", {}, { { "type", "disabled" } }, "Plan \"it\"\n" },
        { "claude-sonnet-5-5", two, { { "type", "between_tools" } },
            nlohmann::json::array({ image("AAAA"), image("BBBB"), { { "type", "text" }, { "text", "Plan \"it\"\n" } } }) },
        { "Claude-HAIKU", {}, { { "type", "between_tools" } }, "Plan \"it\"\n" },
        { "my-haiku-model", {}, { { "type", "disabled" } }, "Plan \"it\"\n" },
    };
    for (const Case& c : cases) {
        // Parsed before comparing, so the order of keys plays no part here. The quotes and line
        // break in the text must survive the escaping.
        nlohmann::json body = nlohmann::json::parse(LayoutPlanner::requestBody(c.model, "Sys", "Plan \"it\"\n", c.images, 300));
        nlohmann::json expected {
            { "model", c.model },
            { "max_tokens", 300 },
            { "stream", true },
            { "system", "Sys" },
            { "thinking", c.thinking },
            { "messages", nlohmann::json::array({ { { "role", "user" }, { "content", c.content } } }) },
        };
        EXPECT_EQ(body, expected) << c.model;
    }
}

TEST_F(PlannerTest, DeliversLinesInOrderOnTheQueueThenFinishesOnce)
{
    // The first send mixes in lines that carry no reply text: an event name, a comment, a blank
    // line and data that is not JSON. The last data line has no space after its colon and must
    // still be read. Its text "NAME: Co" is completed by the next event, so a line may span
    // events.
    LoopbackServer server({ { Step::send(ok() + start(120) + "event: ping\n: comment\n\ndata: [DONE]\ndata:{\"type\":\"content_block_delta\",\"delta\":{\"text\":\"NAME: Co\"}}\n"),
        Step::send(delta("ve\nROW 1\n\n") + delta("a\r\nb\nlast") + delta("") + event({ { "type", "content_block_delta" }, { "delta", { { "type", "thinking_delta" }, { "thinking", "x" } } } })),
        Step::send(usage(45)) } });
    auto exchange = run(server);
    ASSERT_TRUE(exchange);
    // Holds even if the answer has already arrived, because nothing has run the queue yet.
    EXPECT_TRUE(lines.empty() && finishes.empty()) << "nothing on the caller's stack";
    ASSERT_TRUE(finished());
    // Runs whatever is still queued, so that a second finish would be counted.
    queue.drain();
    EXPECT_EQ(lines, (std::vector<std::string> { "NAME: Cove", "ROW 1", "", "a\r\nb", "last" }));
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_FALSE(finishes[0]);
    EXPECT_FALSE(offMainThread);
    // 120 input tokens at 0.1 dollars per million and 45 output tokens at 0.5 make 0.0000345
    // dollars.
    EXPECT_EQ(newCosts(), (std::vector<CostMeter::Call> { { "claude-haiku-5-5", 120, 45, 120 * 0.1 / 1e6 + 45 * 0.5 / 1e6 } }));
}

TEST_F(PlannerTest, CountsFollowTheirEvents)
{
    // The two counts treat a missing number differently. A second message_start with empty usage
    // puts the input back to 0, but a message_delta without an output count leaves the 9 in place.
    LoopbackServer server({ { Step::send(ok() + start(7) + event({ { "type", "message_start" }, { "message", { { "usage", nlohmann::json::object() } } } })
        + usage(9) + event({ { "type", "message_delta" }, { "usage", { { "other", 1 } } } }) + delta("end\n")) } });
    run(server, "claude-sonnet-5-5-20990101");
    ASSERT_TRUE(finished());
    ASSERT_EQ(newCosts().size(), 1u);
    EXPECT_EQ(newCosts()[0].input, 0);
    EXPECT_EQ(newCosts()[0].output, 9);
    // The price is found although the model's name carries a suffix: 9 tokens at 10 dollars per
    // million.
    EXPECT_DOUBLE_EQ(newCosts()[0].usd, 9 * 10.0 / 1e6);
}

TEST_F(PlannerTest, AnErrorEventEndsTheExchange)
{
    // The error cuts the reply in the middle of a line. "hal" is dropped, not delivered as a last
    // line, and the text sent after the error is ignored. The tokens counted before it are still
    // recorded.
    LoopbackServer server({ { Step::send(ok() + start(10) + delta("one\ntwo\nhal") + usage(3)
        + event({ { "type", "error" }, { "error", { { "type", "overloaded_error" }, { "message", "Overloaded" } } } }) + delta("f\n")) } });
    run(server);
    ASSERT_TRUE(finished());
    queue.drain();
    EXPECT_EQ(lines, (std::vector<std::string> { "one", "two" }));
    ASSERT_TRUE(finishes[0]);
    EXPECT_EQ(finishes[0]->domain, "LayoutPlanner");
    EXPECT_EQ(finishes[0]->code, 2);
    EXPECT_NE(finishes[0]->description.find("Overloaded"), std::string::npos);
    ASSERT_EQ(newCosts().size(), 1u);
    EXPECT_EQ(newCosts()[0].output, 3);
}

TEST_F(PlannerTest, RetriesBusyAnswersAfterGrowingWaits)
{
    std::string busy = LoopbackServer::head(503, "text/plain") + "busy";
    // Three busy answers and then a good one, which is as many attempts as the planner makes.
    LoopbackServer server({ { Step::send(busy) }, { Step::send(busy) }, { Step::send(busy) }, { Step::send(ok() + delta("made it\n")) } });
    run(server);
    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        // The attempt's end reaches the queue; then the wait runs on its clock. The clock stands
        // at the moment the previous retry went out, so the end is reported at this very time
        // however long the transfer takes.
        ASSERT_TRUE(attemptsEnded(server, attempt));
        queue.drain();
        const double reported = queue.now();
        // The wait grows with the number of attempts: 0.35 s, then 0.7 s, then 1.05 s, each
        // measured from the moment the busy answer is reported on the queue.
        const double due = reported + 0.35 * double(attempt);
        // Stops one millisecond short of the retry. The short real wait after it gives a request
        // sent too early the time to reach the server.
        queue.advance(due - reported - 0.001);
        queue.runOnce(0.05);
        EXPECT_EQ(server.requests().size(), attempt) << "waited too little before retry " << attempt;
        // Exactly to the retry and no further: moving on while the retry is in flight would
        // report its end at a later time than the one the next wait is measured from.
        clock.set(due);
        queue.drain();
    }
    ASSERT_TRUE(finished());
    queue.drain();
    EXPECT_EQ(server.requests().size(), 4u);
    // A retry repeats the first request byte for byte.
    EXPECT_EQ(server.requests()[0], server.requests()[3]);
    EXPECT_EQ(lines, std::vector<std::string> { "made it" });
    EXPECT_FALSE(finishes[0]);
    // Busy answers leave no cost record; only the answered attempt does.
    EXPECT_EQ(newCosts().size(), 1u);
}

TEST_F(PlannerTest, TheFourthAnswerIsTakenWhateverItSays)
{
    for (int status : { 429, 500, 502, 529 }) {
        finishes.clear();
        std::string busy = LoopbackServer::head(status, "text/plain") + "try later";
        LoopbackServer server({ { Step::send(busy) }, { Step::send(busy) }, { Step::send(busy) }, { Step::send(busy) } });
        run(server);
        ASSERT_TRUE(runUntil([&] {
            // The clock moves only while nothing is being transferred. Advancing during a transfer
            // would also run down its timeouts and could end the exchange with the wrong failure.
            if (HttpStream::activeTransfers() == 0)
                queue.advance(0.25);
            return !finishes.empty();
        }));
        EXPECT_EQ(server.requests().size(), 4u);
        ASSERT_TRUE(finishes[0]);
        // The failure's code is the HTTP status itself.
        EXPECT_EQ(finishes[0]->code, status);
        EXPECT_EQ(finishes[0]->description, "HTTP " + std::to_string(status) + ": try later");
    }
    EXPECT_TRUE(newCosts().empty());
}

TEST_F(PlannerTest, AnErrorStatusGivesTheStartOfItsBody)
{
    struct Case {
        const char* what;
        std::string body;
        std::string described;
        bool stall; // the server then stalls: reading must stop by itself once 401 characters are in
    };
    std::string shortLines;
    for (int i = 0; i < 60; ++i)
        shortLines += "line " + std::to_string(i % 10) + "...\n";
    // The same text without line ends. Each line has 9 characters, so the 200 that are kept are 22
    // whole lines and the first 2 characters of the next.
    std::string flat;
    for (int i = 0; i < 60; ++i)
        flat += "line " + std::to_string(i % 10) + "...";
    // The second body holds 540 characters before the server stalls, more than the 401 at which
    // reading stops, so the finish must come without the clock being moved.
    const Case cases[] = {
        { "one long line", std::string(1000, 'e'), std::string(200, 'e'), false },
        { "many short lines, joined without separators", shortLines, flat.substr(0, 200), true },
        { "empty", "", "", false },
    };
    for (const Case& c : cases) {
        finishes.clear();
        LoopbackServer server({ { Step::send(LoopbackServer::head(400, "text/plain") + c.body), c.stall ? Step::stall() : Step::close() } });
        run(server);
        ASSERT_TRUE(finished()) << c.what;
        ASSERT_TRUE(finishes[0]) << c.what;
        EXPECT_EQ(finishes[0]->code, 400) << c.what;
        EXPECT_EQ(finishes[0]->description, "HTTP 400: " + c.described) << c.what;
        // A 400 is final at once, unlike the busy statuses.
        EXPECT_EQ(server.requests().size(), 1u);
        server.release();
    }
    EXPECT_TRUE(newCosts().empty());
}

TEST_F(PlannerTest, TimeOutMidStreamKeepsTheLinesSoFar)
{
    LoopbackServer server({ { Step::send(ok() + start(30) + usage(12) + delta("row one\nrow t")), Step::stall() } });
    run(server);
    // Waiting for the first line makes sure that the data has arrived before the clock starts to
    // move.
    ASSERT_TRUE(runUntil([&] { return lines.size() == 1; }));
    queue.drain();
    // The limit on silence is 20 s: nothing may happen after 19.9 s, and 0.2 s more must end the
    // exchange. The unfinished "row t" is dropped.
    queue.advance(19.9);
    queue.runOnce(0.05);
    EXPECT_TRUE(finishes.empty());
    queue.advance(0.2);
    ASSERT_TRUE(finished());
    EXPECT_EQ(lines, std::vector<std::string> { "row one" });
    ASSERT_TRUE(finishes[0]);
    EXPECT_EQ(finishes[0]->domain, "HttpStream");
    // The domain says whose numbering the code follows; here it is a value of HttpStream's enum
    // and not an HTTP status.
    EXPECT_EQ(finishes[0]->code, int(HttpStream::Failure::timedOut));
    EXPECT_EQ(newCosts(), (std::vector<CostMeter::Call> { { "claude-haiku-5-5", 30, 12, 30 * 0.1 / 1e6 + 12 * 0.5 / 1e6 } }));
}

TEST_F(PlannerTest, ATrickleEndsAtTheTotalDeadline)
{
    // The blank lines keep arriving, so the limit on silence is never reached and only the limit
    // on the whole exchange can end it.
    LoopbackServer server({ { Step::send(ok() + start(30) + usage(12) + delta("row one\n")), Step::trickle("\n") } });
    run(server);
    std::optional<double> took = test::runAdvancing(queue, 0.5, [&] { return !finishes.empty(); });
    ASSERT_TRUE(took);
    // The clock moves in steps of 0.5 s, so the end may be noticed up to one step late; 0.6 allows
    // for that.
    EXPECT_NEAR(*took, LayoutPlanner::totalTimeout, 0.6);
    EXPECT_EQ(lines, std::vector<std::string> { "row one" });
    ASSERT_TRUE(finishes[0]);
    EXPECT_EQ(*finishes[0], (LayoutPlanner::Failure { "HttpStream", int(HttpStream::Failure::timedOut), "not finished within 60 s" }));
}

TEST_F(PlannerTest, CancellationFailsTheWaitOrTheRead)
{
    {
        LoopbackServer server({ { Step::send(ok() + start(5) + delta("kept\n")), Step::stall() } });
        auto exchange = run(server);
        ASSERT_TRUE(runUntil([&] { return lines.size() == 1; }));
        // The line that was already delivered stays, and the answer had begun, so its cost is
        // still recorded.
        exchange->cancel();
        ASSERT_TRUE(finished());
        EXPECT_EQ(finishes[0]->code, int(HttpStream::Failure::cancelled));
        EXPECT_EQ(newCosts().size(), 1u);
    }
    finishes.clear();
    // The first exchange left a cost record. Moving the start past it lets the checks below expect
    // none.
    costsBefore = CostMeter::calls().size();
    // During the retry wait, and between a busy answer and its report on the queue.
    for (bool reported : { true, false }) {
        finishes.clear();
        LoopbackServer server({ { Step::send(LoopbackServer::head(529, "text/plain")) } });
        auto exchange = run(server);
        ASSERT_TRUE(attemptsEnded(server, 1));
        // Draining first lets the busy answer be reported, so the cancel hits the retry wait.
        // Without it the report is still in the queue when the cancel comes, and must not start a
        // retry later.
        if (reported)
            queue.drain();
        exchange->cancel();
        queue.drain();
        ASSERT_EQ(finishes.size(), 1u) << reported;
        EXPECT_EQ(finishes[0]->code, int(HttpStream::Failure::cancelled));
        // Far beyond the 0.35 s of the first wait, so a retry that had survived the cancel would
        // be sent now.
        queue.advance(5);
        queue.runOnce(0.05);
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_TRUE(newCosts().empty());
        // Cancelling an exchange that has finished must not report a second finish.
        exchange->cancel();
        EXPECT_EQ(finishes.size(), 1u);
    }
}

TEST_F(PlannerTest, ADroppedConnectionIsNotRetried)
{
    // The second script would answer a retry. It must stay unused, since only busy statuses are
    // tried again.
    LoopbackServer server({ { Step::close() }, { Step::send(ok()) } });
    run(server);
    ASSERT_TRUE(finished());
    EXPECT_EQ(finishes[0]->domain, "HttpStream");
    EXPECT_EQ(finishes[0]->code, int(HttpStream::Failure::network));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(newCosts().empty());
    server.release();
}

TEST_F(PlannerTest, ReplyTextWithoutLineEndsIsCut)
{
    std::string endless;
    std::string chunk(4000, 'x');
    // 80 pieces of 4000 characters make 320,000 without a line end. The server then stalls, so the
    // client has to give up by itself. The complete line before them is still delivered, the
    // unfinished text is not.
    for (int i = 0; i < 80; ++i)
        endless += delta(chunk);
    LoopbackServer server({ { Step::send(ok() + delta("fine\n") + endless), Step::stall() } });
    run(server);
    ASSERT_TRUE(finished());
    EXPECT_EQ(lines, std::vector<std::string> { "fine" });
    EXPECT_EQ(finishes[0]->code, int(HttpStream::Failure::tooLarge));
    EXPECT_EQ(newCosts().size(), 1u);
}

TEST_F(PlannerTest, NoKeyNoRequest)
{
    test::ScopedEnv offline("HAVRELLE_OFFLINE", "");
    test::ScopedEnv key("ANTHROPIC_API_KEY", "sk-from-environment");
    // Replaces the provider from SetUp, so the key is looked up by the default rules under the two
    // variables set above.
    LayoutPlanner::setApiKey(ServiceKey::defaultKey);
    LoopbackServer server(std::vector<LoopbackServer::Script> {});
    // Without a key there is no exchange to return, yet the caller still gets a failure. It comes
    // through the queue and not on the caller's stack, so finishes stays empty until the drain.
    EXPECT_FALSE(run(server));
    EXPECT_TRUE(finishes.empty());
    queue.drain();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0], (LayoutPlanner::Failure { "LayoutPlanner", 1, "no API key" }));
    EXPECT_TRUE(server.requests().empty());
}

TEST(LayoutPlannerKey, ReplacingTheProviderWhileOthersReadIsSafe)
{
    std::atomic<bool> stop = false;
    // Set before the threads start, so that even the earliest read finds a key with the expected
    // prefix.
    LayoutPlanner::setApiKey([] { return std::optional<std::string>("sk-first"); });
    std::thread replacer([&] {
        for (int i = 0; !stop; ++i) {
            std::string key = "sk-" + std::to_string(i);
            // The provider holds its own copy of the string, as the local one is gone after each
            // round.
            LayoutPlanner::setApiKey([key] { return std::optional<std::string>(key); });
        }
    });
    std::vector<std::thread> readers;
    std::atomic<int> read = 0;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                if (auto key = LayoutPlanner::apiKey(); key && key->starts_with("sk-"))
                    ++read;
            }
        });
    }
    // The readers are joined before the replacer is told to stop, so replacements go on for as
    // long as anyone reads.
    for (std::thread& reader : readers)
        reader.join();
    stop = true;
    replacer.join();
    // Three readers make 3000 reads each, and every one must see a complete key.
    EXPECT_EQ(read, 9000);
    // This test does not use the fixture, so it restores the default provider itself.
    LayoutPlanner::setApiKey(ServiceKey::defaultKey);
}

TEST_F(PlannerTest, TheKeyNeverReachesTheLogOrAFailure)
{
    // Created before the first exchange, so it sees the log lines of both.
    test::CapturedLog log;
    {
        // A server that echoes the key back in its error, and one whose stream fails.
        LoopbackServer server({ { Step::send(LoopbackServer::head(401, "text/plain") + "bad key " + testKey + "\n") } });
        run(server);
        ASSERT_TRUE(finished());
    }
    std::vector<std::optional<LayoutPlanner::Failure>> failures = std::move(finishes);
    // A moved-from vector has no guaranteed content. Emptying it keeps finished() from returning
    // before the second exchange ends.
    finishes.clear();
    {
        LoopbackServer server({ { Step::send(ok() + delta("a\n") + event({ { "type", "error" }, { "echo", testKey } })) } });
        run(server);
        ASSERT_TRUE(finished());
    }
    failures.push_back(finishes[0]);
    for (const auto& failure : failures) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description.find(testKey), std::string::npos) << failure->description;
    }
    // The key is replaced where it stands and the rest of the server's text is kept, without its
    // line end.
    EXPECT_EQ(failures[0]->description, "HTTP 401: bad key [key]");
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find(testKey), std::string::npos) << line;
        // The user's message must not be logged either.
        EXPECT_EQ(line.find("USER"), std::string::npos) << line;
    }
}

TEST(LayoutPlannerMessage, UserMessage)
{
    EXPECT_EQ(LayoutPlanner::userMessage("a lake", std::nullopt, false), "Design the map for: a lake");
    std::string photos = LayoutPlanner::userMessage("a lake", std::nullopt, true);
    EXPECT_TRUE(photos.starts_with("Design the map for: a lake\nReference photo(s) attached: make the map feel"));
    EXPECT_TRUE(photos.ends_with("green grass means a green world."));
    // A draft is used only if it has exactly 16 rows; with one fewer or one more the message is
    // the same as without a draft.
    for (std::size_t rows : { 15u, 17u })
        EXPECT_EQ(LayoutPlanner::userMessage("x", std::vector<std::string>(rows, "row"), false), "Design the map for: x");
    std::vector<std::string> draft;
    for (int i = 0; i < 16; ++i)
        draft.push_back(std::string(24, char('a' + i)));
    std::string message = LayoutPlanner::userMessage("x", draft, false);
    std::vector<std::string_view> messageLines;
    // Running while from is at most the size would add an empty last piece after a closing line
    // break, so the count of 19 below also shows that the message does not end with one.
    for (std::size_t from = 0, at; from <= message.size(); from = at + 1) {
        at = message.find('\n', from);
        if (at == std::string::npos)
            at = message.size();
        messageLines.push_back(std::string_view(message).substr(from, at - from));
    }
    // The request, the note about the draft and the "Draft:" heading, then 16 rows.
    ASSERT_EQ(messageLines.size(), 19u);
    EXPECT_TRUE(messageLines[1].starts_with("A rough draft of the layout is already on screen."));
    EXPECT_EQ(messageLines[2], "Draft:");
    EXPECT_EQ(messageLines[3], "00|aaaaaaaaaaaaaaaaaaaaaaaa|");
    EXPECT_EQ(messageLines[18], "15|pppppppppppppppppppppppp|");
}

TEST_F(PlannerTest, CaptionReadsPromptAndThings)
{
    struct Case {
        const char* what;
        std::string reply;
        bool fails; // an error event after the reply
        std::optional<std::string> prompt;
        std::vector<std::string> things;
    };
    // The prompt loses its quotes and closing full stop. Of the things, "none" and the empty entry
    // are skipped, the rest are put in lower case, and only three are kept, so "boat" is dropped.
    // After a failure there is no prompt, even if its line had arrived, but things already read
    // are still handed over.
    const Case cases[] = {
        { "both", "  prompt: 'a green valley with yurts.'\nTHINGS: Yurt, none, , Log Cabin, horse, boat\n", false, "a green valley with yurts",
            { "yurt", "log cabin", "horse" } },
        { "second prompt wins", "PROMPT: first\nPROMPT: \"second\"\nother line\n", false, "second", {} },
        { "empty prompt", "PROMPT:\n", false, std::nullopt, {} },
        { "failure before the prompt", "THINGS: well\n", true, std::nullopt, { "well" } },
        { "failure after the prompt", "PROMPT: a well\n", true, std::nullopt, {} },
    };
    for (const Case& c : cases) {
        std::string failure = c.fails ? event({ { "type", "error" } }) : "";
        LoopbackServer server({ { Step::send(ok() + delta(c.reply) + failure) } });
        LayoutPlanner::setService(server.url(), &queue);
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a prompt.
        std::optional<std::optional<std::string>> prompt;
        std::vector<std::string> things;
        LayoutPlanner::caption({}, "", [&](std::optional<std::string> p, std::vector<std::string> t) {
            prompt = std::move(p);
            things = std::move(t);
        });
        ASSERT_TRUE(runUntil([&] { return prompt.has_value(); })) << c.what;
        EXPECT_EQ(*prompt, c.prompt) << c.what;
        EXPECT_EQ(things, c.things) << c.what;
        // The body starts 4 characters after the beginning of the blank line that ends the
        // headers.
        nlohmann::json body = nlohmann::json::parse(server.requests()[0].substr(server.requests()[0].find("\r\n\r\n") + 4));
        EXPECT_EQ(body["max_tokens"], 120);
        EXPECT_EQ(body["system"], LayoutPlanner::captionSystem);
        EXPECT_EQ(body["messages"][0]["content"], "Describe this place.");
    }
}

TEST_F(PlannerTest, CaptionQuotesTheUsersWordsAndSurvivesNoKey)
{
    LoopbackServer server({ { Step::send(ok() + delta("PROMPT: x\n")) } });
    LayoutPlanner::setService(server.url(), &queue);
    bool done = false;
    // A single space is not empty, so it is quoted like any other text instead of giving way to
    // the general question.
    LayoutPlanner::caption({}, " ", [&](std::optional<std::string>, std::vector<std::string>) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    nlohmann::json body = nlohmann::json::parse(server.requests()[0].substr(server.requests()[0].find("\r\n\r\n") + 4));
    EXPECT_EQ(body["messages"][0]["content"], "The user wrote: \" \". Start the PROMPT with their words, then add what the photos show.");

    LayoutPlanner::setApiKey([] { return std::nullopt; });
    std::optional<std::optional<std::string>> prompt;
    LayoutPlanner::caption({}, "x", [&](std::optional<std::string> p, std::vector<std::string>) { prompt = p; });
    // The callback has not run yet. Without a key it is still called, but from the queue, and it
    // then brings no prompt.
    EXPECT_FALSE(prompt);
    queue.drain();
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(*prompt);
}
