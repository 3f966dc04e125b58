#include "core/Sound/VoicePool.h"

#include "core/Sound/InstrumentRecipe.h"
#include "core/Sound/VoicePoolSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace dioravel {
namespace {

constexpr double poolRate = 44100;

double decay(double tau) { return std::exp(-1 / (tau * poolRate)); }
double onePole(double hz) { return 1 - std::exp(-2 * std::numbers::pi * hz / poolRate); }
double attack(double seconds) { return 1 / std::max(1.0, seconds * poolRate); }

// A pool with every track heard at full gain and weight.
struct Pool {
    SoundRNG rng { 0x9E3779B9 };
    VoicePool pool { poolRate, rng };
    SoundControls controls;
    std::array<double, 8> gains {};

    Pool()
    {
        gains.fill(1);
        for (int i = 0; i < 8; ++i)
            controls.setValue(SoundControls::firstStyle + i, 1);
    }
    const Voice& voice(int i) const { return pool.voices()[std::size_t(i)]; }
    std::vector<float> render(int frames, double master = 1)
    {
        std::vector<float> left(std::size_t(frames), 0), right(std::size_t(frames), 0);
        pool.render(left.data(), right.data(), frames, gains.data(), master, controls);
        return left;
    }
};

TEST(VoicePool, EveryRecipeSetsItsEnvelope)
{
    struct Case {
        Inst inst;
        double attack;
        std::optional<double> hold; // decay time constant; none = sustain
        std::optional<double> release; // gated instruments
        double aux, auxTau; // auxTau 0 = aux stays
        double cut; // Hz of the one-pole; 0 = the default 0.5
        double inc2; // times inc
    };
    const Case cases[] = {
        { Inst::pad, 1.4, {}, 1.8, 0, 0, 1300, 1.0045 },
        { Inst::strings, 0.7, {}, 1.3, 0, 0, 2200, 0.997 },
        { Inst::tremolo, 0.4, {}, 0.9, 0, 0, 2600, 1.006 },
        { Inst::pluck, 0.002, 0.32, {}, 1, 0.12, 0, 0 },
        { Inst::bell, 0.002, 1.5, {}, 1, 0.35, 0, 3.5 },
        { Inst::epiano, 0.004, 2.2, {}, 1, 0.5, 0, 1 },
        { Inst::piano, 0.003, 1.8, {}, 1, 0.4, 0, 0 },
        { Inst::musicBox, 0.002, 1.1, {}, 1, 0.15, 0, 0 },
        { Inst::bassSoft, 0.012, 1.6, 0.15, 0, 0, 0, 0 },
        { Inst::bassSaw, 0.004, {}, 0.07, 1, 0.12, 0, 1.008 },
        { Inst::brass, 0.035, {}, 0.25, 1, 0.25, 0, 1.005 },
        { Inst::kick, 0.001, 0.32, {}, 1, 0.004, 0, 0 },
        { Inst::snare, 0.001, 0.16, {}, 1, 0.06, 1800, 0 },
        { Inst::clap, 0.001, 0.14, {}, 1, 0.03, 0, 0 },
        { Inst::hat, 0.0005, 0.04, {}, 0, 0, 7000, 0 },
        { Inst::openHat, 0.0005, 0.22, {}, 0, 0, 7000, 0 },
        { Inst::shaker, 0.012, 0.06, {}, 0, 0, 6000, 0 },
        { Inst::tick, 0.0005, 0.014, {}, 0, 0, 0, 0 },
        { Inst::tom, 0.001, 0.45, {}, 1, 0.01, 0, 0 },
    };
    static_assert(std::size(cases) == instCount);
    for (const Case& c : cases) {
        Pool p;
        p.pool.noteOn(120, c.inst, 57, 0.5, 2, 3, 0);
        const Voice& v = p.voice(0);
        SCOPED_TRACE(int(c.inst));
        EXPECT_TRUE(v.active);
        EXPECT_EQ(v.track, 3);
        EXPECT_EQ(v.stage, 0);
        EXPECT_EQ(v.env, 0);
        EXPECT_EQ(v.amp, 0.5);
        EXPECT_DOUBLE_EQ(v.attackInc, attack(c.attack));
        EXPECT_DOUBLE_EQ(v.holdMul, c.hold ? decay(*c.hold) : 1);
        if (c.release) {
            EXPECT_EQ(v.gate, int(2 * 60 / 120.0 * 0.25 * poolRate));
            EXPECT_DOUBLE_EQ(v.releaseMul, decay(*c.release));
        } else {
            EXPECT_EQ(v.gate, Voice::neverReleased);
            EXPECT_DOUBLE_EQ(v.releaseMul, 0.999);
        }
        EXPECT_EQ(v.aux, c.aux);
        EXPECT_DOUBLE_EQ(v.auxMul, c.auxTau > 0 ? decay(c.auxTau) : 1);
        EXPECT_DOUBLE_EQ(v.cut, c.cut > 0 ? onePole(c.cut) : 0.5);
        double noteInc = 220 / poolRate;
        if (c.inst != Inst::kick && c.inst != Inst::snare && c.inst != Inst::tick) {
            EXPECT_DOUBLE_EQ(v.inc, noteInc);
        }
        EXPECT_DOUBLE_EQ(v.inc2, c.inc2 * noteInc);
        EXPECT_NEAR(v.gl, 0.70710678, 1e-8);
    }
}

// A changing mix of every recipe on a fixed seed, rendered `lanes` voices side by side: groups
// that fill the lanes, leave some spare, and end (or are stolen) at different frames, in passes
// of every length.
std::pair<std::vector<float>, std::vector<float>> playScore(int lanes)
{
    Pool p;
    p.pool.setLanes(lanes);
    std::vector<float> left, right;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < instCount; ++i) {
            if ((i + round) % 3 != 0) // a changing mix, so group sizes vary
                p.pool.noteOn(100 + 7 * round, Inst(i), 40 + 3 * i + round, 0.2 + 0.03 * i, 1 + round % 3, i % 8,
                    -0.8 + 0.08 * i);
        }
        for (int frames : { 64, 64, 37, 1, 200, 4410 }) {
            std::vector<float> l(std::size_t(frames), 0), r(std::size_t(frames), 0);
            p.pool.render(l.data(), r.data(), frames, p.gains.data(), 0.9, p.controls);
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
    }
    return { left, right };
}

