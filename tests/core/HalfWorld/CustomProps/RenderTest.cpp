/*
 * Runs the drawing of props end to end against a local server: streamed request, preview gate,
 * reply cache, draft and main drawing, and the prompt texts. ServiceTest owns a virtual clock, a
 * queue and a worker pool; its children add callbacks that store what arrives, and tests pump the
 * queue until an outcome is there. Deadlines and retry waits follow the virtual clock, so a test
 * must advance it itself. The service, the key, the cache folder and the cost list are shared by
 * the process, hence the careful set-up and tear-down.
 */
#include "core/HalfWorld/CustomProps/Render.h"

#include "core/HalfWorld/CustomProps/ClaudeStream.h"
#include "core/HalfWorld/CustomProps/Prompts.h"
#include "core/HalfWorld/Planning/CostMeter.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "platform/files/Files.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ServiceEvents.h"
#include "tests/support/TempFolderEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace dioravel {
namespace {

// Registered during static initialisation, so it is in place before the first test runs;
// googletest takes ownership of the object. SetUp deletes the whole cache folder, which therefore
// has to be a throwaway one.
const auto* const cacheEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_PROPS_CACHE"));

namespace fs = std::filesystem;
using namespace test::ServiceEvents;
using CustomProps::Failure;
using CustomProps::Model;
using CustomProps::Representation;
using test::LoopbackServer;
using Step = LoopbackServer::Step;

// The header check in TheWholeTextArrivesAfterEachTextDelta spells this value out, so the two must
// change together.
constexpr const char* testKey = "sk-test-props";

// A shape program of ten shapes in four materials: drawable and not plain.
const std::string wellProgram = "size 30 34\nline 2 wood 5,30 5,8\nline 2 wood 24,30 24,8\npoly wood 1,10 15,1 28,10 28,12 1,12\n"
                                "poly wood:dark 4,12 26,12 24,14 6,14\nrect 3 20 24 13 stone\nellipse 15 20 12 4 stone:light\n"
                                "ellipse 15 20 9 2 water:dark\nline 1 bark 15,12 15,19\nrect 13 17 4 3 wood\ndot 15 5 gold";
// Drawable, but one shape: plain.
const std::string ball = "size 20 20\nellipse 10 10 8 8 red";
// Three cells: not drawable.
const std::string crumbs = "size 8 8\ndot 1 1 red\ndot 2 2 red\ndot 3 3 red";

// A complete successful answer: response head, 11 input tokens, the text in a single delta, then
// the output count.
std::string reply(const std::string& text, int output = 9) { return ok() + start(11) + delta(text) + usage(output); }

// The request's JSON body.
nlohmann::json body(const std::string& request) { return nlohmann::json::parse(request.substr(request.find("\r\n\r\n") + 4)); }

// Lets a server script choose its answer by model, because draft and main requests run at the same
// time and need not arrive in a fixed order.
std::string modelOf(const std::string& request) { return body(request)["model"]; }

// The members refer to one another, so their order counts: the queue uses the clock and the pool
// uses the queue, and destruction runs in reverse.
struct ServiceTest : ::testing::Test {
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };

    void SetUp() override
    {
        CustomProps::setApiKey([] { return std::optional<std::string>(testKey); });
        // Tests reuse descriptions such as "well", so a reply left over from one would be found by
        // the next.
        fs::remove_all(CustomProps::cacheFolder());
    }
    void TearDown() override
    {
        // Transfers must end and their queued callbacks must run while the fixture still exists,
        // because those callbacks write into its members. Only then may the service be unset.
        EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
        queue.drain();
        // The service holds pointers to this fixture's queue and pool, which are about to be
        // destroyed.
        CustomProps::setService({}, nullptr, nullptr);
        CustomProps::setApiKey(CustomProps::defaultKey);
    }
    // Each call replaces the former service, so a test that starts a new server for every case has
    // to call it again.
    void use(const LoopbackServer& server) { CustomProps::setService(server.url(), &queue, &pool); }

    template<typename Condition>
    bool runUntil(Condition condition) { return test::runUntil(queue, condition); }
};

// ---- the streamed request

struct StreamTest : ServiceTest {
    // One entry per call of the text callback, in order of arrival.
    std::vector<std::string> texts;
    // Stays empty until the request has ended. A test that sends more than once must reset it, or
    // ended() would be satisfied by the previous outcome.
    std::optional<CustomProps::Outcome<ClaudeStream::Reply>> outcome;

