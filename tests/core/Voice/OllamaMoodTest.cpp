/*
 * Pins down how a spoken sentence is sent to a local model server and how the answer becomes a
 * mood, a score and a reason. The reply tests hand finished replies to the reader without any
 * network. The fixture tests send real requests to a server on this machine, while timeouts run on
 * a virtual clock, so sixty seconds pass without waiting. Results come back through the queue, so
 * a test has to run the queue until the outcome is set before it looks at it.
 */
#include "core/Voice/OllamaMood.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/FakeModelServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

using namespace dioravel;
using test::FakeModelServer;

namespace {

// Compared character for character with the prompt that is sent, so a change of wording has to be
// made in both places. The sentence itself comes last, after the label.
const char* const expectedPrompt = "Judge the emotion of this spoken sentence (a speech transcript, so no punctuation or emoji). "
                                   "If it states a feeling, that feeling wins. Positive words about a bad situation are sarcasm, so negative.\n"
                                   "Moods: happy (pleased, warm), excited (thrilled, high energy), love (affection, romance, missing someone "
                                   "fondly, 'love you'), calm (relaxed, content), neutral (plain logistics, no emotion), sad (down, hurt, "
                                   "lonely), anxious (worried, stressed), angry (frustrated, annoyed, furious).\n"
                                   "Reply with ONLY this JSON: {\"mood\": one of [happy, excited, love, calm, neutral, sad, anxious, angry], "
                                   "\"score\": -1.0 (very negative) to 1.0 (very positive), \"reason\": short English phrase}\n"
                                   "\n"
                                   "Sentence: I am so happy today";

// The verdict is JSON inside JSON: the model's answer travels as a string in the "response" field
// of the server's own object. So an answer can be unreadable while the reply around it is well
// formed.
HttpBody::Reply ok(const std::string& modelAnswer)
{
    return { HttpStream::Failure::none, {}, 200, nlohmann::json({ { "response", modelAnswer }, { "done", true } }).dump() };
}

struct JudgeOnServer : ::testing::Test {
    VirtualClock clock;
    // The queue refers to the clock, so the clock is declared first and destroyed last.
    MainQueue queue { clock };
    FakeModelServer server;
    // Empty while the request runs, then holding a verdict or an error; the waits below depend on
    // that difference.
    std::optional<Result<OllamaMood::Verdict>> outcome;

    void TearDown() override
    {
        // A stalled reply has to be released first, or the wait for the transfers would not end.
        // The count of transfers is not tied to this fixture, so one left running would disturb
        // the next test. The last drain runs callbacks that still point at this fixture while it
        // exists.
        server.release();
        EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
        queue.drain();
    }

    OllamaMood::Endpoint endpoint() const { return { "llama3.2:3b", server.url() }; }

    void judge(const OllamaMood::Endpoint& at, std::string_view text)
    {
        OllamaMood::classify(queue, at, text, [this](Result<OllamaMood::Verdict> result) { outcome = std::move(result); });
    }

    std::string failureOf(const OllamaMood::Endpoint& at)
    {
        // Without the reset, a second call in the same test would find the earlier outcome and
        // return its text at once.
        outcome.reset();
        judge(at, "hello");
        EXPECT_TRUE(test::runUntil(queue, [this] { return outcome.has_value(); }));
        if (!outcome || outcome->ok())
            return "(no failure)";
        return outcome->error().message;
    }
};

}

TEST(OllamaMoodEndpoint, TheEnvironmentNamesModelAndAddressAnEmptyModelIncluded)
{
    struct Case {
        const char* model;
        const char* url;
        std::string wantModel;
        std::string wantURL;
    };
    // A null pointer stands for a variable that is not set and gives the default. An empty model
    // name is a value of its own and stays empty, which the second case tells apart from the
    // first.
    const Case cases[] = {
        { nullptr, nullptr, "llama3.2:3b", "http://127.0.0.1:11434/api/generate" },
        { "", nullptr, "", "http://127.0.0.1:11434/api/generate" },
        { "qwen2.5:7b", "http://localhost:9999/x/generate", "qwen2.5:7b", "http://localhost:9999/x/generate" },
    };
    for (const Case& c : cases) {
        // Both settings last until the end of this round, so the endpoint has to be read inside
        // it.
        test::ScopedEnv model("HAVRELLE_VOICE_MODEL", c.model);
        test::ScopedEnv url("OLLAMA_URL", c.url);
        OllamaMood::Endpoint endpoint = OllamaMood::Endpoint::fromEnvironment();
        EXPECT_EQ(endpoint.model, c.wantModel);
        EXPECT_EQ(endpoint.url, c.wantURL);
    }
}