// Every width must give the very samples of one voice at a time, frame sums in voice order
// included; with four lanes, two steady groups of one recipe render in one loop.
TEST(VoicePool, EveryLaneWidthGivesTheSameSamples)
{
    const auto one = playScore(1);
    float loudest = 0;
    for (float x : one.first)
        loudest = std::max(loudest, std::abs(x));
    EXPECT_GT(loudest, 0.05f);
    for (int lanes : { 2, 4 }) {
        const auto wide = playScore(lanes);
        EXPECT_TRUE(wide.first == one.first) << lanes << " lanes";
        EXPECT_TRUE(wide.second == one.second) << lanes << " lanes";
    }
}

// Whether the lanes read noise, for each recipe in turn.
template<std::size_t... I>
constexpr std::array<bool, sizeof...(I)> noiseReaders(std::index_sequence<I...>)
{
    return { laneSteps::takesNoise<Inst(I)>... };
}

// The lanes read the pass's noise for exactly the recipes that draw it: a drum reading none would
// sound without its noise, any other recipe would read draws never made for it.
TEST(VoicePool, LanesReadNoiseForTheRecipesThatDrawIt)
{
    const auto reads = noiseReaders(std::make_index_sequence<std::size_t(instCount)>());
    for (int i = 0; i < instCount; ++i)
        EXPECT_EQ(reads[std::size_t(i)], recipeOf(Inst(i)).drawsNoise) << "instrument " << i;
}

// The saw bass bends its two saws through tanh(1.8 s) by a factor it steps along with them rather
// than a tanh each frame: held at full level, it must follow the recipe worked with the library's
// tanh and sine, across passes of every length.
TEST(VoicePool, SawBassFollowsTheTanhOfItsSaws)
{
    Pool p;
    p.pool.noteOn(60, Inst::bassSaw, 45, 1, 16, 0, 0);
    const Voice start = p.voice(0);
    std::vector<float> out;
    for (int frames : { 64, 37, 1, 200, 4410, 64, 64, 4096 }) {
        const std::vector<float> part = p.render(frames);
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_EQ(p.voice(0).stage, 1); // still holding at full level
    double ph = 0, ph2 = 0, aux = 1, lp1 = 0, lp2 = 0, loudest = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        ph = std::fmod(ph + start.inc, 1.0);
        ph2 = std::fmod(ph2 + start.inc2, 1.0);
        const double s = std::tanh(1.8 * ((2 * ph - 1) + (2 * ph2 - 1)));
        double k = (1500 * aux + 320) * 2 * std::numbers::pi / poolRate;
        k -= 0.5 * k * k;
        lp1 += (s - lp1) * k;
        lp2 += (lp1 - lp2) * k;
        aux *= start.auxMul;
        const double expected = (0.5 * std::sin(2 * std::numbers::pi * ph) + lp2) * start.gl;
        loudest = std::max(loudest, std::abs(expected));
        if (i >= 1000) { // past the attack, the envelope is 1
            ASSERT_NEAR(out[i], expected, 1e-6) << "frame " << i;
        }
    }
    EXPECT_GT(loudest, 0.3);
}