    // The deadline is given relative to the virtual now, so a negative value means one that has
    // already passed. Tests drop the returned handle and the request still runs to its end.
    std::shared_ptr<ClaudeStream::Exchange> send(const LoopbackServer& server, double deadline = 14)
    {
        return ClaudeStream::stream(
            queue, server.url(), { Model::haiku, testKey, "SYSTEM", "USER", 1200, queue.now() + deadline },
            [this](const std::string& text) { texts.push_back(text); }, [this](CustomProps::Outcome<ClaudeStream::Reply> o) { outcome = std::move(o); });
    }
    bool ended()
    {
        return runUntil([&] { return outcome.has_value(); });
    }
    // Valid only after ended() has returned true; std::get throws if the request succeeded.
    const Failure& failure() const { return std::get<Failure>(*outcome); }
};

// Checks the body that is sent for each model: the common fields are equal, while thinking and
// effort settings differ.
TEST(ClaudeStream, RequestBodiesByModel)
{
    struct Case {
        Model model;
        nlohmann::json thinking;
        nlohmann::json output;
    };
    // A null here stands for a field that the body leaves out.
    const Case cases[] = {
        { Model::haiku, { { "type", "disabled" } }, nullptr },
        { Model::sonnet, { { "type", "between_tools" } }, { { "effort", "low" } } },
        { Model::opus, nullptr, { { "effort", "low" } } },
    };
    for (const Case& c : cases) {
        nlohmann::json sent = nlohmann::json::parse(ClaudeStream::requestBody(c.model, "SYS", "line one\nline two", 1400));
        EXPECT_EQ(sent["model"], CustomProps::modelId(c.model));
        EXPECT_EQ(sent["max_tokens"], 1400);
        EXPECT_EQ(sent["stream"], true);
        EXPECT_EQ(sent["system"], "SYS");
        EXPECT_EQ(sent["messages"], nlohmann::json::parse(R"([{"role":"user","content":"line one\nline two"}])"));
        // value() gives the null default when the field is missing, which makes absence comparable
        // with the table.
        EXPECT_EQ(sent.value("thinking", nlohmann::json()), c.thinking) << sent.dump();
        EXPECT_EQ(sent.value("output_config", nlohmann::json()), c.output) << sent.dump();
    }
}

TEST_F(StreamTest, TheWholeTextArrivesAfterEachTextDelta)
{
    // This delta carries a text field as well, so it is the delta's type that must keep "hmm" out
    // of the reply.
    std::string thinking = event({ { "type", "content_block_delta" }, { "delta", { { "type", "thinking_delta" }, { "text", "hmm" } } } });
    LoopbackServer server({ { Step::send(ok() + start(3) + delta("A") + thinking + delta("B\n") + usage(7)) } });
    // The cost list grows through the whole run, so tests compare its growth and not its length.
    std::size_t costs = CostMeter::calls().size();
    send(server);
    ASSERT_TRUE(ended());
    // Every call brings the text so far, not just the new piece: "A", then "AB\n". The thinking
    // delta in between causes no call.
    EXPECT_EQ(texts, (std::vector<std::string> { "A", "AB\n" }));
    const auto& result = std::get<ClaudeStream::Reply>(*outcome);
    EXPECT_EQ(result.text, "AB\n");
    EXPECT_EQ(result.outputTokens, 7);
    std::string request = server.requests().at(0);
    for (const char* header : { "x-api-key: sk-test-props\r\n", "anthropic-version: 2023-06-01\r\n", "content-type: application/json\r\n" })
        EXPECT_NE(request.find(header), std::string::npos) << header;
    std::vector<CostMeter::Call> calls = CostMeter::calls();
    ASSERT_EQ(calls.size(), costs + 1);
    EXPECT_EQ(calls.back().model, "claude-haiku-5-5");
    // Input tokens come from the start event and output tokens from the closing usage event.
    EXPECT_EQ(calls.back().input, 3);
    EXPECT_EQ(calls.back().output, 7);
}