TEST(OllamaMoodReply, FieldsOfTheAnswerAreReadTolerantly)
{
    struct Case {
        std::string answer;
        ChatMood mood;
        double score;
        std::string reason;
    };
    // Spaces and tabs around a mood and its letter case do not matter, and an unknown mood is
    // neutral. Numbers are held within -1 to 1, so 3 becomes 1 and -7 becomes -1. A score in
    // quotes counts only if the whole string is a finite number: "-0.25" is read, but " 0.5" gives
    // 0, and "-1e999" gives 0 too, not -1.
    const Case cases[] = {
        { R"({"mood": " Happy ", "score": "0.8", "reason": "glad"})", ChatMood::happy, 0.8, "glad" },
        { R"({"mood": "\tANGRY", "score": -0.9})", ChatMood::angry, -0.9, "" },
        { R"({"mood": "joyful", "score": 0.7})", ChatMood::neutral, 0.7, "" },
        { R"({"mood": "sad"})", ChatMood::sad, 0, "" },
        { R"({"mood": "love", "score": 3})", ChatMood::love, 1, "" },
        { R"({"mood": "angry", "score": -7})", ChatMood::angry, -1, "" },
        { R"({"mood": "calm", "score": true})", ChatMood::calm, 1, "" },
        { R"({"mood": "calm", "score": false})", ChatMood::calm, 0, "" },
        // Line breaks are not trimmed; other kinds fall back.
        { R"({"mood": "happy\n", "score": 0.5, "reason": 5})", ChatMood::neutral, 0.5, "" },
        { R"({"mood": 4, "score": null, "reason": ["x"]})", ChatMood::neutral, 0, "" },
        // Scores that are no finite number are no score at all.
        { R"({"mood": "sad", "score": "nan"})", ChatMood::sad, 0, "" },
        { R"({"mood": "sad", "score": "inf"})", ChatMood::sad, 0, "" },
        { R"({"mood": "sad", "score": "-1e999"})", ChatMood::sad, 0, "" },
        { R"({"mood": "sad", "score": " 0.5"})", ChatMood::sad, 0, "" },
        { R"({"mood": "sad", "score": "0.5 "})", ChatMood::sad, 0, "" },
        { R"({"mood": "sad", "score": "-0.25"})", ChatMood::sad, -0.25, "" },
        { R"({"mood": "sad", "score": ""})", ChatMood::sad, 0, "" },
    };
    for (const Case& c : cases) {
        Result<OllamaMood::Verdict> verdict = OllamaMood::readReply({ "m", "http://127.0.0.1:1/api/generate" }, ok(c.answer));
        ASSERT_TRUE(verdict.ok()) << c.answer;
        EXPECT_EQ(verdict->mood, c.mood) << c.answer;
        EXPECT_DOUBLE_EQ(verdict->score, c.score) << c.answer;
        EXPECT_TRUE(std::isfinite(verdict->score)) << c.answer;
        EXPECT_EQ(verdict->reason, c.reason) << c.answer;
    }
}

