/*
 * Runs MusicSynth on its own, without a soundtrack or an audio device, and compares the style
 * presets with fixed tables. The synth tests go through Music, which writes style weights,
 * intensity and gate into a SoundControls and has the synth render into two buffers; the tests
 * then look at the tracks, the master fade, the voices or the samples. Time passes only as frames
 * are rendered, so each wait is a number of samples. The numbers in Track tie the parts together:
 * they index the style slots, the synth's tracks and the list of presets alike.
 */
#include "core/Sound/MusicSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace dioravel {
namespace {

constexpr double musicRate = 44100;

enum Track { neutral,
    calm,
    happy,
    excited,
    love,
    sad,
    anxious,
    angry };

// controls must be declared before synth, which is built from it and follows later changes to it.
// left and right hold just the last block rendered, not the whole stretch.
struct Music {
    SoundControls controls;
    MusicSynth synth { musicRate, controls };
    std::vector<float> left, right;

    explicit Music(int track, double intensity = 0.8)
    {
        controls.setValue(SoundControls::gate, 1);
        controls.setValue(SoundControls::intensity, intensity);
        choose(track);
    }
    void choose(int track)
    {
        // One style gets weight 1 and the other seven 0, so the old one fades as the new one
        // rises. A track of -1 matches none and leaves all the weights at 0.
        for (int i = 0; i < 8; ++i)
            controls.setValue(SoundControls::firstStyle + i, i == track ? 1 : 0);
    }
    void render(int frames)
    {
        left.assign(std::size_t(frames), 0);
        right.assign(std::size_t(frames), 0);
        synth.render(left.data(), right.data(), frames);
    }
    void seconds(double s)
    {
        // For example, 3 s is 132300 frames: 258 blocks of 512 and one of 204, and that last block
        // is what left and right hold afterwards.
        for (int n = int(s * musicRate); n > 0; n -= 512)
            render(std::min(n, 512));
    }
};

// The presets' scalar fields as the product's table gives them: one row per field, one column per
// style in track order (neutral, calm, happy, excited, love, sad, anxious, angry).
TEST(MusicStyle, PresetsMatchTheStyleTable)
{
    using Column = std::array<double, 8>;
    const std::pair<double MusicStyle::*, Column> reals[] = {
        { &MusicStyle::bpm, { 68, 64, 112, 126, 72, 60, 96, 140 } },
        { &MusicStyle::gain, { 0.55, 0.6, 0.62, 0.58, 0.62, 0.7, 0.6, 0.42 } },
        { &MusicStyle::swing, { 0, 0, 0.08, 0, 0.12, 0, 0, 0 } },
        { &MusicStyle::padLevel, { 0.3, 0.28, 0.12, 0.1, 0.1, 0.16, 0.09, 0.1 } },
        { &MusicStyle::arpLevel, { 0, 0.12, 0.17, 0.1, 0, 0.2, 0, 0 } },
        { &MusicStyle::arpLength, { 1, 2, 1, 1, 1, 3, 1, 1 } },
        { &MusicStyle::compLevel, { 0, 0, 0, 0.1, 0.15, 0, 0, 0.17 } },
        { &MusicStyle::compLength, { 2, 2, 2, 1, 2, 2, 2, 2 } },
        { &MusicStyle::bassLevel, { 0.18, 0.2, 0.34, 0.36, 0.32, 0.26, 0.22, 0.3 } },
        { &MusicStyle::bassLength, { 14, 7, 1.6, 1.5, 7, 15, 0.9, 0.8 } },
        { &MusicStyle::melodyChance, { 0.22, 0.25, 0.32, 0.3, 0.28, 0.38, 0.2, 0 } },
        { &MusicStyle::melodyLevel, { 0.16, 0.13, 0.12, 0.12, 0.13, 0.15, 0.08, 0 } },
        { &MusicStyle::melodyLength, { 2, 2, 2, 2, 3, 4, 2, 2 } },
        { &MusicStyle::drumLevel, { 1, 1, 0.8, 0.8, 0.7, 1, 0.8, 0.9 } },
    };
    const std::pair<int MusicStyle::*, std::array<int, 8>> integers[] = {
        { &MusicStyle::root, { 48, 53, 50, 52, 53, 45, 49, 38 } },
        { &MusicStyle::padOctave, { 1, 1, 1, 1, 1, 1, 2, 2 } },
        { &MusicStyle::arpOctave, { 1, 1, 1, 1, 1, 1, 1, 1 } },
        { &MusicStyle::compOctave, { 1, 1, 1, 1, 0, 1, 1, 1 } },
        { &MusicStyle::bassOctave, { -1, -1, -1, -1, -1, -1, -1, -1 } },
        { &MusicStyle::melodyEvery, { 4, 4, 2, 2, 2, 4, 4, 4 } },
        { &MusicStyle::melodyOctave, { 2, 2, 2, 2, 1, 2, 2, 2 } },
    };
    const std::optional<Inst> none;
    const std::pair<std::optional<Inst> MusicStyle::*, std::array<std::optional<Inst>, 8>> instruments[] = {
        { &MusicStyle::pad, { Inst::pad, Inst::pad, Inst::pad, Inst::strings, Inst::pad, Inst::strings, Inst::tremolo, Inst::strings } },
        { &MusicStyle::arp, { none, Inst::pluck, Inst::pluck, Inst::bell, none, Inst::piano, none, none } },
        { &MusicStyle::comp, { none, none, none, Inst::pluck, Inst::epiano, none, none, Inst::brass } },
        { &MusicStyle::bass, { Inst::bassSoft, Inst::bassSoft, Inst::bassSoft, Inst::bassSoft, Inst::bassSoft, Inst::bassSoft, Inst::bassSaw, Inst::bassSaw } },
        { &MusicStyle::melody, { Inst::musicBox, Inst::bell, Inst::bell, Inst::pluck, Inst::epiano, Inst::piano, Inst::bell, none } },
    };
    const auto& styles = MusicStyle::all();
    for (std::size_t i = 0; i < styles.size(); ++i) {
        SCOPED_TRACE(i);
        const MusicStyle& s = *styles[i];
        for (const auto& [field, column] : reals)
            EXPECT_EQ(s.*field, column[i]);
        for (const auto& [field, column] : integers)
            EXPECT_EQ(s.*field, column[i]);
        for (const auto& [field, column] : instruments)
            EXPECT_EQ(s.*field, column[i]);
    }
}

// What every preset must hold for the sequencer to play it: four chords, a scale, 16-step lists
// (a part's list empty exactly when it has no instrument), and pattern values it knows.
TEST(MusicStyle, EveryPresetIsPlayable)
{
    for (const MusicStyle* style : MusicStyle::all()) {
        const MusicStyle& s = *style;
        SCOPED_TRACE(s.bpm);
        EXPECT_EQ(s.chords.size(), 4u);
        for (const auto& chord : s.chords)
            EXPECT_GE(chord.size(), 3u);
        EXPECT_FALSE(s.scale.empty());
        EXPECT_EQ(s.arpPattern.size(), s.arp ? 16u : 0u);
        EXPECT_EQ(s.compPattern.size(), s.comp ? 16u : 0u);
        ASSERT_EQ(s.bassPattern.size(), 16u);
        EXPECT_TRUE(std::all_of(s.bassPattern.begin(), s.bassPattern.end(), [](int b) { return b >= -1 && b <= 2; }));
        EXPECT_TRUE(std::all_of(s.arpPattern.begin(), s.arpPattern.end(), [](int a) { return a >= -1; }));
        for (const auto* list : { &s.kick, &s.snare, &s.clap, &s.hat, &s.openHat, &s.shaker, &s.tick, &s.toms,
                 &s.compPattern }) {
            EXPECT_TRUE(list->empty() || list->size() == 16);
            EXPECT_TRUE(std::all_of(list->begin(), list->end(), [](double v) { return v >= 0 && v <= 1; }));
        }
    }
}

TEST(MusicStyle, PatternHelpers)
{
    // Every fourth step starting at step 2, so 2, 6, 10 and 14 get 0.32. pattern() takes pairs of
    // step and level instead and leaves the unnamed steps at 0.
    EXPECT_EQ(MusicStyle::every(4, 2, 0.32),
        (MusicStyle::Steps { 0, 0, 0.32, 0, 0, 0, 0.32, 0, 0, 0, 0.32, 0, 0, 0, 0.32, 0 }));
    EXPECT_EQ(MusicStyle::pattern({ { 0, 1 }, { 10, 0.55 } }),
        (MusicStyle::Steps { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.55, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(MusicStyle::angry.toms, (MusicStyle::Steps { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.9, 0.8, 0.85, 0.9 }));
    EXPECT_EQ(MusicStyle::love.bassPattern, (std::vector<int> { 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, -1, -1, -1, -1 }));
}

TEST(MusicSynth, SilentWithoutAnyWeightAndForZeroFrames)
{
    Music music(-1);
    music.seconds(3);
    EXPECT_TRUE(std::all_of(music.left.begin(), music.left.end(), [](float x) { return x == 0; }));
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(music.synth.track(i).running);

    Music playing(calm);
    playing.seconds(1);
    // This has to be a copy: track() hands out the live state, which would otherwise be compared
    // with itself.
    MusicSynth::TrackState before = playing.synth.track(calm);
    double master = playing.synth.master();
    playing.render(0);
    EXPECT_EQ(playing.synth.track(calm).toStep, before.toStep);
    EXPECT_EQ(playing.synth.track(calm).step, before.step);
    EXPECT_EQ(playing.synth.track(calm).gain, before.gain);
    EXPECT_EQ(playing.synth.master(), master);
}

TEST(MusicSynth, SwungStepsAlternateInLength)
{
    // At 112 bpm with swing 0.08, even steps last 6378.75 samples and odd ones 5433.75.
    Music music(happy);
    // A plain step at 112 bpm is 44100 * 60 / 112 / 4 = 5906.25 samples; swing makes it 1.08 and
    // 0.92 times as long in turn. The very first sample already fires step 0, so step, which names
    // the next one due, reads 1.
    music.render(1);
    const auto& t = music.synth.track(happy);
    EXPECT_EQ(t.step, 1);
    EXPECT_DOUBLE_EQ(t.toStep, 6378.75 - 1);
    music.render(6378);
    EXPECT_EQ(t.step, 1); // due at 6378.75: fires with the next sample
    music.render(1);
    EXPECT_EQ(t.step, 2);
    // After 6379 samples the counter stood at -0.25. The next length is added to that rest instead
    // of replacing it, so the fractions do not pile up into a drift: 6378.75 + 5433.75 - 6380
    // leaves 5432.5.
    EXPECT_DOUBLE_EQ(t.toStep, 6378.75 + 5433.75 - 6380);
    // Steps fire within a sample of their ideal time, whatever the block size.
    int fired = 0;
    for (int block = 0; block < 200; ++block) {
        int before = t.step;
        music.render(333);
        // step wraps from 15 to 0, and adding 16 keeps the difference from going negative: (0 - 15
        // + 16) % 16 = 1. A block of 333 frames is far shorter than a step, so no more than one
        // can fire in it.
        fired += (t.step - before + 16) % 16;
        EXPECT_GT(t.toStep, -1);
    }
    EXPECT_GT(fired, 0);
}

TEST(MusicSynth, MoodChangeCrossfadesOverFiveSeconds)
{
    Music music(calm);
    music.seconds(6);
    EXPECT_EQ(music.synth.track(calm).gain, 1);
    EXPECT_DOUBLE_EQ(music.synth.shaped(calm), MusicStyle::calm.gain);

    music.choose(happy);
    music.render(64);
    EXPECT_TRUE(music.synth.track(happy).running);
    EXPECT_EQ(music.synth.track(happy).bar, 0);
    EXPECT_TRUE(music.synth.track(calm).running);

    music.seconds(2.5);
    EXPECT_NEAR(music.synth.track(calm).gain, 0.5, 0.01);
    EXPECT_NEAR(music.synth.track(happy).gain, 0.5, 0.01);
    EXPECT_TRUE(music.synth.track(calm).running);

    // 64 frames, 2.5 s and 2.6 s make just over 5.1 s, so both fades have reached their ends
    // exactly. The old track runs on through its fade and stops once its gain is 0.
    music.seconds(2.6);
    EXPECT_EQ(music.synth.track(happy).gain, 1);
    EXPECT_EQ(music.synth.track(calm).gain, 0);
    EXPECT_FALSE(music.synth.track(calm).running);

    // A stopped track starts again from its first bar.
    music.choose(calm);
    music.render(64);
    EXPECT_TRUE(music.synth.track(calm).running);
    EXPECT_EQ(music.synth.track(calm).bar, 0);
    EXPECT_EQ(music.synth.track(calm).step, 1);
}

TEST(MusicSynth, GateFadesTheMasterOverTwoSeconds)
{
    Music music(neutral);
    music.seconds(1);
    EXPECT_NEAR(music.synth.master(), 0.5, 0.01);
    music.seconds(1.1);
    EXPECT_EQ(music.synth.master(), 1);
    music.controls.setValue(SoundControls::gate, 0);
    music.seconds(2.1);
    EXPECT_EQ(music.synth.master(), 0);
    // The sequencer keeps running while the gate is off.
    EXPECT_TRUE(music.synth.track(neutral).running);
    // The gate silences the mix rather than stopping the notes, so the music is already under way
    // when the gate opens again.
    EXPECT_GT(music.synth.voices().activeCount(), 0);
    EXPECT_TRUE(std::all_of(music.left.begin(), music.left.end(), [](float x) { return x == 0; }));
}

TEST(MusicSynth, AngryTomsOnlyInEveryFourthBarAndNoMelody)
{
    Music music(angry, 1);
    int bar = -1;
    std::vector<int> tomBars;
    // Twelve bars of 16 steps: at 140 bpm a step is 4725 samples, which gives 907200 samples or
    // 14175 blocks of 64.
    for (int block = 0; block < int(12 * 16 * musicRate * 60 / 140 / 4 / 64); ++block) {
        music.render(64);
        for (const Voice& v : music.synth.voices().voices()) {
            ASSERT_FALSE(v.active && (v.inst == Inst::bell || v.inst == Inst::piano || v.inst == Inst::musicBox));
            // Only a tom in its first stage counts, so that one still ringing is not taken for a
            // new one in the next bar, and comparing with bar records a bar once although four
            // toms fall in it. Bars count from 0, so 3, 7 and 11 are the fourth, eighth and
            // twelfth.
            if (v.active && v.inst == Inst::tom && v.stage == 0 && music.synth.track(angry).bar != bar) {
                bar = music.synth.track(angry).bar;
                tomBars.push_back(bar);
            }
        }
    }
    EXPECT_EQ(tomBars, (std::vector<int> { 3, 7, 11 }));
}

TEST(MusicSynth, SameControlsGiveTheSameSamples)
{
    Music a(excited), b(excited);
    for (int block = 0; block < 200; ++block) {
        a.render(441);
        b.render(441);
        ASSERT_EQ(a.left, b.left);
        ASSERT_EQ(a.right, b.right);
    }
}

TEST(MusicSynth, EveryStyleSoundsAndStaysWithinOne)
{
    for (int track = 0; track < 8; ++track) {
        Music music(track, 1);
        float peak = 0;
        double energy = 0;
        for (int n = 0; n < int(8 * musicRate); n += 512) {
            music.render(512);
            for (float x : music.left) {
                peak = std::max(peak, std::abs(x));
                energy += double(x) * x;
            }
        }
        EXPECT_LE(peak, 1.0f) << track;
        EXPECT_GT(energy, 1) << track;
        EXPECT_GE(music.synth.track(track).degree, -2);
        // The degree may leave the scale a little at both ends: with a scale of five notes it
        // could lie anywhere from -2 to 8.
        EXPECT_LE(music.synth.track(track).degree, int(MusicStyle::all()[std::size_t(track)]->scale.size()) + 3);
    }
}

}
}
