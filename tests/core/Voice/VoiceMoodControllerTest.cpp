#include "core/Voice/VoiceMoodController.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeModelServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScriptedSpeech.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

using namespace dioravel;
using test::FakeModelServer;
using test::ScriptedRecognizer;
using test::SilentCapture;

namespace {

// A microphone whose sound comes from a thread of its own as fast as it can, in chunks of 16
// samples at the recogniser's rate, until the test says stop (or 40 s of sound, well inside what
// a request holds).
struct Rush {
    std::atomic<bool> stop { false };
    std::atomic<bool> done { false };
    std::atomic<std::size_t> given { 0 };
};

class RushingCapture final : public AudioCapture {
public:
    explicit RushingCapture(std::shared_ptr<Rush> rush)
        : m_rush(std::move(rush))
    {
    }
    ~RushingCapture() override { stop(); }
    AudioFormat format() const override { return { RecognitionRequest::sampleRate, 1 }; }
    Result<void> start(Block block) override
    {
        m_thread = std::thread([rush = m_rush, block = std::move(block)] {
            constexpr std::size_t chunk = 16;
            constexpr std::size_t most = 40 * RecognitionRequest::sampleRate;
            const std::vector<float> silence(chunk, 0.0f);
            while (!rush->stop.load() && rush->given.load() < most) {
                block(silence.data(), chunk);
                rush->given += chunk;
            }
            rush->done = true;
        });
        return {};
    }
    void stop() override
    {
        m_rush->stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::shared_ptr<Rush> m_rush;
    std::thread m_thread;
};

std::string sentenceIn(const FakeModelServer::Request& request)
{
    std::string prompt = nlohmann::json::parse(request.body).value("prompt", "");
    std::size_t at = prompt.rfind("Sentence: ");
    return at == std::string::npos ? "" : prompt.substr(at + 10);
}

struct Listener : ::testing::Test {
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool workers { queue, 0 };
    FakeModelServer server;
    test::TempFolder folder;
    test::CapturedLog log;
    std::shared_ptr<std::vector<ScriptedRecognizer::Job>> jobs;
    int microphonesOpened = 0;
    bool privacy = true;
    std::optional<std::string> microphoneMissing;
    std::optional<std::string> modelMissing;
    AudioFormat format { 48000, 1 };
    // When set, the microphone rushes its sound in from a thread of its own.
    std::shared_ptr<Rush> rush;
    std::optional<std::string> startFailure;
    struct Pushed final : MoodListener {
        std::vector<std::pair<ChatMood, double>> moods;
        void moodJudged(ChatMood mood, double score) override { moods.emplace_back(mood, score); }
    } listener;
    std::vector<std::pair<ChatMood, double>>& pushed = listener.moods;
    std::unique_ptr<VoiceMoodController> voice;

    void SetUp() override { makeVoice(workers); }

    // The recogniser loads on `loader`: at once with no threads of its own, else on its thread.
    void makeVoice(WorkerPool& loader)
    {
        VoiceDevices devices {
            [this] { return privacy; },
            [this]() -> Result<std::unique_ptr<AudioCapture>> {
                ++microphonesOpened;
                if (microphoneMissing)
                    return Error { *microphoneMissing };
                if (rush)
                    return std::unique_ptr<AudioCapture>(std::make_unique<RushingCapture>(rush));
                return std::unique_ptr<AudioCapture>(std::make_unique<SilentCapture>(format, startFailure));
            },
            [this]() -> Result<std::unique_ptr<SpeechRecognizer>> {
                if (modelMissing)
                    return Error { *modelMissing };
                auto recognizer = std::make_unique<ScriptedRecognizer>();
                jobs = recognizer->jobs;
                return std::unique_ptr<SpeechRecognizer>(std::move(recognizer));
            },
        };
        voice = std::make_unique<VoiceMoodController>(queue, loader, std::move(devices), OllamaMood::Endpoint { "m", server.url() },
            folder / "mood.json");
        voice->setListener(&listener);
    }

    void TearDown() override
    {
        server.release();
        EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
        voice.reset();
        queue.drain();
    }

    void startListening()
    {
        voice->setEnabled(true);
        queue.drain();
        ASSERT_TRUE(voice->listening());
    }