TEST_F(StreamTest, FailuresOfTheService)
{
    // The message alone has 400 characters, so the line is longer than the 300 that a failure
    // keeps.
    std::string errorLine = "data: " + nlohmann::json { { "type", "error" }, { "error", { { "message", std::string(400, 'o') } } } }.dump();
    struct Case {
        const char* what;
        std::string answer;
        int status;
        std::string body;
    };
    // An error inside a stream that began with success has no HTTP status of its own and is
    // reported as status 0, with the data line as its body. The half text received before it is
    // given up.
    const Case cases[] = {
        { "a refusal is not asked again", LoopbackServer::head(401, "text/plain") + "bad key", 401, "bad key" },
        { "an error event", ok() + start(2) + delta("half") + errorLine + "\n\n", 0, errorLine.substr(0, 300) },
    };
    for (const Case& c : cases) {
        outcome.reset();
        LoopbackServer server({ { Step::send(c.answer) } });
        send(server);
        ASSERT_TRUE(ended()) << c.what;
        auto* http = std::get_if<Failure::Http>(&failure().kind);
        ASSERT_TRUE(http) << c.what;
        EXPECT_EQ(http->status, c.status) << c.what;
        EXPECT_EQ(http->body, c.body) << c.what;
        // Neither kind of failure is tried again.
        EXPECT_EQ(server.requests().size(), 1u) << c.what;
    }

    // A stream without text gives an empty text and its count.
    outcome.reset();
    LoopbackServer empty({ { Step::send(ok() + start(1) + usage(5)) } });
    send(empty);
    ASSERT_TRUE(ended());
    EXPECT_EQ(std::get<ClaudeStream::Reply>(*outcome).text, "");
    EXPECT_EQ(std::get<ClaudeStream::Reply>(*outcome).outputTokens, 5);
}

// Two retries follow a 503, after waits of 0.5 and 1 second; the third busy answer becomes the
// failure.
TEST_F(StreamTest, BusyAnswersAreAskedAgainTwice)
{
    std::string busy = LoopbackServer::head(503, "text/plain") + "busy";
    LoopbackServer server({ { Step::send(busy) }, { Step::send(busy) }, { Step::send(busy) } });
    send(server);
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        // The answer must be fully received before time moves, since the wait for the retry starts
        // only then.
        ASSERT_TRUE(runUntil([&] { return server.requests().size() == attempt && HttpStream::activeTransfers() == 0; }));
        // Handles the finished answer and thereby sets the retry timer. If the clock were advanced
        // first, that step would not count towards the wait.
        queue.drain();
        // Stops one millisecond short: 0.499 s for the first retry, 0.999 s for the second.
        queue.advance(0.5 * double(attempt) - 0.001);
        // Gives a retry that came too early a moment of real time to reach the server, so the
        // check below can catch it.
        queue.runOnce(0.05);
        EXPECT_EQ(server.requests().size(), attempt) << "waited too little before retry " << attempt;
        // Passes the limit by a millisecond, which releases the retry that the next round waits
        // for.
        queue.advance(0.002);
    }
    ASSERT_TRUE(ended());
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(std::get<Failure::Http>(failure().kind).status, 503);
    EXPECT_EQ(std::get<Failure::Http>(failure().kind).body, "busy");
}

// A deadline five seconds in the past is raised to half a second from now: nothing has ended at
// 0.49 s, and at 0.51 s the request times out.
TEST_F(StreamTest, APassedDeadlineStillGivesHalfASecond)
{
    LoopbackServer server({ { Step::send(ok() + start(4) + delta("par")), Step::stall() } });
    std::size_t costs = CostMeter::calls().size();
    send(server, -5);
    // Waits until the stream has begun, because the cost checked at the end is recorded only for a
    // stream that started.
    ASSERT_TRUE(runUntil([&] { return texts.size() == 1; }));
    queue.drain();
    queue.advance(0.49);
    queue.runOnce(0.02);
    EXPECT_FALSE(outcome);
    queue.advance(0.02);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(std::holds_alternative<Failure::Timeout>(failure().kind));
    // Lets the stalled server go on, so that the reader can stop.
    server.release();
    // The reader had begun a 200 stream: its cost is recorded once it stops.
    EXPECT_TRUE(runUntil([&] { return CostMeter::calls().size() == costs + 1; }));
}