TEST(OllamaMoodReply, RepliesThatAreNoVerdictGiveTheirFailureText)
{
    using Failure = HttpStream::Failure;
    const std::string endpoint = "http://127.0.0.1:1/api/generate";
    struct Case {
        HttpBody::Reply reply;
        std::string text;
    };
    // The cases fall into three groups. A reply without a usable "response" string gives its
    // status and the server's "error" text, or "request failed" if there is none, even at status
    // 200. A "response" that holds no JSON object cannot be read; nor can the bare number 1e999,
    // which fails the whole parse, although the same kind of value in quotes merely counts as no
    // score. Transport failures name the endpoint, except for an oversized reply, which counts as
    // unreadable.
    const Case cases[] = {
        { { Failure::none, {}, 500, R"({"error": "model 'x' not found"})" }, "Ollama 500: model 'x' not found" },
        { { Failure::none, {}, 404, "404 page not found" }, "Ollama 404: request failed" },
        { { Failure::none, {}, 200, R"({"done": true})" }, "Ollama 200: request failed" },
        { { Failure::none, {}, 200, R"({"response": 7, "error": "busy"})" }, "Ollama 200: busy" },
        { { Failure::none, {}, 200, R"(["response"])" }, "Ollama 200: request failed" },
        { { Failure::none, {}, 200, "" }, "Ollama 200: request failed" },
        { { Failure::none, {}, 0, "" }, "Ollama 0: request failed" },
        { ok("I think the mood is happy"), "The model's reply could not be read." },
        { ok("[\"happy\"]"), "The model's reply could not be read." },
        { ok(""), "The model's reply could not be read." },
        { ok(R"({"mood": "sad", "score": 1e999})"), "The model's reply could not be read." },
        { { Failure::tooLarge, "the reply is longer than 1048576 bytes", 200, "" }, "The model's reply could not be read." },
        { { Failure::network, "Connection refused", 0, "" },
            "Ollama is not reachable at " + endpoint + " (Connection refused). Start it with `ollama serve`." },
        { { Failure::timedOut, "timed out", 0, "" }, "Ollama at " + endpoint + " was reached but did not answer in time (timed out)." },
    };
    for (const Case& c : cases) {
        Result<OllamaMood::Verdict> verdict = OllamaMood::readReply({ "m", endpoint }, c.reply);
        ASSERT_FALSE(verdict.ok()) << c.text;
        EXPECT_EQ(verdict.error().message, c.text);
    }
}

TEST_F(JudgeOnServer, TheJudgeRequestIsExactlyTheGenerateRequest)
{
    server.reply(FakeModelServer::answer(R"({"mood": "happy", "score": 0.9, "reason": "a good day"})"));
    judge(endpoint(), "I am so happy today");
    ASSERT_TRUE(test::runUntil(queue, [this] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok()) << outcome->error().message;
    EXPECT_EQ((*outcome)->mood, ChatMood::happy);
    EXPECT_DOUBLE_EQ((*outcome)->score, 0.9);
    EXPECT_EQ((*outcome)->reason, "a good day");

    std::vector<FakeModelServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const FakeModelServer::Request& request = requests[0];
    EXPECT_EQ(request.path, "/api/generate");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    EXPECT_EQ(request.headers.at("content-length"), std::to_string(request.body.size()));
    EXPECT_EQ(request.headers.count("expect"), 0u);
    EXPECT_EQ(request.headers.count("accept"), 0u);
    // The bodies are compared as parsed JSON, so the order of the keys does not matter here.
    nlohmann::json body = nlohmann::json::parse(request.body);
    nlohmann::json expected = {
        { "model", "llama3.2:3b" },
        { "prompt", expectedPrompt },
        { "stream", false },
        { "format", "json" },
        { "keep_alive", "30m" },
        { "options", { { "temperature", 0 }, { "num_predict", 60 } } },
    };
    EXPECT_EQ(body, expected);
    // The JSON library holds 0 and 0.0 to be equal, so the comparison above would also pass with
    // fractions; the type has to be checked separately.
    EXPECT_TRUE(body["options"]["temperature"].is_number_integer());
    EXPECT_TRUE(body["options"]["num_predict"].is_number_integer());
    // The body builder has to give the very bytes that went over the wire, key order included.
    EXPECT_EQ(OllamaMood::requestBody(endpoint(), "I am so happy today"), request.body);
}

TEST_F(JudgeOnServer, AnEmptyModelNameIsSentEmpty)
{
    server.reply(FakeModelServer::answer(R"({"mood": "calm"})"));
    judge({ "", server.url() }, "fine");
    ASSERT_TRUE(test::runUntil(queue, [this] { return outcome.has_value(); }));
    EXPECT_EQ(nlohmann::json::parse(server.requests().at(0).body)["model"], "");
}

TEST_F(JudgeOnServer, TheWarmUpAsksOnlyToLoadTheModel)
{
    OllamaMood::warmUp(queue, endpoint());
    // The warm-up has no callback, so its end is seen from outside: the server has the request and
    // no transfer is running. Either condition alone could hold too early, the second one even
    // before the request starts.
    ASSERT_TRUE(test::runUntil(queue, [this] { return server.requests().size() == 1 && HttpStream::activeTransfers() == 0; }));
    const FakeModelServer::Request request = server.requests()[0];
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(request.body), nlohmann::json({ { "model", "llama3.2:3b" }, { "keep_alive", "30m" } }));
}

