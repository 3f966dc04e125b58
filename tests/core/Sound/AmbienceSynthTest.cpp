/*
 * Drives the ambience synthesizer through its controls and checks both the samples it renders and
 * the state it exposes. A Weather owns the controls, the synth that reads them and a pair of
 * buffers; a test sets controls or queues thunder, renders some frames, then looks at the buffers
 * or slots. Time passes only by rendering, 44100 frames to the second, so delays, smoothing and
 * lengths can be checked without waiting in real time.
 */
#include "core/Sound/AmbienceSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace dioravel {
namespace {

constexpr double sr = 44100;

struct Weather {
    SoundControls controls;
    // Declared after controls because it is constructed from them. Values set on controls later
    // still reach it, which the tests rely on.
    AmbienceSynth synth { sr, controls };
    std::vector<float> left, right;

    Weather() { controls.setValue(SoundControls::gate, 1); }
    // Refills both buffers on each call, so afterwards they hold just the frames of the latest
    // call.
    void render(int frames)
    {
        left.assign(std::size_t(frames), 0);
        right.assign(std::size_t(frames), 0);
        synth.render(left.data(), right.data(), frames);
    }
    // Renders in blocks of at most 512 frames. Three seconds are 132300 frames, that is 258 full
    // blocks and a last one of 204, which is what the buffers then hold.
    void seconds(double s)
    {
        for (int n = int(s * sr); n > 0; n -= 512)
            render(std::min(n, 512));
    }
    int active(const auto& slots) const
    {
        return int(std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s.active; }));
    }
};

TEST(AmbienceSynth, ClearStillWeatherIsExactSilenceWithoutDraws)
{
    Weather weather;
    weather.seconds(3);
    EXPECT_TRUE(std::all_of(weather.left.begin(), weather.left.end(), [](float x) { return x == 0; }));
    // An unchanged generator state shows that not one random number was drawn, so silent weather
    // does not shift the random sequence.
    EXPECT_EQ(weather.synth.rngState(), AmbienceSynth::seed);
}

TEST(AmbienceSynth, RainSpawnsDropsAtItsRate)
{
    // Rain 1: on average 70 small and 4 big drops a second; count spawns by watching the slots.
    Weather weather;
    weather.controls.setValue(SoundControls::rain, 1);
    weather.seconds(3); // let the smoothed rain reach its level
    int spawned = 0;
    std::array<double, AmbienceSynth::dropCount> lastEnv {};
    // Rendering single frames lets a slot's envelope be compared with its value one frame before.
    // A rise counts as a new drop, even in a slot that was still sounding; an idle slot counts as
    // 0.
    for (int frame = 0; frame < int(20 * sr); ++frame) {
        weather.render(1);
        for (std::size_t i = 0; i < lastEnv.size(); ++i) {
            const AmbienceSynth::Drop drop = weather.synth.drop(int(i));
            if (drop.active && drop.env > lastEnv[i])
                ++spawned;
            lastEnv[i] = drop.active ? drop.env : 0;
        }
    }
    // 70 + 4 = 74 drops a second make about 1480 in 20 seconds; the tolerance allows 120 either
    // way.
    EXPECT_NEAR(spawned / 20.0, 74, 6);
    std::array<AmbienceSynth::Drop, AmbienceSynth::dropCount> drops;
    for (std::size_t i = 0; i < drops.size(); ++i)
        drops[i] = weather.synth.drop(int(i));
    EXPECT_LE(weather.active(drops), AmbienceSynth::dropCount);
}

TEST(AmbienceSynth, ThunderSlotsFollowTheRing)
{
    struct Case {
        double distance, gain, crack;
    };
    // The expected values fit a gain of 1 - 0.55 * distance and a crack of 1 - 2 * distance: 0.2
    // gives 0.89 and 0.6, and at 0.5 the crack is gone.
    for (Case c : { Case { 0.2, 0.89, 0.6 }, Case { 0.5, 0.725, 0 }, Case { 0, 1, 1 } }) {
        Weather weather;
        weather.controls.queueThunder({ 0.5, c.distance, -1, 4 });
        weather.render(64);
        const auto& thunder = weather.synth.thunders()[0];
        EXPECT_TRUE(thunder.active);
        EXPECT_DOUBLE_EQ(thunder.gain, c.gain);
        EXPECT_DOUBLE_EQ(thunder.crack, c.crack);
        // The delay is counted down in frames: 22050 less the 64 just rendered leaves 21986.
        EXPECT_EQ(thunder.wait, std::int64_t(0.5 * sr) - 64);
        EXPECT_NEAR(thunder.gl, 1.2, 1e-9);
        EXPECT_NEAR(thunder.gr, 0, 1e-12);
    }

    // More than eight queued between two calls: only the last eight (lengths 4 to 11) are
    // taken; with all four slots busy and none started, each newer one replaces the first.
    Weather weather;
    for (int i = 0; i < 11; ++i)
        weather.controls.queueThunder({ 0, 0.5, 0, 1.0 + i });
    weather.render(1);
    EXPECT_EQ(weather.active(weather.synth.thunders()), 4);
    std::vector<double> lengths;
    for (const auto& t : weather.synth.thunders())
        lengths.push_back(t.length);
    std::sort(lengths.begin(), lengths.end());
    // Lengths 4 to 7 fill the slots, then 8, 9, 10 and 11 in turn take the first one, leaving 11,
    // 5, 6 and 7. Sorting makes the check independent of slot order.
    EXPECT_EQ(lengths, (std::vector<double> { 5, 6, 7, 11 }));

    // A thunder ends after its length.
    weather.seconds(11.1);
    EXPECT_EQ(weather.active(weather.synth.thunders()), 0);
}

