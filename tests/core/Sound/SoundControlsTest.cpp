#include "core/Sound/SoundControls.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace dioravel {
namespace {

TEST(SoundControls, StartsAtZero)
{
    SoundControls controls;
    for (int slot = 0; slot < SoundControls::slotCount; ++slot)
        EXPECT_EQ(controls.value(slot), 0);
    EXPECT_EQ(controls.written(), 0);
}

TEST(SoundControls, ThunderRingKeepsTheLastEight)
{
    SoundControls controls;
    for (int i = 0; i < 12; ++i)
        controls.queueThunder({ double(i), 0.5, 0, 4 });
    EXPECT_EQ(controls.written(), 12);

    // A reader that took 3 is more than a ring behind: it resumes at event 4, which now lies in
    // ring slots 4, 5, 6, 7, 0, 1, 2, 3.
    std::int64_t read = thunderResume(3, controls.written());
    EXPECT_EQ(read, 4);
    std::vector<double> delays;
    for (; read < controls.written(); ++read)
        delays.push_back(controls.thunder(read).delay);
    EXPECT_EQ(delays, (std::vector<double> { 4, 5, 6, 7, 8, 9, 10, 11 }));

    struct Case {
        std::int64_t read, written, resume;
    };
    for (Case c : { Case { 0, 8, 0 }, Case { 0, 9, 1 }, Case { 5, 12, 5 }, Case { 12, 12, 12 } })
        EXPECT_EQ(thunderResume(c.read, c.written), c.resume) << c.read << " of " << c.written;
}

TEST(SoundRNG, IsXorshift32WithTwentyFourBitDraws)
{
    SoundRNG rng { 1 };
    for (std::uint32_t state : { 270369u, 67634689u, 2647435461u, 307599695u, 2398689233u }) {
        double draw = rng.next();
        EXPECT_EQ(rng.s, state);
        EXPECT_EQ(draw, double(state >> 8) / 16777216.0);
    }
    SoundRNG a { 0x9E3779B9 }, b { 0x9E3779B9 };
    for (int i = 0; i < 1000; ++i) {
        double x = a.next();
        ASSERT_EQ(x, b.next());
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 1);
    }
}

// Noise is twice a draw less one to the last bit, at the ends of the range and its middle (+0).
TEST(SoundRNG, NoiseIsTwiceADrawLessOne)
{
    for (std::uint32_t state : { 0u, 0xFFu, 0x100u, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x12345678u }) {
        const double noise = SoundRNG::noiseOf(state), expected = 2 * SoundRNG::drawOf(state) - 1;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(noise), std::bit_cast<std::uint64_t>(expected)) << state;
    }
}

// A skip lands where as many draws would, across every length the jump tables split up: none,
// each single level, their sums and more than the longest level.
TEST(SoundRNG, SkipLandsWhereTheDrawsWould)
{
    for (int draws : { 0, 1, 2, 3, 7, 63, 64, 65, 127, 128, 200, 4410 }) {
        for (std::uint32_t seed : { 1u, 0x9E3779B9u, 0xFFFFFFFFu }) {
            SoundRNG drawn { seed }, skipped { seed };
            for (int i = 0; i < draws; ++i)
                drawn.next();
            skipped.skip(draws);
            EXPECT_EQ(skipped.s, drawn.s) << draws << " draws from " << seed;
        }
    }
}

// Noise drawn in bulk, in chains side by side, is the very noise drawn one at a time, and the
// generator ends where as many draws leave it: shorter than the chains, exactly as many, a
// remainder past whole rounds of them, a block's worth and part of one.
TEST(SoundRNG, NoisesAreTheDrawsInTurn)
{
    for (int count : { 0, 1, 7, 8, 9, 16, 31, 32, 33, 63, 64, 65, 95, 96, 200 }) {
        for (std::uint32_t seed : { 1u, 0x9E3779B9u, 0xFFFFFFFFu }) {
            SoundRNG one { seed }, bulk { seed };
            std::vector<double> drawn(std::size_t(count), 0.0);
            bulk.noises(drawn.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(drawn[std::size_t(i)], one.noise()) << i << " of " << count << " from " << seed;
            EXPECT_EQ(bulk.s, one.s) << count << " from " << seed;
        }
    }
}

// A sweep ahead holds the chain's very states and noise in order, and leaves the generator where
// as many draws would.
TEST(SoundRNG, SweepAheadIsTheChainInTurn)
{
    for (std::uint32_t seed : { 1u, 0x9E3779B9u, 0xFFFFFFFFu }) {
        SoundRNG one { seed }, bulk { seed };
        std::vector<std::uint32_t> states(SoundRNG::sweep);
        std::vector<double> noises(SoundRNG::sweep);
        for (int round = 0; round < 2; ++round) {
            bulk.sweepAhead(states.data(), noises.data());
            for (std::size_t i = 0; i < states.size(); ++i) {
                const double noise = one.noise();
                ASSERT_EQ(states[i], one.s) << i << " from " << seed;
                ASSERT_EQ(noises[i], noise) << i << " from " << seed;
            }
            EXPECT_EQ(bulk.s, one.s) << seed;
        }
    }
}

TEST(PanLaw, IsEqualPower)
{
    struct Case {
        double pan, left, right;
    };
    const Case cases[] = {
        { 0, 0.70710678, 0.70710678 },
        { -1, 1, 0 },
        { -3, 1, 0 },
        { 1, 0, 1 },
        { 2.5, 0, 1 },
        { 0.5, 0.38268343, 0.92387953 },
    };
    for (Case c : cases) {
        PanGains gains = panGains(c.pan);
        EXPECT_NEAR(gains.left, c.left, 1e-8) << c.pan;
        EXPECT_NEAR(gains.right, c.right, 1e-8) << c.pan;
    }
    // The hard pans are exact: one side whole, the other silent.
    EXPECT_EQ(panGains(-1).left, 1.0);
    EXPECT_EQ(panGains(-1).right, 0.0);
    EXPECT_EQ(panGains(1).left, 0.0);
    EXPECT_EQ(panGains(1).right, 1.0);
}

}
}
