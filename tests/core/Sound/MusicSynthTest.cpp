#include "core/Sound/MusicSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace dioravel {
namespace {

constexpr double musicRate = 44100;

enum Track { neutral, calm, happy, excited, love, sad, anxious, angry };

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
        for (int n = int(s * musicRate); n > 0; n -= 512)
            render(std::min(n, 512));
    }
};

TEST(MusicStyle, PresetScalars)
{
    struct Case {
        const MusicStyle* style;
        double bpm;
        int root;
        double gain, swing;
        std::optional<Inst> pad, arp, comp, bass, melody;
        double bassLength, melodyChance, drumLevel;
    };
    const Case cases[] = {
        { &MusicStyle::neutral, 68, 48, 0.55, 0, Inst::pad, {}, {}, Inst::bassSoft, Inst::musicBox, 14, 0.22, 1 },
        { &MusicStyle::calm, 64, 53, 0.6, 0, Inst::pad, Inst::pluck, {}, Inst::bassSoft, Inst::bell, 7, 0.25, 1 },
        { &MusicStyle::happy, 112, 50, 0.62, 0.08, Inst::pad, Inst::pluck, {}, Inst::bassSoft, Inst::bell, 1.6, 0.32, 0.8 },
        { &MusicStyle::excited, 126, 52, 0.58, 0, Inst::strings, Inst::bell, Inst::pluck, Inst::bassSoft, Inst::pluck, 1.5, 0.3, 0.8 },
        { &MusicStyle::love, 72, 53, 0.62, 0.12, Inst::pad, {}, Inst::epiano, Inst::bassSoft, Inst::epiano, 7, 0.28, 0.7 },
        { &MusicStyle::sad, 60, 45, 0.7, 0, Inst::strings, Inst::piano, {}, Inst::bassSoft, Inst::piano, 15, 0.38, 1 },
        { &MusicStyle::anxious, 96, 49, 0.6, 0, Inst::tremolo, {}, {}, Inst::bassSaw, Inst::bell, 0.9, 0.2, 0.8 },
        { &MusicStyle::angry, 140, 38, 0.42, 0, Inst::strings, {}, Inst::brass, Inst::bassSaw, {}, 0.8, 0, 0.9 },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const MusicStyle& s = *c.style;
        SCOPED_TRACE(i);
        EXPECT_EQ(MusicStyle::all()[i], c.style);
        EXPECT_EQ(s.bpm, c.bpm);
        EXPECT_EQ(s.root, c.root);
        EXPECT_EQ(s.gain, c.gain);
        EXPECT_EQ(s.swing, c.swing);
        EXPECT_EQ(s.pad, c.pad);
        EXPECT_EQ(s.arp, c.arp);
        EXPECT_EQ(s.comp, c.comp);
        EXPECT_EQ(s.bass, c.bass);
        EXPECT_EQ(s.melody, c.melody);
        EXPECT_EQ(s.bassLength, c.bassLength);
        EXPECT_EQ(s.melodyChance, c.melodyChance);
        EXPECT_EQ(s.drumLevel, c.drumLevel);
        EXPECT_EQ(s.chords.size(), 4u);
        for (const auto* list : { &s.kick, &s.snare, &s.clap, &s.hat, &s.openHat, &s.shaker, &s.tick, &s.toms, &s.compPattern })
            EXPECT_TRUE(list->empty() || list->size() == 16);
        EXPECT_TRUE(s.arpPattern.empty() || s.arpPattern.size() == 16);
        EXPECT_EQ(s.bassPattern.size(), 16u);
    }
}

TEST(MusicStyle, PatternHelpers)
{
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
    music.render(1);
    const auto& t = music.synth.track(happy);
    EXPECT_EQ(t.step, 1);
    EXPECT_DOUBLE_EQ(t.toStep, 6378.75 - 1);
    music.render(6378);
    EXPECT_EQ(t.step, 1); // due at 6378.75: fires with the next sample
    music.render(1);
    EXPECT_EQ(t.step, 2);
    EXPECT_DOUBLE_EQ(t.toStep, 6378.75 + 5433.75 - 6380);
    // Steps fire within a sample of their ideal time, whatever the block size.
    int fired = 0;
    for (int block = 0; block < 200; ++block) {
        int before = t.step;
        music.render(333);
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
    EXPECT_GT(music.synth.voices().activeCount(), 0);
    EXPECT_TRUE(std::all_of(music.left.begin(), music.left.end(), [](float x) { return x == 0; }));
}

TEST(MusicSynth, AngryTomsOnlyInEveryFourthBarAndNoMelody)
{
    Music music(angry, 1);
    int bar = -1;
    std::vector<int> tomBars;
    for (int block = 0; block < int(12 * 16 * musicRate * 60 / 140 / 4 / 64); ++block) {
        music.render(64);
        for (const Voice& v : music.synth.voices().voices()) {
            ASSERT_FALSE(v.active && (v.inst == Inst::bell || v.inst == Inst::piano || v.inst == Inst::musicBox));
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
        EXPECT_LE(music.synth.track(track).degree, int(MusicStyle::all()[std::size_t(track)]->scale.size()) + 3);
    }
}

}
}
