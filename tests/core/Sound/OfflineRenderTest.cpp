#include "core/Sound/OfflineRender.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace dioravel {
namespace {

struct Sound {
    SF_INFO info {};
    std::vector<float> samples; // interleaved
};

Sound readBack(const fs::path& file)
{
    Sound sound;
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &sound.info);
    if (!in)
        return sound;
    sound.samples.resize(std::size_t(sound.info.frames * 2));
    sf_readf_float(in, sound.samples.data(), sound.info.frames);
    sf_close(in);
    return sound;
}

std::string bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OfflineRender, WritesExactlyTheAskedLengthInFloatStereo)
{
    test::TempFolder folder;
    ScriptedRandom random;
    OfflineRender render { ChatMood::calm, 0.8, 1.0, 0, false, folder / "calm.wav" };
    Result<double> took = render.run(random);
    ASSERT_TRUE(took) << took.error().message;
    EXPECT_GT(*took, 0);
    Sound sound = readBack(folder / "calm.wav");
    EXPECT_EQ(sound.info.frames, 44100);
    EXPECT_EQ(sound.info.channels, 2);
    EXPECT_EQ(sound.info.samplerate, 44100);
    EXPECT_EQ(sound.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    OfflineRender empty { ChatMood::calm, 0.8, 0, 0, false, folder / "empty.wav" };
    ASSERT_TRUE(empty.run(random));
    EXPECT_EQ(readBack(folder / "empty.wav").info.frames, 0);
}

TEST(OfflineRender, SameMoodWithoutThunderGivesTheSameFile)
{
    test::TempFolder folder;
    ScriptedRandom random;
    for (const char* name : { "a.wav", "b.wav" }) {
        OfflineRender render { ChatMood::sad, 0.8, 3, 0, false, folder / name };
        ASSERT_TRUE(render.run(random));
    }
    EXPECT_TRUE(bytes(folder / "a.wav") == bytes(folder / "b.wav"));
}

TEST(OfflineRender, ThunderIsQueuedAtItsInterval)
{
    // 10 s with thunder every 4 s: two claps, each taking three draws.
    test::TempFolder folder;
    ScriptedRandom random;
    for (int i = 0; i < 2; ++i)
        random.uniformGives(0.1).uniformGives(0.5).uniformGives(0.5);
    OfflineRender render { ChatMood::angry, 0.8, 10, 4, false, folder / "angry.wav" };
    ASSERT_TRUE(render.run(random));
    EXPECT_EQ(random.remaining(), 0u);
    EXPECT_EQ(random.drawn(), 6u);
}

TEST(OfflineRender, AStormStaysBelowFullScale)
{
    // Angry music under near thunder with its crack sums past 1 before the limit.
    test::TempFolder folder;
    ScriptedRandom random;
    for (int i = 0; i < 3; ++i)
        random.uniformGives(0).uniformGives(0.5).uniformGives(0.5);
    OfflineRender render { ChatMood::angry, 1, 13, 4, false, folder / "storm.wav" };
    ASSERT_TRUE(render.run(random));
    Sound sound = readBack(folder / "storm.wav");
    float peak = 0;
    for (float x : sound.samples)
        peak = std::max(peak, std::abs(x));
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.9f);
}

// Renders pinned bit for bit: the same on every machine (the synthesizers take no exponential or
// tanh from the C library, whose last bit depends on the processor), and a faster way of
// rendering must not change them. Between them they sound every part of the weather: rain,
// drops, rumble, wind, near thunder with its crack past the limit, bird trills. Angry and love
// were pinned again when faded bells, electric pianos, kicks and toms became lone sines (their
// music moved by at most -138 dBFS at its peak, 160 dB under its level), and angry again when the
// saw bass took its tanh from a bend stepped along with its saws (the storm moved by at most
// -165 dBFS, 165 dB under its peak).
TEST(OfflineRender, FixedRendersKeepTheirSamples)
{
    struct Case {
        ChatMood mood;
        double thunderEvery;
        std::uint64_t digest;
    };
    const Case cases[] = {
        { ChatMood::angry, 2, 8943002216490587731u },
        { ChatMood::sad, 0, 2516631111850085253u },
        { ChatMood::love, 0, 10065913876438642668u },
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        ScriptedRandom random;
        for (int i = 0; i < 3; ++i)
            random.uniformGives(0.1 * i).uniformGives(0.2 + 0.3 * i).uniformGives(0.5);
        OfflineRender render { c.mood, 1, 7, c.thunderEvery, false, folder / "pinned.wav" };
        ASSERT_TRUE(render.run(random));
        const Sound sound = readBack(folder / "pinned.wav");
        ASSERT_EQ(sound.info.frames, 7 * 44100);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(sound.samples.data());
        EXPECT_EQ(test::fnv1a({ bytes, sound.samples.size() * sizeof(float) }), c.digest) << ChatMoods::name(c.mood);
    }
}

TEST(OfflineRender, SoundOnlyKeepsOneHalfOfTheMix)
{
    test::TempFolder folder;
    ScriptedRandom random;
    auto level = [](const Sound& sound) {
        double sum = 0;
        for (float x : sound.samples)
            sum += double(x) * x;
        return sum;
    };
    std::vector<double> levels;
    for (const char* only : { "music", "weather", "both" }) {
        test::ScopedEnv env("HAVRELLE_SOUND_ONLY", only);
        // Sad has music and rain; a still mood would have no weather sound at all.
        OfflineRender render { ChatMood::sad, 0.8, 4, 0, false, folder / (std::string(only) + ".wav") };
        ASSERT_TRUE(render.run(random));
        levels.push_back(level(readBack(folder / (std::string(only) + ".wav"))));
    }
    EXPECT_GT(levels[0], 0);
    EXPECT_GT(levels[1], 0);
    EXPECT_NEAR(levels[2], levels[0] + levels[1], 0.2 * levels[2]);
    EXPECT_FALSE(bytes(folder / "music.wav") == bytes(folder / "both.wav"));
}

TEST(OfflineRender, TimingLineOnlyWhenAsked)
{
    test::TempFolder folder;
    ScriptedRandom random;
    OfflineRender render { ChatMood::happy, 0.8, 0.5, 0, false, folder / "happy.wav" };
    {
        test::CapturedLog log;
        ASSERT_TRUE(render.run(random));
        EXPECT_TRUE(log.lines.empty());
    }
    test::ScopedEnv timing("HAVRELLE_SOUND_TIMING", "");
    test::CapturedLog log;
    ASSERT_TRUE(render.run(random));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("music ", 0), 0u);
    EXPECT_NE(log.lines[0].find(" s, weather "), std::string::npos);
}

TEST(OfflineRender, UnwritableFileIsAnErrorAndLeavesNothing)
{
    test::TempFolder folder;
    ScriptedRandom random;
    OfflineRender render { ChatMood::calm, 0.8, 1, 0, false, folder / "no" / "calm.wav" };
    Result<double> took = render.run(random);
    ASSERT_FALSE(took);
    EXPECT_EQ(took.error().message, "No such file or directory");
    EXPECT_TRUE(folder.names().empty());
}

}
}