// Bytes that keep coming must not push the deadline back.
TEST_F(StreamTest, ATrickleEndsAtTheDeadline)
{
    LoopbackServer server({ { Step::send(ok() + start(4) + delta("par")), Step::trickle("\n") } });
    send(server, 14);
    std::optional<double> took = test::runAdvancing(queue, 0.25, [&] { return outcome.has_value(); });
    ASSERT_TRUE(took);
    // The clock moves in steps of 0.25 s, so the end may be seen up to one step late; 0.3 allows
    // for that.
    EXPECT_NEAR(*took, 14, 0.3);
    EXPECT_TRUE(std::holds_alternative<Failure::Timeout>(failure().kind));
}

// ---- the preview gate

TEST(PartialGate, WhichPreviewsPass)
{
    // One preview handed to the gate: the time, whether it is a draft, and whether it should get
    // through.
    struct Offer {
        double at;
        bool draft;
        bool passes;
    };
    struct Case {
        const char* what;
        bool mainPartials;
        std::vector<Offer> offers;
    };
    // The pause counts from the last preview that passed: 1.11 is only 0.11 s after 1 and is
    // dropped, 1.12 passes, and 1.2 is 0.08 s after that. Drafts are not held back by the pause,
    // as the two at time 2 show.
    const std::vector<Case> cases {
        { "main previews at most every 0.12 s", true, { { 1, false, true }, { 1.11, false, false }, { 1.12, false, true }, { 1.2, false, false } } },
        { "after a draft, no main preview", true, { { 1, false, true }, { 2, true, true }, { 3, false, false }, { 4, true, true } } },
        { "without main previews only drafts", false, { { 1, false, false }, { 2, true, true }, { 2, true, true } } },
    };
    for (const Case& c : cases) {
        VirtualClock clock;
        std::vector<int> passed;
        // footX carries the number of the offer, which tells afterwards which previews came
        // through.
        CustomProps::PartialGate gate(
            clock, [&](PropArt art) { passed.push_back(art.footX); }, c.mainPartials);
        std::vector<int> expected;
        for (std::size_t i = 0; i < c.offers.size(); ++i) {
            clock.set(c.offers[i].at);
            gate.offer(PropArt(std::make_shared<Canvas>(1, 1), int(i), 0, {}, {}), c.offers[i].draft);
            if (c.offers[i].passes)
                expected.push_back(int(i));
        }
        EXPECT_EQ(passed, expected) << c.what;
        // first() is the time of the first preview that passed, not of the first offered, and is
        // empty when none did.
        EXPECT_EQ(gate.first(), expected.empty() ? std::nullopt : std::optional<double>(c.offers[std::size_t(expected[0])].at)) << c.what;
        // A closed gate stops drafts too, which otherwise pass at any time.
        gate.close();
        gate.offer(PropArt(std::make_shared<Canvas>(1, 1), 99, 0, {}, {}), true);
        EXPECT_EQ(passed, expected) << c.what << ": after closing";
    }
}

// ---- drawing a prop

struct RenderTest : ServiceTest {
    std::optional<CustomProps::Outcome<CustomProps::Result>> outcome;
    // Shared with the onPartial callback of each drawing, so a preview that arrives late still
    // writes into a living vector.
    std::shared_ptr<std::vector<PropArt>> previews = std::make_shared<std::vector<PropArt>>();

    // A drawing with fixed seed, model and target, so that its cache file can be worked out in
    // advance. Main previews stay off unless a test sets streamPartials.
    CustomProps::Drawing drawing(std::string description, std::optional<Model> draft = std::nullopt)
    {
        CustomProps::Drawing d;
        d.description = std::move(description);
        d.seed = 7;
        d.model = Model::sonnet;
        d.draft = draft;
        d.target = CustomProps::Target { 32, 40 };
        d.onPartial = [previews = previews](PropArt art) { previews->push_back(std::move(art)); };
        return d;
    }
    void render(CustomProps::Drawing d)
    {
        // Without the reset, ended() would accept the outcome of an earlier drawing in the same
        // test.
        outcome.reset();
        CustomProps::render(std::move(d), [this](CustomProps::Outcome<CustomProps::Result> o) { outcome = std::move(o); });
    }
    bool ended()
    {
        return runUntil([&] { return outcome.has_value(); });
    }
    // Valid only after ended(); std::get throws if the drawing failed.
    const CustomProps::Result& result() const { return std::get<CustomProps::Result>(*outcome); }
    // Builds the path the same way as the renderer must: the key covers the description with its
    // target size, the palette, the model and the representation. Draft and main replies therefore
    // lie in different files.
    fs::path cacheFile(const CustomProps::Drawing& d, Model model) const
    {
        return CustomProps::ReplyCache::file(CustomProps::cacheFolder(), CustomProps::cacheKey(CustomProps::sized(d.description, d.target), d.palette, model, d.representation));
    }
};