TEST_F(JudgeOnServer, FailuresOfTheServerGiveTheirTexts)
{
    struct Case {
        FakeModelServer::Reply reply;
        std::string text;
    };
    // The last body holds 3 << 20 = 3145728 letters, well over the 1048576 bytes named in the
    // oversized case above. It is valid JSON, so only the limit on its length can lead to the
    // unreadable text.
    const Case cases[] = {
        { { 500, R"({"error": "out of memory"})" }, "Ollama 500: out of memory" },
        { { 200, "{}" }, "Ollama 200: request failed" },
        { FakeModelServer::answer("no json here"), "The model's reply could not be read." },
        // A body far beyond any verdict is cut off, not read whole.
        { { 200, "{\"response\": \"" + std::string(3 << 20, 'a') + "\"}" }, "The model's reply could not be read." },
    };
    for (const Case& c : cases) {
        server.reply(c.reply);
        EXPECT_EQ(failureOf(endpoint()), c.text);
    }
}

TEST_F(JudgeOnServer, WithNoServerListeningTheTextNamesTheEndpoint)
{
    std::string url;
    {
        // The server lives only inside these braces. Its address is therefore a real local one on
        // which nothing listens any more when the request is made.
        FakeModelServer gone;
        url = gone.url();
    }
    std::string text = failureOf({ "m", url });
    // The reason in brackets comes from the system and may differ, so only the text before and
    // after it is checked. Searching backwards from position 0 finds a match only at the very
    // start.
    EXPECT_EQ(text.rfind("Ollama is not reachable at " + url + " (", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with("). Start it with `ollama serve`.")) << text;
    // Plain http goes to this machine only.
    EXPECT_EQ(failureOf({ "m", "http://models.invalid/api/generate" }),
        "Ollama is not reachable at http://models.invalid/api/generate (plain http is allowed only to this machine, not to "
        "models.invalid). Start it with `ollama serve`.");
}

TEST_F(JudgeOnServer, ASilentServerIsGivenUpAfterSixtySeconds)
{
    server.reply({ 200, "", true });
    judge(endpoint(), "hello");
    // Time may move only once the request has reached the server; otherwise part of the sixty
    // seconds could pass before the silence begins.
    ASSERT_TRUE(test::runUntil(queue, [this] { return !server.requests().empty(); }));
    // At 59.5 s nothing may have been given up yet; one more second brings the clock to 60.5 s,
    // past the limit.
    queue.advance(59.5);
    queue.drain();
    EXPECT_FALSE(outcome.has_value());
    queue.advance(1);
    ASSERT_TRUE(test::runUntil(queue, [this] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().message, "Ollama at " + server.url() + " was reached but did not answer in time (no data for 60 s).");
}

TEST_F(JudgeOnServer, ATricklingServerIsGivenUpAfterSixtySeconds)
{
    // The head arrives whole and then blanks keep dribbling in, so the connection is never silent
    // for long. The limit on silence cannot end this request; the one on its total time has to,
    // and the message differs accordingly.
    test::LoopbackServer trickling({ { test::LoopbackServer::Step::send(test::LoopbackServer::head(200, "application/json")),
        test::LoopbackServer::Step::trickle(" ") } });
    const std::string url = trickling.url() + "/api/generate";
    judge({ "m", url }, "hello");
    std::optional<double> took = test::runAdvancing(queue, 0.5, [this] { return outcome.has_value(); });
    ASSERT_TRUE(took);
    // The clock moves in steps of 0.5 s, so the end may be noticed one step off; 0.6 allows for
    // that.
    EXPECT_NEAR(*took, 60, 0.6);
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().message, "Ollama at " + url + " was reached but did not answer in time (not finished within 60 s).");
}
