/*
 * Drives a MoodSoundtrack through its settings, moods, listeners, pauses and thunder, and checks
 * what comes out: the stored defaults, the slots and thunder events in its SoundControls, the
 * state of its audio output and the samples that output mixes. Each test builds its own Fixture
 * and asks it for a soundtrack, so settings, time and random draws are not shared between tests.
 * Time moves in two separate ways: advancing the queue drives the idle pause and the thunder
 * spacing, while pulling blocks from the null device renders sound.
 */
#include "core/Sound/MoodSoundtrack.h"
#include "core/Sound/WeatherSlots.h"
#include "core/World/WeatherLook.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace dioravel {
namespace {

// A soundtrack on the null output, a virtual clock and a defaults file of its own.
struct Fixture {
    // The order of these members matters: defaults takes a path inside folder and queue takes
    // clock, so each must come after what it is built from. Destruction runs in reverse, so the
    // folder outlives the defaults kept in it.
    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    VirtualClock clock;
    MainQueue queue { clock };
    ScriptedRandom random;
    // Not owned: the soundtrack holds the device, so this pointer is good only while the
    // soundtrack lives. It stays null until an output is made, and also when deviceFails is set,
    // which is why tests assert on it before use.
    NullAudioDevice* device = nullptr;
    int devicesMade = 0;
    bool deviceFails = false;
    bool offForThisRun = false;

    std::unique_ptr<MoodSoundtrack> make()
    {
        // The device factory captures this, so the Fixture must stay in place and outlive the
        // soundtrack. It reads deviceFails each time it is called, and devicesMade counts
        // attempts, failed ones included.
        return std::make_unique<MoodSoundtrack>(MoodSoundtrack::Services { defaults, queue, random, [this] {
                                                                              ++devicesMade;
                                                                              if (deviceFails)
                                                                                  return std::unique_ptr<AudioDevice>(std::make_unique<FailingDevice>());
                                                                              auto made = std::make_unique<NullAudioDevice>();
                                                                              device = made.get();
                                                                              return std::unique_ptr<AudioDevice>(std::move(made));
                                                                          },
            offForThisRun });
    }