TEST_F(RenderTest, CachedRepliesDrawWithoutARequest)
{
    // A server without scripts, there only to show that no request reaches it.
    LoopbackServer server(std::vector<LoopbackServer::Script> {});
    use(server);
    CustomProps::setApiKey([] { return std::nullopt; });
    CustomProps::Drawing well = drawing("stone well: with a roof", Model::haiku);
    // Only the main model's reply is stored. That is enough, and the draft is not even started.
    ASSERT_TRUE(Files::writeAtomically(cacheFile(well, Model::sonnet), wellProgram));
    render(well);
    ASSERT_TRUE(ended());
    EXPECT_EQ(result().raw, wellProgram);
    EXPECT_TRUE(result().timing.cached);
    EXPECT_EQ(result().timing.outputTokens, 0);
    // A cached drawing has no earlier preview, so the finished picture is the first thing seen.
    EXPECT_EQ(result().timing.firstVisual, result().timing.total);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(previews->empty()); // no draft raced a cached reply

    // Without a cached reply and without a key: nothing is asked.
    render(drawing("a lighthouse"));
    ASSERT_TRUE(ended());
    EXPECT_TRUE(std::holds_alternative<Failure::NoKey>(std::get<Failure>(*outcome).kind));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RenderTest, OfflineOnlyCachedRepliesDraw)
{
    test::ScopedEnv offline("HAVRELLE_OFFLINE", "");
    test::ScopedEnv key("ANTHROPIC_API_KEY", "sk-from-environment");
    // Puts the normal key lookup back, because the fixture's own key function would bypass the
    // environment variables set above.
    CustomProps::setApiKey(CustomProps::defaultKey);
    LoopbackServer server(std::vector<LoopbackServer::Script> {});
    use(server);
    CustomProps::Drawing cached = drawing("well");
    ASSERT_TRUE(Files::writeAtomically(cacheFile(cached, Model::sonnet), wellProgram));
    render(cached);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(result().timing.cached);
    render(drawing("tower"));
    ASSERT_TRUE(ended());
    // A key is present in the environment, yet offline mode reports it as missing, and no request
    // goes out.
    EXPECT_TRUE(std::holds_alternative<Failure::NoKey>(std::get<Failure>(*outcome).kind));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RenderTest, UndrawableCacheIsAMissAndASuccessIsCached)
{
    struct Case {
        const char* what;
        std::optional<std::string> cached;
        bool useCache;
    };
    // Both cases have a file in the cache and must still ask the server: one file cannot be drawn,
    // the other must not be read.
    const Case cases[] = {
        { "three cells are not drawable", crumbs, true },
        { "without the cache nothing is read", wellProgram, false },
    };
    for (const Case& c : cases) {
        LoopbackServer server({ { Step::send(reply(ball, 12)) } });
        use(server);
        CustomProps::Drawing d = drawing("red ball");
        d.useCache = c.useCache;
        if (c.cached) {
            ASSERT_TRUE(Files::writeAtomically(cacheFile(d, Model::sonnet), *c.cached));
        }
        render(d);
        ASSERT_TRUE(ended()) << c.what;
        EXPECT_EQ(result().raw, ball) << c.what;
        EXPECT_FALSE(result().timing.cached) << c.what;
        EXPECT_EQ(result().timing.outputTokens, 12) << c.what;
        // The new reply replaces the stored file even with useCache off, so that switch stops
        // reading but not writing.
        EXPECT_EQ(Files::readWhole(cacheFile(d, Model::sonnet)).value(), ball) << c.what;
        nlohmann::json sent = body(server.requests().at(0));
        EXPECT_EQ(sent["system"], CustomProps::Prompts::shapes());
        EXPECT_EQ(sent["messages"][0]["content"], CustomProps::Prompts::singleStage(d.palette, "red ball", CustomProps::Target { 32, 40 }));
        EXPECT_EQ(sent["max_tokens"], 1400);
    }

    // A reply that does not draw fails and is not cached.
    LoopbackServer server({ { Step::send(reply(crumbs)) } });
    use(server);
    CustomProps::Drawing d = drawing("breadcrumbs");
    render(d);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(std::holds_alternative<Failure::Empty>(std::get<Failure>(*outcome).kind));
    EXPECT_FALSE(fs::exists(cacheFile(d, Model::sonnet)));
}