    ScriptedRecognizer::Job& current() { return jobs->back(); }
    // The recogniser speaks: its result reaches the controller through the queue.
    void say(ScriptedRecognizer::Job& job, std::string text, bool isFinal = false, std::optional<std::string> error = std::nullopt)
    {
        job.handler({ std::move(text), isFinal, std::move(error) });
        queue.drain();
    }
    std::vector<std::string> judgedSentences() const
    {
        std::vector<std::string> sentences;
        for (const auto& request : server.requests()) {
            if (std::string sentence = sentenceIn(request); !sentence.empty())
                sentences.push_back(sentence);
        }
        return sentences;
    }
    bool hasLine(const std::string& line) const { return std::count(log.lines.begin(), log.lines.end(), line) > 0; }
};

}

TEST_F(Listener, EachWayAStartFailsLeavesItOffWithItsText)
{
    struct Case {
        std::function<void(Listener&)> arrange;
        std::string failure;
    };
    const Case cases[] = {
        { [](Listener& t) { t.privacy = false; },
            "Voice mood can't ask for microphone and speech access from here: the app that launched Dioravel has no usage "
            "description for them. Quit and start Dioravel again (dioravel --studio, or open the app)." },
        { [](Listener& t) { t.microphoneMissing = "ALSA \"default\": No such device"; },
            "No microphone: the voice mood cannot listen." },
        { [](Listener& t) { t.modelMissing = "no speech model at /nowhere"; }, "Speech recognition is not available right now." },
        { [](Listener& t) { t.format = { 0, 1 }; }, "No microphone input found." },
        { [](Listener& t) { t.format = { 48000, 0 }; }, "No microphone input found." },
        { [](Listener& t) { t.startFailure = "device busy"; }, "Could not start the microphone: device busy" },
    };
    for (const Case& c : cases) {
        privacy = true;
        microphoneMissing.reset();
        modelMissing.reset();
        format = { 48000, 1 };
        startFailure.reset();
        c.arrange(*this);
        voice->setEnabled(true);
        queue.drain();
        EXPECT_FALSE(voice->listening()) << c.failure;
        EXPECT_EQ(voice->failure(), c.failure);
    }
    EXPECT_TRUE(hasLine("[voice] refused: responsible process lacks usage descriptions"));
    EXPECT_FALSE(hasLine("[voice] VoiceMood started, on-device=true, model m"));

    // The next start clears the failure.
    startFailure.reset();
    startListening();
    EXPECT_FALSE(voice->failure());
}

TEST_F(Listener, StartingTwiceGivesOneListenerAndStoppingPrintsOnce)
{
    // Two switch-ons while the recogniser still loads: one microphone, one listener.
    WorkerPool loader(queue, 1);
    makeVoice(loader);
    voice->setEnabled(true);
    voice->setEnabled(true);
    loader.waitIdle();
    queue.drain();
    voice->setEnabled(true);
    EXPECT_EQ(microphonesOpened, 1);
    EXPECT_TRUE(voice->listening());
    EXPECT_EQ(jobs->size(), 1u);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "[voice] VoiceMood started, on-device=true, model m"), 1);
    // The warm-up goes out once per start.
    ASSERT_TRUE(test::runUntil(queue, [this] { return server.requests().size() == 1; }));
    EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body), nlohmann::json({ { "model", "m" }, { "keep_alive", "30m" } }));

    voice->setEnabled(false);
    voice->stop();
    EXPECT_FALSE(voice->listening());
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "[voice] VoiceMood stopped"), 1);
    EXPECT_TRUE(current().request->cancelled());
    voice.reset();
}

TEST_F(Listener, AStopWhileTheRecogniserLoadsCallsTheStartOff)
{
    WorkerPool loader(queue, 1);
    makeVoice(loader);
    voice->setEnabled(true);
    voice->setEnabled(false);
    loader.waitIdle();
    queue.drain();
    EXPECT_FALSE(voice->listening());
    EXPECT_FALSE(hasLine("[voice] VoiceMood stopped"));
    // The loaded recogniser is kept: the next start needs no second load.
    voice->setEnabled(true);
    queue.drain();
    EXPECT_TRUE(voice->listening());
    voice.reset();
}

