/*
 * Checks how the studio publishes mood, watcher, volume and voice settings in its state JSON, and
 * how its switches act on the objects behind them. The tests write small files or post requests,
 * move a test clock by hand, and then read the state back. File times are set explicitly, because
 * both re-reading and heartbeat age are judged by them. The main fixture adds a soundtrack and a
 * voice listener to the base studio, builds them before the base starts and destroys them after it
 * stops. The last test uses the base alone, to pin down what a run without sound answers.
 */
#include "core/Sound/MoodSoundtrack.h"
#include "core/Studio/CurrentMood.h"
#include "core/Voice/VoiceMoodController.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/core/App/Studio/StudioFixture.h"
#include "tests/support/FakeModelServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/ScriptedSpeech.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

using namespace dioravel;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Leaves the file with the machine's real time, so a test that depends on the modification time
// must call touch() afterwards, not before.
void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A later
    // touch() is then the last thing to change the file's time.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Sets a file's modification time to a wall-clock time.
void touch(const fs::path& file, double wallSeconds)
{
    // Rounding down keeps the fraction from being negative: 100.25 becomes 100 s and 250000000 ns,
    // and -1.25 would become -2 s and 750000000 ns.
    double whole = std::floor(wallSeconds);
    timespec times[2] {};
    // The first entry is the access time, which is left as it is; the second is the modification
    // time.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(whole);
    times[1].tv_nsec = long(std::lround((wallSeconds - whole) * 1e9));
    // A failed ASSERT leaves only this helper. The test that called it records the failure but
    // carries on.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// The studio with a soundtrack on a silent output and a voice listener on a silent microphone,
// whose local model server is a loopback fake.
class StudioMoodTest : public dioravel::testing::StudioFixture {
protected:
    // The inherited soundtrack and voice pointers are set before the base SetUp runs. Under the
    // plain base fixture, where nobody sets them here, the state shows null for both voice and
    // volume.
    void SetUp() override
    {
        VoiceDevices devices {
            [] { return true; },
            [this]() -> Result<std::unique_ptr<AudioCapture>> {
                // Looked up each time a capture is opened, not when the devices are put together,
                // so a test can take the microphone away halfway through.
                if (microphoneMissing)
                    return Error { *microphoneMissing };
                return std::unique_ptr<AudioCapture>(std::make_unique<test::SilentCapture>(AudioFormat { 16000, 1 }));
            },
            []() -> Result<std::unique_ptr<SpeechRecognizer>> { return std::unique_ptr<SpeechRecognizer>(std::make_unique<test::ScriptedRecognizer>()); },
        };
        listener = std::make_unique<VoiceMoodController>(queue, workers, std::move(devices), OllamaMood::Endpoint { "m", modelServer.url() },
            moodFile());
        ownSoundtrack = std::make_unique<MoodSoundtrack>(MoodSoundtrack::Services { defaults, queue, random, [] { return std::make_unique<NullAudioDevice>(); } });
        soundtrack = ownSoundtrack.get();
        voice = listener.get();
        StudioFixture::SetUp();
    }
    // Stops things in the reverse of the order they were started: the studio first, then the
    // listener and soundtrack it was given.
    void TearDown() override
    {
        StudioFixture::TearDown();
        modelServer.release();
        // Runs the queue until no transfer is active, so that none is still under way when the
        // listener goes. As an EXPECT it lets the rest of the teardown run even if the wait fails.
        EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
        listener.reset();
        ownSoundtrack.reset();
        // Runs what is still queued while the members declared below, such as the defaults' users
        // and the model server, still exist.
        queue.drain();
    }

    // Moves the test's clock on by whole ticks of the studio's readings and gives the state then.
    json after(double seconds)
    {
        queue.advance(seconds);
        settle();
        return state();
    }

    // Declared before the listener, which is handed this pool: members are destroyed in reverse
    // order, so the pool outlives it.
    WorkerPool workers { queue, 0 };
    test::FakeModelServer modelServer;
    ScriptedRandom random;
    // While empty, opening the microphone succeeds with a silent capture. A text here becomes the
    // error that opening returns.
    std::optional<std::string> microphoneMissing;
    std::unique_ptr<VoiceMoodController> listener;
    std::unique_ptr<MoodSoundtrack> ownSoundtrack;
};

TEST_F(StudioMoodTest, TheMoodFileIsReadWhenItChangesAndATornReadDoesNotStick)
{
    // Before there is a file, the state still carries the five fields, with null for the mood and
    // the time.
    EXPECT_EQ(state()["mood"], (json { { "mood", nullptr }, { "score", 0 }, { "reason", "" }, { "text", "" }, { "updated", nullptr } }));

    write(moodFile(), R"({"mood": "sad", "score": -0.7})");
    // The tick moves the clock on by one second, so the same instant is 30 s ago here and 31 s ago
    // in the check: at 1000 the file is stamped 970, and at 1001 the expected time is 1001 - 31 =
    // 970.
    touch(moodFile(), wallNow() - 30);
    json shown = after(CurrentMood::interval)["mood"];
    EXPECT_EQ(shown, (json { { "mood", "sad" }, { "score", -0.7 }, { "reason", "" }, { "text", "" }, { "updated", wallNow() - 31 } }))
        << "without \"updated\" the file's time stands in";

    // An "updated" inside the file wins over the file's own time, and the unknown field "other"
    // does not reach the state.
    write(moodFile(), R"({"mood": "happy", "score": 0.5, "reason": "good news", "text": "we won", "updated": 1600000000, "other": 1})");
    touch(moodFile(), wallNow());
    shown = after(CurrentMood::interval)["mood"];
    EXPECT_EQ(shown, (json { { "mood", "happy" }, { "score", 0.5 }, { "reason", "good news" }, { "text", "we won" }, { "updated", 1600000000 } }));

    // A file rewritten under the same time is not read again; a new time is read, even for the
    // same words, and publishes a new state.
    write(moodFile(), R"({"mood": "angry"})");
    // The clock has moved on one interval since the last touch, so taking one off gives exactly
    // the time that was already read.
    touch(moodFile(), wallNow() - CurrentMood::interval);
    // The version is kept to show that three idle ticks publish nothing, which the unchanged mood
    // alone would not prove.
    std::uint64_t version = host->version();
    EXPECT_EQ(after(3 * CurrentMood::interval)["mood"]["mood"], "happy");
    EXPECT_EQ(host->version(), version) << "nothing read, nothing published";
    touch(moodFile(), wallNow());
    EXPECT_EQ(after(CurrentMood::interval)["mood"]["mood"], "angry");
    version = host->version();
    touch(moodFile(), wallNow());
    EXPECT_EQ(after(CurrentMood::interval)["mood"]["mood"], "angry");
    EXPECT_GT(host->version(), version);

    // A name in capitals or not a mood at all: no mood, the other fields stay.
    for (const char* text : { R"({"mood": "SAD", "score": 0.9, "text": "x"})", R"({"mood": "grumpy"})", R"({"score": 1})", "[1, 2]" }) {
        write(moodFile(), R"({"mood": "calm", "score": 0.25, "text": "hush"})");
        // The offsets of 0.25 and 0.5 give each write a time different from the one before it;
        // with equal times the new text would not be read.
        touch(moodFile(), wallNow() + 0.25);
        ASSERT_EQ(after(CurrentMood::interval)["mood"]["mood"], "calm");
        // The first text carries a score of 0.9 and the text "x", yet the checks below expect 0.25
        // and "hush" from the calm reading. A file without a valid mood clears the mood and
        // contributes nothing else.
        write(moodFile(), text);
        touch(moodFile(), wallNow() + 0.5);
        shown = after(CurrentMood::interval)["mood"];
        EXPECT_EQ(shown["mood"], nullptr) << text;
        EXPECT_EQ(shown["score"], 0.25) << text;
        EXPECT_EQ(shown["text"], "hush") << text;
    }

    // A writer caught mid-write: the file is finished under the same time, and the next tick shows it.
    write(moodFile(), R"({"mood": "exc)");
    touch(moodFile(), wallNow());
    EXPECT_EQ(after(CurrentMood::interval)["mood"]["mood"], nullptr);
    write(moodFile(), R"({"mood": "excited", "score": 0.9})");
    // This is again the time of the previous read, as in the "angry" case above, but here the file
    // must be read. The time of a text that did not parse is not taken as done.
    touch(moodFile(), wallNow() - CurrentMood::interval);
    EXPECT_EQ(after(CurrentMood::interval)["mood"]["mood"], "excited");

    fs::remove(moodFile());
    EXPECT_EQ(after(CurrentMood::interval)["mood"]["mood"], nullptr) << "a removed file means no reading";
}

// Tracking is on unless the switch file holds the word "off"; running depends on how old the
// heartbeat file is.
TEST_F(StudioMoodTest, TheWatcherSwitchFollowsItsFileAndTheHeartbeatItsAge)
{
    const fs::path switchFile = watcherFolder() / IMessageTracking::switchName;
    struct Case {
        std::optional<std::string> content;
        bool on;
    };
    // Case and surrounding blanks do not matter, but the word must stand alone: "offline" and "of
    // f" leave tracking on. Two leading spaces are accepted, while "off" behind 4096 spaces is not
    // found.
    const Case cases[] = {
        { std::nullopt, true },
        { "off\n", false },
        { "OFF  \t\n", false },
        { "  Off", false },
        { "", true },
        { "on\n", true },
        { "offline", true },
        { "of f", true },
        { std::string(4096, ' ') + "off", true },
    };
    for (const Case& test : cases) {
        // Clears the previous case's file, so that the case without content really runs with no
        // file.
        fs::remove(switchFile);
        if (test.content)
            write(switchFile, *test.content);
        EXPECT_EQ(after(IMessageTracking::interval)["watcher"]["tracking"], test.on) << (test.content ? *test.content : "(no file)");
    }
    fs::remove(switchFile);
    fs::create_directories(switchFile);
    EXPECT_EQ(after(IMessageTracking::interval)["watcher"]["tracking"], true) << "a folder in its place";
    // The folder is empty, so a plain remove takes it away and the switch request below can create
    // a file of that name.
    fs::remove(switchFile);

    // The page's switch writes the file the watcher reads, and the state shows it at once.
    ASSERT_EQ(post("tracking", { { "on", false } }).status, 200);
    // The clock is not advanced here, unlike in after(), so the new value does not have to wait
    // for the next timed reading.
    settle();
    EXPECT_EQ(state()["watcher"]["tracking"], false);
    std::ifstream written(switchFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "off\n");
    // The value must be a boolean; the text "yes" is refused.
    EXPECT_EQ(post("tracking", { { "on", "yes" } }).status, 400);
    ASSERT_EQ(post("tracking", { { "on", true } }).status, 200);
    settle();
    EXPECT_EQ(state()["watcher"]["tracking"], true);

    const fs::path heartbeat = watcherFolder() / IMessageTracking::heartbeatName;
    struct Beat {
        double age;
        bool running;
    };
    EXPECT_EQ(state()["watcher"]["running"], false) << "no heartbeat";
    // The limit is exclusive: 4.9 s still counts as running and 5.0 s does not. A heartbeat
    // stamped in the future, with age -30, counts as running.
    for (Beat beat : { Beat { 4.9, true }, Beat { 5.0, false }, Beat { 0, true }, Beat { -30, true }, Beat { 3600, false } }) {
        write(heartbeat, "");
        // One interval is added because the check happens a tick later. With the clock at 100 and
        // an age of 4.9 the file is stamped 96.1, which is 4.9 s old at 101.
        touch(heartbeat, wallNow() + IMessageTracking::interval - beat.age);
        EXPECT_EQ(after(IMessageTracking::interval)["watcher"]["running"], beat.running) << beat.age << " s old";
    }
    // A watcher that stops beating is seen gone within six seconds.
    write(heartbeat, "");
    touch(heartbeat, wallNow());
    EXPECT_EQ(after(IMessageTracking::interval)["watcher"]["running"], true);
    // The first check saw a beat one interval old; five more make it six, past the limit of five
    // seconds.
    EXPECT_EQ(after(5 * IMessageTracking::interval)["watcher"]["running"], false);
    // The watcher is not ours: nothing offers a command to start it.
    EXPECT_FALSE(state()["watcher"].contains("command"));
}

TEST_F(StudioMoodTest, TheVolumeAndSwitchGoThroughToTheSoundtrackAndFollowIt)
{
    int announced = 0;
    // Counts the soundtrack's change notices, to catch a posted value being echoed back as a
    // second change.
    int observer = soundtrack->observeChanges([&] { ++announced; });
    EXPECT_EQ(state()["volume"], MoodSoundtrack::defaultVolume);

    ASSERT_EQ(post("volume", { { "value", 0.3 } }).status, 200);
    settle();
    EXPECT_EQ(soundtrack->volume(), 0.3);
    EXPECT_EQ(defaults.number(MoodSoundtrack::volumeKey), 0.3);
    EXPECT_EQ(announced, 1) << "the soundtrack's notice finds the values equal and writes nothing more";
    EXPECT_EQ(state()["volume"], 0.3);

    struct Case {
        json value;
        int status;
        double stored;
    };
    // Numbers outside 0 to 1 are accepted and clamped, so 2.5 is stored as 1 and -1 as 0. The two
    // refused values expect 0.0 because they leave what the -1 before them stored, so the order of
    // the cases matters.
    for (const Case& test : { Case { 0, 200, 0.0 }, Case { 1, 200, 1.0 }, Case { 2.5, 200, 1.0 }, Case { -1, 200, 0.0 },
             Case { "loud", 400, 0.0 }, Case { nullptr, 400, 0.0 } }) {
        EXPECT_EQ(post("volume", { { "value", test.value } }).status, test.status) << test.value;
        settle();
        EXPECT_EQ(soundtrack->volume(), test.stored) << test.value;
        EXPECT_EQ(state()["volume"], test.stored) << test.value << ": the page shows the value in use";
    }

    ASSERT_EQ(post("soundtrack", { { "on", false } }).status, 200);
    settle();
    EXPECT_FALSE(soundtrack->enabled());
    EXPECT_EQ(defaults.boolean(MoodSoundtrack::enabledKey), false);
    ASSERT_EQ(post("soundtrack", { { "on", false } }).status, 200) << "the same value again";
    EXPECT_FALSE(soundtrack->enabled());
    // The tray menu's item flips the soundtrack itself; the page follows through its notice.
    host->toggleSoundtrack();
    settle();
    EXPECT_EQ(state()["soundtrack"], true);
    EXPECT_TRUE(host->soundtrackSettings()->enabled());
    // The observer writes to a local of this test, and the soundtrack lives on until TearDown, so
    // it has to be detached here.
    soundtrack->stopObserving(observer);
}

TEST_F(StudioMoodTest, TheVoiceSwitchStartsAndStopsTheListener)
{
    EXPECT_EQ(state()["voice"]["listening"], false);
    ASSERT_EQ(post("voice", { { "on", true } }).status, 200);
    // Starting finishes later, through the queue, and so is waited for. Stopping is checked
    // further down without running the queue.
    EXPECT_TRUE(test::runUntil(queue, [&] { return listener->listening(); }));
    settle();
    json shown = state()["voice"];
    EXPECT_EQ(shown["listening"], true);
    EXPECT_EQ(shown["failure"], nullptr);

    ASSERT_EQ(post("voice", { { "on", false } }).status, 200);
    EXPECT_FALSE(listener->listening()) << "off stops at once";
    settle();
    EXPECT_EQ(state()["voice"]["listening"], false);
    EXPECT_EQ(post("voice", json::object()).status, 400);

    // A start that fails leaves the switch off and says why.
    microphoneMissing = "no capture device";
    // The request succeeds even though the start will fail: the failure comes later and is
    // reported through the state, not through the reply.
    ASSERT_EQ(post("voice", { { "on", true } }).status, 200);
    EXPECT_TRUE(test::runUntil(queue, [&] { return listener->failure().has_value(); }));
    settle();
    shown = state()["voice"];
    EXPECT_EQ(shown["listening"], false);
    EXPECT_TRUE(shown["failure"].is_string() && !shown["failure"].get<std::string>().empty()) << shown["failure"];
}

// A run without a soundtrack or a listener says so rather than pretending.
using StudioWithoutSound = dioravel::testing::StudioFixture;

// The posted values are well formed, so the replies are 409 for something this run does not have,
// not the 400 given to a bad value.
TEST_F(StudioWithoutSound, TheMoodPageSwitchesSayWhatThisRunLacks)
{
    json shown = state();
    EXPECT_EQ(shown["voice"], nullptr);
    EXPECT_EQ(shown["volume"], nullptr);
    EXPECT_EQ(post("voice", { { "on", true } }).status, 409);
    EXPECT_EQ(post("volume", { { "value", 0.5 } }).status, 409);
    EXPECT_EQ(post("soundtrack", { { "on", true } }).status, 409);
}

}