// A note that takes the voice of a held note of its own recipe starts afresh, whatever width the
// held notes render at: the new note's group is made of the same voices as the old one's.
TEST(VoicePool, AStolenVoiceStartsAfreshAtEveryWidth)
{
    auto play = [](int lanes) {
        Pool p;
        p.pool.setLanes(lanes);
        for (int i = 0; i < VoicePool::size; ++i)
            p.pool.noteOn(90, Inst::pad, 48 + i % 24, 0.2 + 0.01 * i, 64, i % 8, 0);
        std::vector<float> out = p.render(4410);
        p.pool.noteOn(90, Inst::pad, 60, 0.9, 64, 0, 0); // takes the quietest, voice 0
        const std::vector<float> after = p.render(4410);
        out.insert(out.end(), after.begin(), after.end());
        return out;
    };
    const std::vector<float> one = play(1);
    for (int lanes : { 2, 4 })
        EXPECT_TRUE(play(lanes) == one) << lanes << " lanes";
}

// A long pass gives the samples of short passes in turn: it sets its phasors from their phases
// again and its drums take their draws, voice after voice, every short pass, and it ends where a
// voice turns into a lone sine (the kick and tom soon, the bell and electric piano later).
TEST(VoicePool, LongPassesGiveTheSamplesOfShortOnes)
{
    auto play = [](int request) {
        Pool p;
        for (int i = 0; i < instCount; ++i)
            p.pool.noteOn(120, Inst(i), 40 + 3 * i, 0.3, 8, i % 8, -0.8 + 0.08 * i);
        std::vector<float> out;
        for (int done = 0; done < 8192 * VoicePool::shortPass; done += request) {
            const std::vector<float> part = p.render(request);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    const std::vector<float> shortPasses = play(VoicePool::shortPass);
    EXPECT_TRUE(play(4 * VoicePool::maxFrames) == shortPasses);
}

// The score's samples, pinned bit for bit: a faster way of rendering must not change them. The
// drums draw the one noise stream voice after voice, as many draws as frames they sound, so a
// slip in that order (or in any recipe or the envelope) shows here. Pinned again when faded bells,
// electric pianos, kicks and toms became lone sines: every mood's music then moved by at most
// -138 dBFS at its peak, 160 dB under the music's level. Pinned again when the saw bass took its
// tanh from a bend stepped along with its saws: the score moved by at most -156 dBFS at its peak
// (165 dB under it), and of a minute of each mood only angry's and anxious's music moved, by at
// most -150 dBFS at the peak (146 dB under the music's peak, -209 dBFS RMS).
TEST(VoicePool, AFixedScoreKeepsItsSamples)
{
    const auto [left, right] = playScore(1);
    std::uint64_t digest = 14695981039346656037u; // 64-bit FNV-1a over both sides' bytes
    for (const std::vector<float>* side : { &left, &right }) {
        for (float x : *side) {
            unsigned char bytes[sizeof x];
            std::memcpy(bytes, &x, sizeof x);
            for (unsigned char b : bytes)
                digest = (digest ^ b) * 1099511628211u;
        }
    }
    EXPECT_EQ(digest, 1837302050276741870u);
}

TEST(VoicePool, DrumsHaveTheirOwnPitch)
{
    Pool p;
    p.pool.noteOn(120, Inst::kick, 90, 1, 1, 0, 0);
    p.pool.noteOn(120, Inst::snare, 90, 1, 1, 0, 0);
    p.pool.noteOn(120, Inst::tick, 90, 1, 1, 0, 0);
    p.pool.noteOn(120, Inst::tom, 50, 1, 1, 0, 0);
    EXPECT_DOUBLE_EQ(p.voice(0).inc, 170 / poolRate);
    EXPECT_DOUBLE_EQ(p.voice(0).incFloor, 46 / poolRate);
    EXPECT_DOUBLE_EQ(p.voice(0).pitchMul, decay(0.035));
    EXPECT_DOUBLE_EQ(p.voice(1).inc, 190 / poolRate);
    EXPECT_DOUBLE_EQ(p.voice(2).inc, 2300 / poolRate);
    double tomInc = 440 * std::pow(2.0, -19 / 12.0) / poolRate;
    EXPECT_DOUBLE_EQ(p.voice(3).incFloor, 0.7 * tomInc);
    EXPECT_DOUBLE_EQ(p.voice(3).pitchMul, decay(0.12));
}

TEST(VoicePool, PadChordHoldsForItsStepsThenReleases)
{
    Pool p;
    p.pool.noteOn(68, Inst::pad, 60, 0.3, 16, 0, -0.35);
    EXPECT_EQ(p.voice(0).gate, 155647);
    p.render(155646);
    EXPECT_EQ(p.voice(0).stage, 1);
    p.render(1);
    EXPECT_EQ(p.voice(0).stage, 2);
    EXPECT_TRUE(p.voice(0).active);
    p.render(int(1.8 * poolRate * std::log(1 / VoicePool::silence)) + 10);
    EXPECT_FALSE(p.voice(0).active);
}

TEST(VoicePool, ZeroLengthGateReleasesOnTheFirstFrame)
{
    Pool p;
    p.pool.noteOn(120, Inst::brass, 60, 1, 0, 0, 0);
    EXPECT_EQ(p.voice(0).gate, 0);
    p.render(1);
    EXPECT_EQ(p.voice(0).stage, 2);
}

TEST(VoicePool, FullPoolStealsTheQuietestEarliestVoice)
{
    Pool p;
    for (int i = 0; i < VoicePool::size; ++i)
        p.pool.noteOn(120, Inst::pad, 60, 0.5, 16, 0, 0);
    p.render(100); // all attacking at the same level
    EXPECT_EQ(p.pool.activeCount(), VoicePool::size);
    p.pool.noteOn(120, Inst::bell, 72, 0.9, 1, 5, 0);
    EXPECT_EQ(p.voice(0).inst, Inst::bell); // ties go to the earliest

    // Quieter velocity wins over pool order.
    Pool q;
    for (int i = 0; i < VoicePool::size; ++i)
        q.pool.noteOn(120, Inst::pad, 60, i == 17 ? 0.1 : 0.5, 16, 0, 0);
    q.render(100);
    q.pool.noteOn(120, Inst::bell, 72, 0.9, 1, 5, 0);
    EXPECT_EQ(q.voice(17).inst, Inst::bell);
    EXPECT_EQ(q.voice(0).inst, Inst::pad);
}

TEST(VoicePool, KickPitchFallsToItsFloor)
{
    Pool p;
    p.pool.noteOn(120, Inst::kick, 36, 1, 1, 0, 0);
    double previous = p.voice(0).inc;
    for (int block = 0; block < 200 && p.voice(0).active; ++block) {
        p.render(64);
        EXPECT_LE(p.voice(0).inc, previous);
        EXPECT_GE(p.voice(0).inc, 46 / poolRate);
        previous = p.voice(0).inc;
    }
    EXPECT_DOUBLE_EQ(previous, 46 / poolRate);
}

TEST(VoicePool, ClapComesInThreeBursts)
{
    Pool p;
    p.pool.noteOn(120, Inst::clap, 39, 1, 1, 0, 0);
    std::vector<float> out = p.render(int(0.05 * poolRate));
    // Loud in the bursts, quieter in the gaps between them.
    auto peak = [&](double fromMs, double toMs) {
        float most = 0;
        for (int i = int(fromMs * poolRate / 1000); i < int(toMs * poolRate / 1000); ++i)
            most = std::max(most, std::abs(out[std::size_t(i)]));
        return most;
    };
    for (double start : { 0.0, 10.0, 20.0 })
        EXPECT_GT(peak(start + 0.5, start + 3.5), 2 * peak(start + 4.5, start + 9.5)) << start;
    EXPECT_GT(peak(30.5, 33.5), 2 * peak(24.5, 29.5));
}

TEST(VoicePool, TrackWeightDecidesWhetherASilentVoiceLives)
{
    Pool p;
    p.pool.noteOn(120, Inst::pad, 60, 0.3, 16, 2, 0);
    // Gate off (master 0) while the track still weighs 1: the voice keeps running, silently.
    std::vector<float> out = p.render(256, 0);
    EXPECT_TRUE(p.voice(0).active);
    EXPECT_EQ(out[255], 0);
    EXPECT_GT(p.voice(0).env, 0);
    // Its track's weight and gain at 0: freed in the first sub-block.
    p.controls.setValue(SoundControls::firstStyle + 2, 0);
    p.gains[2] = 0;
    p.render(64);
    EXPECT_FALSE(p.voice(0).active);
}

}
}
