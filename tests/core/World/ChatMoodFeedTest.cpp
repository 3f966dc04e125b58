/*
 * Tests how a chat mood travels through a small JSON file: one side writes it, the other polls it
 * and turns it into a mood with an intensity. A poll answers once for each change it notices,
 * judged by the file's modification time, and otherwise returns nothing. Content that cannot be
 * used gives the neutral reading at 0.6. The feed tests therefore write a file, poll for the
 * answer and poll again for silence, with the log captured where a line is expected.
 */
#include "core/World/ChatMoodFeed.h"
#include "core/World/MoodFile.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>

#include <sys/stat.h>

namespace dioravel {
namespace {

using namespace std::chrono_literals;

constexpr MoodReading fallback { ChatMood::neutral, 0.6 };

// Writes the text and gives the file a modification time of its own, `tick` seconds on.
void writeFile(const std::filesystem::path& file, const std::string& text, int tick)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    // Two writes in one test may fall within the clock's resolution, so the time is set by hand: a
    // new tick is a change, the same tick is none.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type(std::chrono::seconds(1700000000 + tick)));
}

TEST(ChatMoods, NamesAndIntensities)
{
    for (ChatMood mood : ChatMoods::all)
        EXPECT_EQ(ChatMoods::fromName(ChatMoods::name(mood)), mood);
    for (const char* other : { "Happy", " happy", "joy", "" })
        EXPECT_FALSE(ChatMoods::fromName(other)) << other;

    struct Case {
        double score;
        double intensity;
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The sign is dropped and the result kept between 0.35 and 1: -0.9 gives 0.9, 0.1 gives 0.35
    // and -1.5 gives 1. A score that is not finite gives 0.6 instead of being clamped.
    for (Case c : { Case { 0, 0.35 }, Case { -0.2, 0.35 }, Case { 0.1, 0.35 }, Case { 0.9, 0.9 }, Case { -0.9, 0.9 },
             Case { -1.5, 1 }, Case { 3, 1 }, Case { nan, 0.6 }, Case { infinity, 0.6 }, Case { -infinity, 0.6 } })
        EXPECT_DOUBLE_EQ(ChatMoods::intensity(c.score), c.intensity) << c.score;
}

TEST(ChatMoodFeed, AnswersOncePerChangeOfTheFile)
{
    test::TempFolder folder;
    ChatMoodFeed feed(folder / "mood.json");
    EXPECT_EQ(feed.poll(), fallback); // no file: the first poll answers
    EXPECT_EQ(feed.poll(), std::nullopt);

    writeFile(feed.file(), R"({"mood": "sad", "score": -0.8})", 1);
    EXPECT_EQ(feed.poll(), (MoodReading { ChatMood::sad, 0.8 }));
    EXPECT_EQ(feed.poll(), std::nullopt);

    // Rewritten within the same modification time: not noticed.
    writeFile(feed.file(), R"({"mood": "angry", "score": 1})", 1);
    EXPECT_EQ(feed.poll(), std::nullopt);

    writeFile(feed.file(), R"({"mood": "Happy", "score": 0.7})", 2);
    EXPECT_EQ(feed.poll(), (MoodReading { ChatMood::happy, 0.7 }));

    // Losing the file counts as a change as well, so the feed falls back once and then is quiet.
    std::filesystem::remove(feed.file());
    EXPECT_EQ(feed.poll(), fallback);
    EXPECT_EQ(feed.poll(), std::nullopt);
}

TEST(ChatMoodFeed, ReadsMoodAndScoreWithTheirFallbacks)
{
    struct Case {
        const char* text;
        MoodReading reading;
    };
    const Case cases[] = {
        { R"({"mood": "love", "score": -0.9})", { ChatMood::love, 0.9 } },
        { R"({"mood": "love", "score": 0.1})", { ChatMood::love, 0.35 } },
        { R"({"mood": "love", "score": 3})", { ChatMood::love, 1 } },
        { R"({"mood": "love"})", { ChatMood::love, 0.6 } },
        { R"({"mood": "love", "score": "0.9"})", { ChatMood::love, 0.6 } },
        { R"({"mood": "love", "score": null})", { ChatMood::love, 0.6 } },
        { R"({"mood": "joy", "score": 0.9})", fallback },
        { R"({"mood": 3, "score": 0.9})", fallback },
        { R"({"score": 0.9})", fallback },
    };
    test::TempFolder folder;
    ChatMoodFeed feed(folder / "mood.json");
    int tick = 0;
    for (const Case& c : cases) {
        // The tick goes up for each case, or the one feed would not notice the new text.
        writeFile(feed.file(), c.text, ++tick);
        EXPECT_EQ(feed.poll(), c.reading) << c.text;
    }
}

TEST(ChatMoodFeed, AFileThatDoesNotReadIsNeutralOncePerChangeAndStaysWhereItIs)
{
    // The text with NaN is refused as a whole, since NaN is no JSON number: its mood is dropped
    // too, while a null score in the test above leaves the mood standing.
    const char* const broken[] = { "not json", "", "[]", "null", R"({"mood": "sad", "score": NaN})",
        R"({"mood": "sad"} trailing)", R"({"mood": "sa)" };
    test::TempFolder folder;
    ChatMoodFeed feed(folder / "mood.json");
    int tick = 0;
    for (const char* text : broken) {
        // A fresh log for each text, opened before the polls, so that the count of one covers
        // both: the second poll must not repeat the line.
        test::CapturedLog log;
        writeFile(feed.file(), text, ++tick);
        EXPECT_EQ(feed.poll(), fallback) << text;
        EXPECT_EQ(feed.poll(), std::nullopt) << text;
        ASSERT_EQ(log.lines.size(), 1u) << text;
        EXPECT_NE(log.lines[0].find(feed.file().string()), std::string::npos) << log.lines[0];
        EXPECT_EQ(folder.names(), std::vector<std::string> { "mood.json" }) << text;
    }
    // The first poll of a broken file answers too.
    ChatMoodFeed first(feed.file());
    EXPECT_EQ(first.poll(), fallback);
    // Finished by its writer: read at once.
    writeFile(feed.file(), R"({"mood": "sad"})", ++tick);
    EXPECT_EQ(feed.poll(), (MoodReading { ChatMood::sad, 0.6 }));
}

TEST(ChatMoodFeed, RefusesWhatIsNoSmallRegularFileWithOneLine)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "folder");
    // Opening a fifo for reading can block until someone writes, and /dev/zero never ends, so a
    // feed that simply read them would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "device");
    // The padding alone is maxBytes long, so with the JSON around it the file is over the limit
    // although its text is valid.
    writeFile(folder / "huge", R"({"mood": "sad", "reason": ")" + std::string(ChatMoodFeed::maxBytes, 'x') + "\"}", 1);
    for (const char* name : { "folder", "fifo", "device", "huge" }) {
        test::CapturedLog log;
        ChatMoodFeed feed(folder / name);
        EXPECT_EQ(feed.poll(), fallback) << name;
        EXPECT_EQ(feed.poll(), std::nullopt) << name;
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_NE(log.lines[0].find((folder / name).string()), std::string::npos) << log.lines[0];
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "huge")); // a regular file is not taken away for its size
}