TEST_F(RenderTest, TheDraftShowsFirstAndIsReplaced)
{
    // The main answer stalls until release(), which guarantees that the draft is finished first.
    LoopbackServer server([](const std::string& request) -> LoopbackServer::Script {
        if (modelOf(request) == "claude-haiku-5-5")
            return { Step::send(reply(ball)) };
        return { Step::stall(), Step::send(reply(wellProgram)) };
    });
    use(server);
    render(drawing("well", Model::haiku));
    ASSERT_TRUE(runUntil([&] { return previews->size() == 1; }));
    EXPECT_FALSE(outcome);
    server.release();
    ASSERT_TRUE(ended());
    EXPECT_EQ(result().raw, wellProgram);
    // The finished drawing arrives as the outcome and not as another preview.
    EXPECT_EQ(previews->size(), 1u);
}

TEST_F(RenderTest, AFailedMainDrawingKeepsTheDraft)
{
    struct Case {
        const char* what;
        std::string draftAnswer;
        bool drawn;
    };
    // A usable draft replaces a failed main drawing. If both fail, the main failure is the one
    // reported: 401, not the draft's 500.
    const Case cases[] = {
        { "the draft stands in", reply(ball), true },
        { "no draft: the main failure", LoopbackServer::head(500, "text/plain") + "down", false },
    };
    for (const Case& c : cases) {
        fs::remove_all(CustomProps::cacheFolder()); // the first case cached its draft
        LoopbackServer server([&](const std::string& request) -> LoopbackServer::Script {
            if (modelOf(request) == "claude-haiku-5-5")
                return { Step::stall(), Step::send(c.draftAnswer) };
            return { Step::send(LoopbackServer::head(401, "text/plain") + "no") };
        });
        use(server);
        render(drawing("well", Model::haiku));
        // The main drawing fails first; the draft is waited for.
        ASSERT_TRUE(runUntil([&] { return server.requests().size() == 2 && HttpStream::activeTransfers() == 1; })) << c.what;
        queue.drain();
        EXPECT_FALSE(outcome) << c.what;
        // These two virtual seconds pass while the draft is pending, and the total time checked
        // below must include them.
        queue.advance(2);
        server.release();
        // The virtual clock does not move by itself, so any wait between attempts would last
        // forever. Time is advanced only while no transfer runs, which keeps a draft in flight
        // from being timed out.
        bool ended = runUntil([&] {
            if (HttpStream::activeTransfers() == 0)
                queue.advance(0.5);
            return outcome.has_value();
        });
        ASSERT_TRUE(ended) << c.what;
        if (c.drawn) {
            EXPECT_EQ(result().raw, ball) << c.what;
            EXPECT_GE(result().timing.total, 2) << c.what;
        } else {
            EXPECT_EQ(std::get<Failure::Http>(std::get<Failure>(*outcome).kind).status, 401) << c.what;
        }
    }
}

TEST_F(RenderTest, PreviewsComeFromCompleteLines)
{
    // The first line draws nothing; the second completes a drawable rect; the rest grows no line.
    LoopbackServer server({ { Step::send(ok() + start(1) + delta("size 30 34\nrect 3 20") + delta(" 24 13 stone\nrect 1 1 2") + delta(" 2 wood") + usage(4)) } });
    use(server);
    CustomProps::Drawing d = drawing("stone block");
    // Previews of the main drawing are off by default, and this test is about them.
    d.streamPartials = true;
    render(d);
    ASSERT_TRUE(ended());
    // The text arrives in three pieces cut in the middle of lines, yet only the finished rect line
    // gives a preview. The last rect never gets its newline and shows up in the result alone.
    EXPECT_EQ(previews->size(), 1u);
    EXPECT_TRUE(result().timing.firstVisual);
}