TEST_F(Listener, APauseClosesTheUtteranceAndItsFinalWordsAreJudgedWrittenAndPushed)
{
    server.reply(FakeModelServer::answer(R"({"mood": "happy", "score": 0.8, "reason": "glad"})"));
    startListening();
    ScriptedRecognizer::Job first = current();
    say(first, "i am so");
    queue.advance(0.5);
    say(first, "i am so happy today");
    // The same words again do not put the pause off.
    queue.advance(0.5);
    say(first, "i am so happy today");
    queue.advance(0.45);
    EXPECT_EQ(jobs->size(), 2u) << "a new utterance begins at the close";
    EXPECT_EQ(voice->liveTranscript(), "");
    // The closed utterance's audio has ended; its final words are the ones judged.
    std::vector<std::int16_t> rest;
    EXPECT_FALSE(first.request->take(rest, RecognitionRequest::sampleRate));
    EXPECT_FALSE(first.request->cancelled());
    say(first, "i am so happy today yes", true);
    EXPECT_EQ(voice->lastHeard(), "i am so happy today yes");
    // On a loaded machine the server's answer can come back within the drain that followed the
    // words: the judgement is either still running or already asked for.
    EXPECT_TRUE(voice->analyzing() || judgedSentences().size() == 1) << "the final words go to the judge";
    ASSERT_TRUE(test::runUntil(queue, [this] { return !voice->analyzing(); }));
    EXPECT_EQ(voice->mood(), ChatMood::happy);
    EXPECT_DOUBLE_EQ(voice->score(), 0.8);
    EXPECT_EQ(voice->reason(), "glad");
    EXPECT_EQ(pushed, (std::vector<std::pair<ChatMood, double>> { { ChatMood::happy, 0.8 } }));
    std::ifstream file(folder / "mood.json");
    nlohmann::json written = nlohmann::json::parse(file);
    EXPECT_EQ(written["mood"], "happy");
    EXPECT_EQ(written["text"], "i am so happy today yes");
    EXPECT_TRUE(hasLine("[voice] scored in 0.00 s: happy 0.80"));

    // A late result of the closed utterance changes nothing.
    say(first, "something else");
    EXPECT_EQ(voice->liveTranscript(), "");
    EXPECT_EQ(judgedSentences(), (std::vector<std::string> { "i am so happy today yes" }));
}

TEST_F(Listener, ARecogniserBehindTheMicrophoneIsNotTakenForAPause)
{
    startListening();
    ScriptedRecognizer::Job job = current();
    constexpr std::size_t step = RecognitionRequest::sampleRate / 10;
    std::size_t given = 0; // samples the microphone gave
    std::size_t taken = 0; // samples the recogniser took
    auto seconds = [](std::size_t samples) { return double(samples) / RecognitionRequest::sampleRate; };
    // The recogniser reports its words once it has worked through the sound up to `samples`.
    auto heard = [&](const std::string& text, std::size_t samples) {
        std::vector<std::int16_t> piece;
        if (samples > taken && job.request->take(piece, samples - taken))
            taken += piece.size();
        job.handler({ text, false, std::nullopt, seconds(taken) });
        queue.drain();
    };
    // The microphone gives its sound as the clock runs; a recogniser that keeps up reports each piece.
    auto listen = [&](int steps, const std::string* keepingUpWith = nullptr) {
        for (int i = 0; i < steps; ++i) {
            job.request->append(std::vector<std::int16_t>(step));
            given += step;
            queue.advance(0.1);
            if (keepingUpWith)
                heard(*keepingUpWith, given);
        }
    };
    listen(10);
    heard("i", 3 * step);
    // A busy machine: the sound goes on, the recogniser stays where it was.
    listen(10);
    EXPECT_EQ(jobs->size(), 1u) << "the sentence is not cut at the recogniser's lag";
    const std::string words = "i love you so much";
    heard(words, 19 * step);
    listen(5);
    EXPECT_EQ(jobs->size(), 1u);
    // It catches up, and the words are followed by silence.
    heard(words, given);
    listen(2, &words);
    EXPECT_EQ(jobs->size(), 1u);
    listen(3, &words);
    ASSERT_EQ(jobs->size(), 2u) << "a pause in the sound it has heard closes the utterance";
    std::vector<std::int16_t> carried;
    EXPECT_TRUE(jobs->back().request->take(carried, RecognitionRequest::sampleRate));
    EXPECT_EQ(carried.size(), step) << "the sound it had not reached goes on to the next utterance";
}

