#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/Sound/MoodSoundtrack.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RandomSource.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/core/HalfWorld/Scene/PlainTheme.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace dioravel;

namespace {

// A small snowy world whose weather follows a mood file in a folder of its own.
struct WeatherScene {
    explicit WeatherScene(std::optional<MoodReading> fixed = {}, MoodSoundtrack* soundtrack = nullptr)
    {
        Theme theme = test::plainTheme();
        theme.spec.snow = true;
        auto map = std::make_shared<WorldMap>(theme, 16, 40, 30);
        map->spawn = { 320, 240 };
        HalfWorldSettings settings;
        settings.moodFile = folder / "mood.json";
        settings.soundtrack = soundtrack;
        scene = std::make_shared<HalfWorldScene>(Size { 160, 120 }, theme, map, settings);
        scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
        scene->weatherOverride = fixed;
    }

    void writeMood(const std::string& text, int tick)
    {
        std::ofstream(folder / "mood.json", std::ios::trunc) << text;
        std::filesystem::last_write_time(folder / "mood.json", std::filesystem::file_time_type(std::chrono::seconds(1700000000 + tick)));
    }

    // Frames of 1/20 s up to `until`, with their actions (the sky steps itself through one).
    void runUntil(double until)
    {
        for (; time < until; time += 0.05)
            scene->step(time);
    }

    test::TempFolder folder;
    std::shared_ptr<HalfWorldScene> scene;
    double time = 10;
};

TEST(SceneWeather, TheFirstMoodShowsAtOnceAndLaterOnesFadeInAtTheNextPoll)
{
    WeatherScene rig;
    rig.writeMood(R"({"mood": "sad", "score": 1})", 1);
    rig.scene->didMove();
    WeatherLayer& weather = *rig.scene->weather;
    EXPECT_EQ(weather.mood(), ChatMood::sad);
    EXPECT_EQ(weather.look(), WeatherLook::of(ChatMood::sad, 1, true));
    EXPECT_EQ(weather.node()->parent(), rig.scene->sceneCamera().node.get());
    EXPECT_EQ(weather.node()->contentLayer(), "effects");
    ASSERT_TRUE(rig.scene->sky);
    EXPECT_EQ(rig.scene->sky->target(), SkyConditions::of(ChatMood::sad));

    rig.runUntil(10.5);
    rig.writeMood(R"({"mood": "calm", "score": 0.5})", 2);
    rig.runUntil(11.45); // the poll at the first frame is past; the next comes 1.5 s later
    EXPECT_EQ(weather.mood(), ChatMood::sad);
    rig.runUntil(11.6);
    EXPECT_EQ(weather.mood(), ChatMood::calm);
    EXPECT_LT(weather.fade(), 1);
    rig.runUntil(14);
    EXPECT_EQ(weather.fade(), 1);
    // The sky reads the weather's mood every frame.
    EXPECT_EQ(rig.scene->sky->target(), SkyConditions::of(ChatMood::calm));
    // The world's own snow takes the look's base snow.
    ASSERT_FALSE(rig.scene->particles().flakes.empty());
    for (const auto& flake : rig.scene->particles().flakes) {
        EXPECT_NEAR(flake.node->alpha, 0.35, 1e-9);
        EXPECT_FALSE(flake.node->isHidden);
    }
}

TEST(SceneWeather, AFixedMoodIgnoresTheMoodFile)
{
    WeatherScene rig(MoodReading { ChatMood::love, 1 });
    rig.writeMood(R"({"mood": "angry", "score": 1})", 1);
    rig.scene->didMove();
    rig.runUntil(14);
    EXPECT_EQ(rig.scene->weather->mood(), ChatMood::love);
}

TEST(SceneWeather, SadRainHidesTheWorldsOwnSnow)
{
    WeatherScene rig;
    rig.writeMood(R"({"mood": "sad"})", 1);
    rig.scene->didMove();
    rig.runUntil(10.2);
    for (const auto& flake : rig.scene->particles().flakes)
        EXPECT_TRUE(flake.node->isHidden);
}

// The soundtrack is the main thread's: a scene prepared on another thread shows its first mood
// there, and the soundtrack hears the scene, and that mood, once it is presented.
TEST(SceneWeather, TheSoundtrackHearsTheFirstMoodOnPresentation)
{
    test::TempFolder home;
    Defaults defaults { home / "defaults.json" };
    VirtualClock clock;
    MainQueue queue { clock };
    std::unique_ptr<RandomSource> soundDraws = RandomSource::makeSystem();
    MoodSoundtrack soundtrack { { defaults, queue, *soundDraws, [] { return std::make_unique<NullAudioDevice>(); }, false } };
    WeatherScene rig({}, &soundtrack);
    rig.writeMood(R"({"mood": "sad", "score": 1})", 1);
    std::thread([&rig] { rig.scene->prepare(); }).join();
    EXPECT_EQ(rig.scene->weather->mood(), ChatMood::sad);
    EXPECT_EQ(soundtrack.listeners(), 0);
    EXPECT_FALSE(soundtrack.mood());
    rig.scene->didMove();
    EXPECT_EQ(soundtrack.listeners(), 1);
    EXPECT_EQ(soundtrack.mood(), ChatMood::sad);
}

}