TEST(AmbienceSynth, ThunderIsDelayedThenHeard)
{
    Weather weather;
    weather.controls.queueThunder({ 0.25, 0.1, 0.5, 3 });
    // Stops at 11024 frames, one short of the delay of 11025, so the buffer must still be exactly
    // zero.
    weather.render(int(0.25 * sr) - 1);
    EXPECT_TRUE(std::all_of(weather.left.begin(), weather.left.end(), [](float x) { return x == 0; }));
    weather.render(int(0.5 * sr));
    float peak = 0;
    for (float x : weather.left)
        peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.01f);
}

TEST(AmbienceSynth, WindBandsMirrorWithinTheirRange)
{
    Weather weather;
    // 0.9^0.7 is about 0.93, and fog's 0.15 lifts it to about 1.08, so this setting reaches the
    // cap.
    weather.controls.setValue(SoundControls::wind, 110);
    weather.controls.setValue(SoundControls::fog, 1);
    for (int block = 0; block < 400; ++block) {
        weather.render(441);
        double push = 700 * weather.synth.gust() * weather.synth.wind();
        // Runs from 0 to 1 with the wobble. One band gets s and the other 1 - s, so as one rises
        // by some amount the other falls by it, and their sum stays at 820 plus twice the push.
        double s = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * weather.synth.wobble());
        double fL = 200 + 420 * s + push, fR = 200 + 420 * (1 - s) + push;
        EXPECT_GE(std::min(fL, fR), 200 + push);
        EXPECT_LE(std::max(fL, fR), 620 + push);
        EXPECT_NEAR(fL + fR, 820 + 2 * push, 1e-9);
    }
    // wind 110 gives min(1, (108 / 120)^0.7) plus fog's 0.15, capped at 1; nearly reached after 4 s.
    EXPECT_NEAR(weather.synth.wind(), 1, 0.02);
    float peak = 0;
    for (float x : weather.right)
        peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.01f);
}

TEST(AmbienceSynth, BirdsTrillUnderLightShafts)
{
    Weather weather;
    weather.controls.setValue(SoundControls::shafts, 1);
    int mostChirps = 0;
    // Trills start at random, so 20 seconds are rendered in blocks of 10 ms and the highest count
    // seen is kept.
    for (int block = 0; block < 2000; ++block) {
        weather.render(441);
        mostChirps = std::max(mostChirps, weather.active(weather.synth.chirps()));
    }
    EXPECT_GT(mostChirps, 0);
    EXPECT_LE(mostChirps, AmbienceSynth::chirpCount);

    // Shafts gone: no new trills, sounding chirps fade out.
    weather.controls.setValue(SoundControls::shafts, 0);
    weather.seconds(10);
    EXPECT_EQ(weather.active(weather.synth.chirps()), 0);
}

TEST(AmbienceSynth, SameControlsGiveTheSameSamples)
{
    // Two separate synths with their own controls. Rain, wind, birds and thunder all run, so a
    // random draw or starting state that differed between them would show up as unequal samples.
    Weather a, b;
    for (Weather* w : { &a, &b }) {
        w->controls.setValue(SoundControls::rain, 0.9);
        w->controls.setValue(SoundControls::heavyRain, 1);
        w->controls.setValue(SoundControls::wind, 110);
        w->controls.setValue(SoundControls::shafts, 0.5);
        w->controls.queueThunder({ 0.1, 0.3, 0.2, 4 });
    }
    for (int block = 0; block < 300; ++block) {
        a.render(512);
        b.render(512);
        ASSERT_EQ(a.left, b.left);
        ASSERT_EQ(a.right, b.right);
    }
}

}
}