// Utterances close one after another while the microphone's sound keeps coming: the sound the
// recogniser has not reached goes on to the next, and none falls between the two.
TEST_F(Listener, NoSoundIsLostWhileOneUtteranceHandsTheMicrophoneToTheNext)
{
    rush = std::make_shared<Rush>();
    startListening();
    constexpr std::size_t closes = 8;
    for (std::size_t i = 0; i < closes; ++i)
        queue.advance(VoiceMoodController::longestUtterance + 1);
    rush->stop = true;
    while (!rush->done.load())
        std::this_thread::yield();
    ASSERT_EQ(jobs->size(), closes + 1);
    // The recogniser took nothing: all the sound is the newest utterance's.
    EXPECT_EQ(std::lround(current().request->appendedSeconds() * RecognitionRequest::sampleRate), long(rush->given.load()));
}

TEST_F(Listener, UtterancesAreCutAtFortyFiveSecondsAndEmptyOnesAreNotJudged)
{
    startListening();
    // Speech without pauses: a new word every half second.
    for (int i = 0; i < 100 && jobs->size() == 1; ++i) {
        say(current(), "word " + std::to_string(i));
        queue.advance(0.5);
    }
    EXPECT_EQ(jobs->size(), 2u);
    EXPECT_NEAR(clock.now(), 45.5, 0.6);

    // Whitespace only: not judged, but recognition goes on; so it does after a silence of 45 s.
    say(current(), "   ");
    queue.advance(1);
    EXPECT_EQ(jobs->size(), 3u);
    EXPECT_TRUE((*jobs)[1].request->cancelled());
    queue.advance(46);
    EXPECT_EQ(jobs->size(), 4u);
    EXPECT_TRUE(voice->listening());
    EXPECT_TRUE(judgedSentences().empty());
}

TEST_F(Listener, ARecogniserThatFailsAtOnceIsRestartedLessAndLessOftenAndReportedOnce)
{
    startListening();
    std::vector<double> restarts;
    for (int i = 0; i < 8; ++i) {
        say(current(), "", false, "the recogniser could not start an utterance");
        std::size_t before = jobs->size();
        double at = clock.now();
        while (jobs->size() == before && clock.now() - at < 60)
            queue.advance(0.1);
        restarts.push_back(std::round(clock.now() - at));
    }
    EXPECT_EQ(restarts, (std::vector<double> { 1, 2, 4, 8, 16, 30, 30, 30 }));
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "[voice] recognition failed: the recogniser could not start an utterance"), 1);

    // Words heard end the streak: a failure after them restarts at once, and judges the words.
    say(current(), "hello there");
    say(current(), "", false, "the recogniser could not read the audio");
    EXPECT_EQ(voice->lastHeard(), "hello there");
    std::size_t before = jobs->size();
    say(current(), "", false, "the recogniser could not read the audio");
    queue.advance(1.05);
    EXPECT_EQ(jobs->size(), before + 1);
}

TEST_F(Listener, ANewSentenceEndsTheJudgmentStillWaitingAndOneAfterStopStillApplies)
{
    server.reply({ 200, "", true }); // the first sentence's judge stalls
    server.reply(FakeModelServer::answer(R"({"mood": "sad", "score": -0.7})"));
    startListening();
    voice->analyze("first");
    ASSERT_TRUE(test::runUntil(queue, [this] { return judgedSentences().size() == 1; }));
    voice->analyze("second");
    voice->stop();
    ASSERT_TRUE(test::runUntil(queue, [this] { return voice->mood().has_value(); }));
    EXPECT_EQ(voice->mood(), ChatMood::sad);
    ASSERT_TRUE(test::runUntil(queue, [this] { return !voice->analyzing(); })) << "the first request was ended, not left waiting";
    EXPECT_EQ(voice->mood(), ChatMood::sad);
    EXPECT_FALSE(voice->failure()) << "the stale outcome was dropped";
    EXPECT_EQ(pushed.size(), 1u);
}

TEST_F(Listener, AJudgmentThatFailsPublishesAndPrintsItsText)
{
    server.reply({ 500, R"({"error": "no model"})" });
    voice->analyze("hello");
    ASSERT_TRUE(test::runUntil(queue, [this] { return !voice->analyzing(); }));
    EXPECT_EQ(voice->failure(), "Ollama 500: no model");
    EXPECT_TRUE(hasLine("[voice] Ollama 500: no model"));
    EXPECT_FALSE(voice->mood());
    EXPECT_TRUE(pushed.empty());
}