TEST(MoodFile, WritesWhatTheFeedReadsAndSaysSo)
{
    test::TempFolder folder;
    test::CapturedLog log;
    const std::filesystem::path file = folder / "made" / "on the way" / "mood.json";
    std::string sentence(250, 'a');
    MoodFile::write(ChatMood::sad, -0.42, "rain talk", sentence, file);
    ASSERT_EQ(log.lines, (std::vector<std::string> { "[voice] VoiceMood wrote mood sad -0.42" }));

    ChatMoodFeed feed(file);
    EXPECT_EQ(feed.poll(), (MoodReading { ChatMood::sad, 0.42 }));
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"score\": -0.42"), std::string::npos);
    // The sentence of 250 letters is cut to 200: a quoted run of exactly 200 is found, and no run
    // of 201.
    EXPECT_NE(text.find("\"text\": \"" + std::string(200, 'a') + "\""), std::string::npos);
    EXPECT_EQ(text.find(std::string(201, 'a')), std::string::npos);
    EXPECT_NE(text.find("\"source\": \"voice\""), std::string::npos);
    EXPECT_NE(text.find("\"updated\": 1"), std::string::npos);

    // A file where its folder should be.
    log.lines.clear();
    // A regular file cannot hold mood.json, so the write has to fail, and the failure has to reach
    // the log.
    std::ofstream(folder / "plain") << "x";
    MoodFile::write(ChatMood::happy, 0.85, "", "", folder / "plain" / "mood.json");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("[voice] VoiceMood could not write mood file: ", 0), 0u) << log.lines[0];
}

}
}