    struct FailingDevice final : AudioDevice {
        Result<void> start(AudioMixer&) override { return Error { "ALSA \"default\": No such file or directory" }; }
        void pause() override { }
        Result<void> resume() override { return Error { "no" }; }
        bool running() const override { return false; }
    };
};

TEST(MoodSoundtrack, SettingsAreReadWithTheirFallbacks)
{
    struct Case {
        nlohmann::json enabled, volume;
        bool wantEnabled;
        double wantVolume;
    };
    // A null here means the key is left unset. A value of the wrong type counts as unset too: "no"
    // and 0 do not switch the sound off but give the fallback true, and "loud" or an array gives
    // 0.6. A number out of range is clamped instead, 1.5 to 1 and -2 to 0.
    const Case cases[] = {
        { nullptr, nullptr, true, 0.6 },
        { false, 0.25, false, 0.25 },
        { "no", "loud", true, 0.6 },
        { true, 1.5, true, 1 },
        { true, -2, true, 0 },
        { 0, nlohmann::json::array(), true, 0.6 },
    };
    for (const Case& c : cases) {
        Fixture f;
        if (!c.enabled.is_null())
            f.defaults.setValue(MoodSoundtrack::enabledKey, c.enabled);
        if (!c.volume.is_null())
            f.defaults.setValue(MoodSoundtrack::volumeKey, c.volume);
        auto soundtrack = f.make();
        EXPECT_EQ(soundtrack->enabled(), c.wantEnabled) << c.enabled;
        EXPECT_EQ(soundtrack->volume(), c.wantVolume) << c.volume;
    }

    Fixture off;
    off.offForThisRun = true;
    off.defaults.setBoolean(MoodSoundtrack::enabledKey, true);
    EXPECT_FALSE(off.make()->enabled());
    EXPECT_EQ(off.defaults.value(MoodSoundtrack::enabledKey), nlohmann::json(true));
}

TEST(MoodSoundtrack, SwitchAndVolumeAreStoredAndAnnounced)
{
    Fixture f;
    auto soundtrack = f.make();
    int announced = 0;
    soundtrack->observeChanges([&] { ++announced; });

    soundtrack->setEnabled(true); // the same value: nothing
    EXPECT_EQ(announced, 0);
    soundtrack->setEnabled(false);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(f.defaults.value(MoodSoundtrack::enabledKey), nlohmann::json(false));

    struct Case {
        double set, stored;
    };
    // The order puts equal results next to each other: 1.5 is clamped to 1 and then 1 is set
    // again, -0.2 gives 0 and then NaN gives 0. NaN needs care of its own, since it compares false
    // with both limits and a plain clamp would let it through.
    for (Case c : { Case { 1.5, 1 }, Case { 1, 1 }, Case { -0.2, 0 }, Case { std::nan(""), 0 }, Case { 0.3, 0.3 } }) {
        int before = announced;
        soundtrack->setVolume(c.set);
        EXPECT_EQ(soundtrack->volume(), c.stored);
        EXPECT_EQ(f.defaults.number(MoodSoundtrack::volumeKey), c.stored);
        EXPECT_EQ(announced, before + 1); // even when the value did not change
    }
}

TEST(MoodSoundtrack, PlaysOnlyWithAListenerAndAMood)
{
    Fixture f;
    auto soundtrack = f.make();
    soundtrack->setMood(ChatMood::calm, 0.7);
    SoundControls& c = soundtrack->controls();
    EXPECT_EQ(c.value(MoodSoundtrack::styleSlot(ChatMood::calm)), 1);
    EXPECT_EQ(c.value(SoundControls::intensity), 0.7);
    EXPECT_EQ(c.value(SoundControls::gate), 0); // no weather layer yet
    EXPECT_FALSE(soundtrack->hasOutput());

    soundtrack->addListener();
    EXPECT_EQ(c.value(SoundControls::gate), 1);
    EXPECT_TRUE(soundtrack->outputRunning());

    soundtrack->setPaused(true);
    EXPECT_EQ(c.value(SoundControls::gate), 0);
    soundtrack->setPaused(false);
    EXPECT_EQ(c.value(SoundControls::gate), 1);

    // One listener was added and two are removed. Were the count to reach -1, the next addListener
    // would only bring it back to 0 and the gate would stay shut.
    soundtrack->removeListener();
    soundtrack->removeListener(); // never below 0
    EXPECT_EQ(soundtrack->listeners(), 0);
    soundtrack->addListener();
    EXPECT_EQ(c.value(SoundControls::gate), 1);
}

TEST(MoodSoundtrack, SetMoodIgnoresTinyIntensityChanges)
{
    Fixture f;
    auto soundtrack = f.make();
    soundtrack->setMood(ChatMood::sad, 0.6);
    // A step of 0.005 is dropped and the old 0.6 stays, while the step of 0.02 below is taken. The
    // filter must not hold back a new mood: the later change to angry keeps 0.62 and still has to
    // move the style slot.
    soundtrack->setMood(ChatMood::sad, 0.605);
    EXPECT_EQ(soundtrack->intensity(), 0.6);
    soundtrack->setMood(ChatMood::sad, 0.62);
    EXPECT_EQ(soundtrack->intensity(), 0.62);
    soundtrack->setMood(ChatMood::angry, 0.62);
    for (ChatMood mood : { ChatMood::sad, ChatMood::angry })
        EXPECT_EQ(soundtrack->controls().value(MoodSoundtrack::styleSlot(mood)), mood == ChatMood::angry);
    struct Case {
        ChatMood mood;
        int slot;
    };
    for (Case c : { Case { ChatMood::neutral, 8 }, Case { ChatMood::calm, 9 }, Case { ChatMood::happy, 10 },
             Case { ChatMood::excited, 11 }, Case { ChatMood::love, 12 }, Case { ChatMood::sad, 13 },
             Case { ChatMood::anxious, 14 }, Case { ChatMood::angry, 15 } })
        EXPECT_EQ(MoodSoundtrack::styleSlot(c.mood), c.slot);
}

TEST(MoodSoundtrack, PausesTheOutputAfterFourSecondsOfSilence)
{
    Fixture f;
    auto soundtrack = f.make();
    soundtrack->setMood(ChatMood::happy, 0.8);
    soundtrack->addListener();
    ASSERT_TRUE(soundtrack->outputRunning());

    soundtrack->removeListener();
    f.queue.advance(4);
    EXPECT_TRUE(soundtrack->outputRunning());
    f.queue.advance(1.5);
    EXPECT_FALSE(soundtrack->outputRunning());

    // Sound again resumes the same output, which keeps its synthesizers' state.
    soundtrack->addListener();
    EXPECT_TRUE(soundtrack->outputRunning());
    EXPECT_EQ(f.devicesMade, 1);

    // Back on before the idle check: the output keeps running.
    soundtrack->setEnabled(false);
    // Silence lasts 3 s here, and the 5 s that follow carry the clock past the point where the
    // pause above had come. A check left over from the switch-off must not stop an output that is
    // sounding again.
    f.queue.advance(3);
    soundtrack->setEnabled(true);
    f.queue.advance(5);
    EXPECT_TRUE(soundtrack->outputRunning());
}

TEST(MoodSoundtrack, ThunderNeedsTheGateAndSpacing)
{
    Fixture f;
    auto soundtrack = f.make();
    SoundControls& c = soundtrack->controls();
    soundtrack->thunder(); // gate 0: nothing, and no draws
    EXPECT_EQ(c.written(), 0);

    soundtrack->setMood(ChatMood::angry, 1);
    soundtrack->addListener();
    // The three draws are taken in the order distance, pan, length. A distance of 0.5 gives the
    // delay 0.12 + 0.95 = 1.07 s, a pan draw of 0 gives -0.6, and a draw just under 1 gives a
    // length just short of 7 s, hence the tolerance there.
    f.random.uniformGives(0.5).uniformGives(0).uniformGives(1 - 1e-12);
    soundtrack->thunder();
    ASSERT_EQ(c.written(), 1);
    ThunderEvent e = c.thunder(0);
    EXPECT_DOUBLE_EQ(e.delay, 0.12 + 0.95);
    EXPECT_DOUBLE_EQ(e.distance, 0.5);
    EXPECT_DOUBLE_EQ(e.pan, -0.6);
    EXPECT_NEAR(e.length, 7, 1e-9);

    f.queue.advance(1);
    soundtrack->thunder(); // 1 s later: too soon
    EXPECT_EQ(c.written(), 1);
    f.queue.advance(1.3);
    f.random.uniformGives(0).uniformGives(0.5).uniformGives(0);
    soundtrack->thunder();
    EXPECT_EQ(c.written(), 2);
    EXPECT_EQ(f.random.remaining(), 0u);
}

// The output plays what it holds before what is mixed now: a thunder is queued sooner by that much,
// so that it is heard as long after its flash as without the wait, and at once when the wait is
// longer than that.
TEST(MoodSoundtrack, ThunderIsQueuedSoonerByWhatTheOutputHolds)
{
    struct Case {
        double latency, distance, wantDelay;
    };
    // The latency is taken off the delay and the result stops at 0. Without latency a distance of
    // 0.5 waits 1.07 s and a distance of 0 waits 0.12 s, so 1.07 - 0.5 = 0.57, 0.12 - 0.5 falls
    // below zero and gives 0, and 0.12 - 0.1 = 0.02.
    const Case cases[] = {
        { 0, 0.5, 1.07 },
        { 0.5, 0.5, 0.57 },
        { 0.5, 0, 0 },
        { 0.1, 0, 0.02 },
    };
    for (const Case& c : cases) {
        Fixture f;
        auto soundtrack = f.make();
        soundtrack->setMood(ChatMood::angry, 1);
        soundtrack->addListener();
        ASSERT_NE(f.device, nullptr);
        f.device->setLatency(c.latency);
        f.random.uniformGives(c.distance).uniformGives(0.5).uniformGives(0.5);
        soundtrack->thunder();
        ASSERT_EQ(soundtrack->controls().written(), 1);
        EXPECT_NEAR(soundtrack->controls().thunder(0).delay, c.wantDelay, 1e-12) << c.latency << " s held";
        EXPECT_EQ(soundtrack->controls().thunder(0).distance, c.distance);
    }
}

TEST(MoodSoundtrack, NoSoundCardIsSaidOnceAndTheProgramGoesOn)
{
    Fixture f;
    f.deviceFails = true;
    auto soundtrack = f.make();
    test::CapturedLog log;
    soundtrack->setMood(ChatMood::calm, 0.6);
    soundtrack->addListener();
    soundtrack->setMood(ChatMood::sad, 0.6);
    soundtrack->addListener();
    EXPECT_EQ(log.lines, std::vector<std::string> { "[havrelle] soundtrack: audio output failed to start (ALSA \"default\": No such file or directory)" });
    EXPECT_FALSE(soundtrack->hasOutput());
    // The first setMood tries nothing, as nobody listens yet. The first addListener, the mood
    // change and the second addListener each try once, which makes 3 attempts but one log line.
    EXPECT_EQ(f.devicesMade, 3); // every refresh with sound on tries again
}

TEST(MoodSoundtrack, NullOutputHearsTheStyleChangeWithTheMood)
{
    // Two soundtracks alike until one of them turns angry.
    Fixture f, twin;
    auto soundtrack = f.make();
    auto calmTwin = twin.make();
    for (MoodSoundtrack* s : { soundtrack.get(), calmTwin.get() }) {
        s->setVolume(1);
        s->setMood(ChatMood::calm, 0.8);
        s->addListener();
    }
    ASSERT_NE(f.device, nullptr);
    ASSERT_NE(twin.device, nullptr);

    // A stretch of pulled blocks.
    auto pullSeconds = [](NullAudioDevice& device, double seconds) {
        std::vector<float> all;
        for (int n = int(seconds * 44100); n > 0; n -= 512) {
            const std::vector<float>& block = device.pull(std::min(n, 512));
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    };
    // The mean power of a stretch, or of the difference of two.
    auto energy = [](const std::vector<float>& samples, const std::vector<float>* minus = nullptr) {
        double sum = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            double x = double(samples[i]) - (minus ? double((*minus)[i]) : 0);
            sum += x * x;
        }
        return sum / double(samples.size());
    };
    pullSeconds(*f.device, 7);
    pullSeconds(*twin.device, 7);
    std::vector<float> calm = pullSeconds(*f.device, 2);
    EXPECT_GT(energy(calm), 1e-5);
    // Equal to the last bit, so two soundtracks given the same controls and pulls do not drift
    // apart. That lets the twin serve as the reference later: what differs after the mood change
    // comes from that change and its weather.
    EXPECT_EQ(calm, pullSeconds(*twin.device, 2));
    EXPECT_EQ(soundtrack->controls().value(MoodSoundtrack::styleSlot(ChatMood::calm)), 1);

    // Angry brings drums, and its weather (written by the weather layer) brings rain and wind:
    // once crossfaded, the mix is another sound than the calm one.
    soundtrack->setMood(ChatMood::angry, 0.8);
    soundtrack->controls().setValue(SoundControls::rain, 1);
    soundtrack->controls().setValue(SoundControls::wind, 110);
    pullSeconds(*f.device, 6);
    // The twin is pulled for as long as the first soundtrack so that both stretches cover the same
    // moment of the music; 6 s also outlasts the five-second crossfade.
    pullSeconds(*twin.device, 6);
    std::vector<float> angry = pullSeconds(*f.device, 2);
    std::vector<float> stillCalm = pullSeconds(*twin.device, 2);
    EXPECT_GT(energy(angry, &stillCalm), 0.5 * energy(stillCalm));
    EXPECT_GT(f.device->blocks().size(), 600u);
}

// Each mood as the wallpaper plays it (its weather's sound written as its weather layer writes it,
// the angry storm's thunder as often as its lightning allows) after the fades, at the volume the
// user chose: no mood may be much louder than another, or a mood change jumps in loudness.
TEST(MoodSoundtrack, EveryMoodPlaysAtAboutTheSameLoudness)
{
    constexpr double thunderEvery = 3;
    std::ostringstream levels;
    double loudest = -1e9, quietest = 1e9;
    for (ChatMood mood : ChatMoods::all) {
        Fixture f;
        auto soundtrack = f.make();
        soundtrack->setVolume(1);
        soundtrack->setMood(mood, 0.8);
        WeatherSlots::write(soundtrack->controls(), WeatherLook::of(mood, 0.8, false));
        soundtrack->addListener();
        ASSERT_NE(f.device, nullptr);
        double sum = 0;
        long count = 0;
        // Eight rounds of 3 s, starting at 0, 3 and so on to 21. The first two only let the fades
        // pass, so the level is taken over the last 18 s.
        for (double at = 0; at < 24; at += thunderEvery) {
            if (mood == ChatMood::angry) {
                f.random.uniformGives(std::fmod(at * 0.37, 1)).uniformGives(0.5).uniformGives(0.5);
                soundtrack->thunder();
            }
            for (int n = int(thunderEvery * 44100); n > 0; n -= 1024) {
                const std::vector<float>& block = f.device->pull(std::min(n, 1024));
                if (at < 6)
                    continue; // the music and the weather fade in
                for (float x : block)
                    sum += double(x) * x;
                count += long(block.size());
            }
            // Pulling sound does not move the virtual clock. Without this step the thunder of
            // later rounds would come 0 s after the first and be refused as too soon.
            f.queue.advance(thunderEvery);
        }
        double level = 10 * std::log10(sum / double(count));
        levels << ChatMoods::name(mood) << " " << level << " dBFS  ";
        loudest = std::max(loudest, level);
        quietest = std::min(quietest, level);
    }
    EXPECT_LE(loudest - quietest, 3) << levels.str();
}

}
}
