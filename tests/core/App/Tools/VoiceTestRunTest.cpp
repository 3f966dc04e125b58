/*
 * Runs the built program as a child process with one sentence to judge, then checks its exit
 * status, its output and the files it leaves. In one test a fake model server supplies the
 * judgement; in the other the server is gone before the program starts. Home folder, mood file and
 * snapshot all lie in a temporary folder, which has to live until the last check has read it.
 */
#include "tests/support/FakeModelServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using dioravel::test::FakeModelServer;

using VoiceRun = dioravel::testing::ShellRun;

// The main program off screen with `--voice-test`, its files in `home`, ended by a snapshot that
// waits for the sentence's outcome.
VoiceRun runVoiceTest(const dioravel::test::TempFolder& home, const std::string& modelURL)
{
    // `2>&1` joins the error stream to the output, so the tests' searches cover both streams.
    std::string command = "env -u DISPLAY HOME='" + home.path().string() + "' XDG_CONFIG_HOME='" + home.path().string()
        + "/config' HAVRELLE_SCREENS=320x200@1 HAVRELLE_SOUNDTRACK=0 OLLAMA_URL='" + modelURL + "' HAVRELLE_MOOD_FILE='"
        + (home / "mood.json").string() + "' '" + DIORAVEL_BINARY_DIR + "/bin/dioravel-core' --voice-test 'what a wonderful sunny day' "
        + "--snapshot '" + (home / "shot.png").string() + "' 2>&1";
    return dioravel::testing::runShell(command);
}

}

TEST(VoiceTestRun, TheSentenceIsJudgedWrittenAndShownAsWeather)
{
    // The reply is queued before the program starts; its score 0.9 comes back in the output as
    // intensity 0.90.
    FakeModelServer server;
    server.reply(FakeModelServer::answer(R"({"mood": "happy", "score": 0.9, "reason": "sunshine"})"));
    dioravel::test::TempFolder home;
    VoiceRun run = runVoiceTest(home, server.url());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[voice] scored in "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[voice] weather happy intensity 0.90 in 1 scene(s)"), std::string::npos) << run.output;
    std::ifstream file(home / "mood.json");
    nlohmann::json written = nlohmann::json::parse(file, nullptr, false);
    EXPECT_EQ(written.value("mood", ""), "happy");
    EXPECT_EQ(written.value("text", ""), "what a wonderful sunny day");
    EXPECT_EQ(written.value("source", ""), "voice");
}

TEST(VoiceTestRun, WithoutAServerTheFailureIsPrintedAndTheRunGoesOn)
{
    std::string url;
    {
        // The address is copied out before the block ends the server, so the run gets a
        // well-formed URL that no longer answers.
        FakeModelServer gone;
        url = gone.url();
    }
    dioravel::test::TempFolder home;
    VoiceRun run = runVoiceTest(home, url);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[voice] Ollama is not reachable at " + url + " ("), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("). Start it with `ollama serve`."), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(home / "shot.png")) << "the run went on to its snapshot";
    EXPECT_FALSE(std::filesystem::exists(home / "mood.json"));
}
