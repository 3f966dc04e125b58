#include "core/Voice/VoiceMoodController.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RealClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeModelServer.h"
#include "tests/support/RunUntil.h"
#include "tests/support/SpokenSentence.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

using namespace dioravel;
using test::FakeModelServer;

// Sentences spoken into the microphone (sound files played in real time) through the
// real recogniser: each is cut at its pause, judged by the model server and written.
TEST(VoiceListenerSpeech, SpokenSentencesAreHeardJudgedAndWritten)
{
    struct Spoken {
        std::string sentence;
        std::string keyWord;
    };
    const Spoken spoken[] = {
        { "I am so happy today", "happy" },
        { "this is terrible and sad", "sad" },
        { "I love you so much", "love" },
        { "I am really angry right now", "angry" },
    };
    test::TempFolder folder;
    std::vector<std::filesystem::path> files;
    for (const Spoken& s : spoken) {
        files.push_back(test::speak(folder.path(), s.keyWord, s.sentence));
        ASSERT_FALSE(files.back().empty()) << "espeak-ng did not speak";
    }

    RealClock clock;
    MainQueue queue(clock);
    WorkerPool workers(queue, 1);
    FakeModelServer server;
    server.reply(FakeModelServer::answer(R"({"mood": "angry", "score": -0.9, "reason": "furious"})"));
    test::CapturedLog log;
    struct Pushes final : MoodListener {
        int count = 0;
        void moodJudged(ChatMood, double) override { ++count; }
    } listener;
    const int& pushes = listener.count;
    {
        // Gaps of 4 s: the pause of 0.8 s and the recogniser's lag on a busy machine fit in.
        VoiceDevices devices = VoiceDevices::playing(files, 4);
        VoiceMoodController voice(queue, workers, std::move(devices), { "m", server.url() }, folder / "mood.json");
        voice.setListener(&listener);
        std::vector<std::string> heard;
        voice.observe([&] {
            if (heard.empty() ? !voice.lastHeard().empty() : heard.back() != voice.lastHeard())
                heard.push_back(voice.lastHeard());
        });
        voice.setEnabled(true);
        // About 22 s of sound, longer than runUntil waits. The recogniser keeps up with the sound on
        // an idle machine; on a busy one it works through the kept minute of sound later, so the
        // wait is generous and a quiet run still ends as soon as the last verdict is in.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!(heard.size() == std::size(spoken) && pushes == int(std::size(spoken))) && std::chrono::steady_clock::now() < deadline)
            queue.runOnce(0.02);
        ASSERT_EQ(heard.size(), std::size(spoken));
        voice.stop();
        for (std::size_t i = 0; i < heard.size(); ++i)
            EXPECT_NE(heard[i].find(spoken[i].keyWord), std::string::npos) << spoken[i].sentence << " was heard as: " << heard[i];
        EXPECT_EQ(voice.mood(), ChatMood::angry);
        std::ifstream file(folder / "mood.json");
        nlohmann::json written = nlohmann::json::parse(file, nullptr, false);
        EXPECT_EQ(written.value("mood", ""), "angry");
        EXPECT_EQ(written.value("text", ""), heard.back());
    }
    EXPECT_TRUE(test::runUntil(queue, [] { return HttpStream::activeTransfers() == 0; }));
}