TEST_F(RenderTest, TwoStageDrawingColoursTheSilhouette)
{
    const std::string silhouette = "size 6 5\n.####.\n######\n######\n######\n.####.";
    const std::string coloured = "legend\ns stone\nb wood\ngrid\n.ssss.\nssssss\nbbbbbb\nssssss\n.ssss.";
    // The answers are given in the order of the requests: the second stage can start only once the
    // silhouette is known.
    LoopbackServer server({ { Step::send(reply(silhouette, 30)) }, { Step::send(reply(coloured, 50)) } });
    use(server);
    CustomProps::Drawing d = drawing("stone drum");
    d.representation = Representation::twoStage;
    render(d);
    ASSERT_TRUE(ended());
    EXPECT_EQ(result().raw, coloured);
    // Both stages count: 30 tokens for the silhouette and 50 for the colours.
    EXPECT_EQ(result().timing.outputTokens, 80);
    EXPECT_TRUE(previews->empty()); // the silhouette is a main preview, and those are off
    ASSERT_EQ(server.requests().size(), 2u);
    nlohmann::json first = body(server.requests()[0]), second = body(server.requests()[1]);
    EXPECT_EQ(first["system"], std::string(CustomProps::Prompts::silhouette));
    EXPECT_EQ(first["messages"][0]["content"], CustomProps::Prompts::silhouetteText(d.palette, "stone drum"));
    EXPECT_EQ(second["system"], CustomProps::Prompts::fill());
    // The second request repeats the rows of the silhouette without its size line.
    EXPECT_EQ(second["messages"][0]["content"],
        CustomProps::Prompts::colouring(d.palette, "stone drum", { ".####.", "######", "######", "######", ".####." }));
    EXPECT_EQ(first["max_tokens"], 1200);
    EXPECT_EQ(second["max_tokens"], 2600);
}

// ---- the texts

TEST(PromptTexts, SystemTextsAndUserTexts)
{
    // The exact byte lengths guard against accidental edits; a deliberate change of a text has to
    // update its number.
    EXPECT_EQ(CustomProps::Prompts::shapes().size(), 2581u);
    EXPECT_EQ(CustomProps::Prompts::grid().size(), 1523u);
    EXPECT_EQ(CustomProps::Prompts::fill().size(), 927u);
    EXPECT_EQ(CustomProps::Prompts::silhouette.size(), 480u);
    EXPECT_TRUE(CustomProps::Prompts::shapes().ends_with("line 1 bark 15,12 15,19\nrect 13 17 4 3 wood"));
    EXPECT_NE(CustomProps::Prompts::grid().find("\n\nWorld materials (coloured to match the world): stone brick"), std::string::npos);
    EXPECT_NE(CustomProps::Prompts::fill().find("eyes.\n\nShading, outlines and highlights are added automatically"), std::string::npos);

    Palette palette;
    // A colour that is not fully opaque is written with its alpha: 128 is 80 in hex, hence the
    // eight digits of the water below, while the opaque colours have six.
    palette.sea.a = 128;
    std::string world = "World: ground #8A9630, stone #929384, wood #8E6440, leaf #768E2D, banner " + palette.banner.hex() + ", water #3A7F9E80";
    // The size line appears only with a target; without one the text ends after the description,
    // whose line breaks are kept.
    EXPECT_EQ(CustomProps::Prompts::singleStage(palette, "red mailbox", CustomProps::Target { 32, 40 }),
        world + "\nDraw: red mailbox\nSize: draw it about 32 wide and 40 tall (first line `size 32 40` or close to it); use the whole height.");
    EXPECT_EQ(CustomProps::Prompts::singleStage(palette, "two\nlines", std::nullopt), world + "\nDraw: two\nlines");
    EXPECT_EQ(CustomProps::Prompts::silhouetteText(palette, "mailbox"), world + "\nDraw: mailbox");
    EXPECT_EQ(CustomProps::Prompts::colouring(palette, "mailbox", { "#..#", "####" }), world + "\nDraw: mailbox\nSilhouette (# = solid):\n#..#\n####");
}

// The name is the text before the first colon. A leading colon is skipped, so ":b" gives "b", and
// when nothing else is left the description itself is the name.
TEST(PromptTexts, NamesOfDescriptions)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "lighthouse: a striped tower", "lighthouse" },
        { "lighthouse", "lighthouse" },
        { "a:b:c", "a" },
        { ":b", "b" },
        { ":", ":" },
    };
    for (const auto& [description, name] : cases)
        EXPECT_EQ(CustomProps::nameOf(description), name) << description;
}

}
}
