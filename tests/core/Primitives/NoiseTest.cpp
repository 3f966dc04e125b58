/*
 * Pins down the exact output of the lattice noise and of the seeded generator, so that a change in
 * their arithmetic shows up at once. Value noise and cell noise are both checked against the
 * lattice hash, which is itself checked against fixed numbers. The generator tests fix raw outputs
 * first, then the numbers, flips and orders drawn from them, and how far a draw moves the state
 * when its range leaves no choice.
 */
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace dioravel;

TEST(Noise, LatticeHashValues)
{
    struct Case {
        std::int64_t x, y, seed;
        int sixteenBits;
    };
    const Case cases[] = { { 0, 0, 0, 0 }, { 1, 2, 3, 24767 }, { -1, 0, 0, 23845 } };
    // The hash is a 16-bit number over 65536, which a double holds exactly, so equality can be
    // asked for.
    for (const Case& c : cases)
        EXPECT_EQ(Noise::hash(c.x, c.y, c.seed), c.sixteenBits / 65536.0) << c.x << "," << c.y << "," << c.seed;
    EXPECT_EQ(Noise::hash(1, 2, 3), 0.3779144287109375);
    // Wrapping, not overflow, at the extremes.
    double extreme = Noise::hash(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), -1);
    EXPECT_GE(extreme, 0);
    EXPECT_LT(extreme, 1);
}

TEST(Noise, ValueNoiseInterpolatesTheLattice)
{
    EXPECT_EQ(Noise::value(3.0, 5.0, 11), Noise::hash(3, 5, 11));
    // At x = -0.5 the corners are -1 and 0 with weight 0.5.
    double expected = Noise::hash(-1, 2, 4) + 0.5 * (Noise::hash(0, 2, 4) - Noise::hash(-1, 2, 4));
    // The left corner comes from the floor of -0.5; cutting toward zero would take 0 instead of
    // -1.
    EXPECT_EQ(Noise::value(-0.5, 2.0, 4), expected);
    for (double x = -3; x < 3; x += 0.37) {
        double v = Noise::value(x, x * 0.7, 9);
        EXPECT_GE(v, 0);
        // Interpolation does not go beyond its corners, and the largest hash is 65535 / 65536.
        EXPECT_LE(v, 65535 / 65536.0);
    }
}

TEST(Noise, CellNoiseFindsNearestOfNine)
{
    for (double y = -2.25; y < 3; y += 0.5) {
        for (double x = -2.25; x < 3; x += 0.5) {
            Noise::Cell c = Noise::cell(x, y, 1.0, 7);
            EXPECT_LE(c.nearest, c.second);
            // Brute force over the same nine cells.
            double best = 1e9;
            for (std::int64_t j = std::int64_t(std::floor(y)) - 1; j <= std::int64_t(std::floor(y)) + 1; ++j) {
                for (std::int64_t i = std::int64_t(std::floor(x)) - 1; i <= std::int64_t(std::floor(x)) + 1; ++i) {
                    // Each cell holds one point, kept 0.15 inside its edges: a hash of 0 puts it
                    // at 0.15 and a hash near 1 at almost 0.85. The vertical place uses the seed
                    // plus one, so the two coordinates come from different hashes.
                    double fx = (i + 0.15) + Noise::hash(i, j, 7) * 0.7;
                    double fy = (j + 0.15) + Noise::hash(i, j, 8) * 0.7;
                    if (std::hypot(x - fx, y - fy) < best) {
                        best = std::hypot(x - fx, y - fy);
                        EXPECT_GE(fx - double(i), 0.15);
                        EXPECT_LE(fx - double(i), 0.85);
                    }
                }
            }
            EXPECT_NEAR(c.nearest, best, 1e-12);
            EXPECT_NEAR(std::hypot(c.offsetX, c.offsetY), c.nearest, 1e-12);
        }
    }
    Noise::Cell c = Noise::cell(0.5, 0.5, 1, 0);
    // The offset is sample minus point, so 0.5 - offsetX is the point's x, between i + 0.15 and i
    // + 0.85. Taking off another 0.5 leaves it at most 0.35 from i, and rounding gives the cell
    // back.
    std::int64_t i = std::int64_t(std::round(0.5 - c.offsetX - 0.5));
    std::int64_t j = std::int64_t(std::round(0.5 - c.offsetY - 0.5));
    EXPECT_EQ(c.cellID, i * 7919 + j * 104729);
}

TEST(SeededRNG, SplitMixOutputs)
{
    SeededRNG zero(0);
    EXPECT_EQ(zero.next(), 0x6E789E6AA1B965F4u); // SplitMix64's output for a state of 2 x golden
    EXPECT_EQ(zero.next(), 0x06C45D188009454Fu);
    EXPECT_EQ(zero.next(), 0xF88BB8A8724C81ECu);
    EXPECT_EQ(SeededRNG::fromState(7).next(), 0x63CBE1E459320DD7u);
    // The constructor adds golden to the seed, wrapping past 64 bits, while fromState above starts
    // from the given state itself.
    EXPECT_EQ(SeededRNG(~0ull).state, ~0ull + SeededRNG::golden);
}

TEST(SeededRNG, DrawsFollowTheStandardAlgorithms)
{
    // Each kind of draw starts from a fresh generator, so a change in how many outputs one kind
    // uses does not disturb the others.
    SeededRNG ints(42);
    std::array<std::int64_t, 6> drawn {};
    for (auto& value : drawn)
        value = ints.intUpTo(0, 10);
    EXPECT_EQ(drawn, (std::array<std::int64_t, 6> { 1, 2, 3, 0, 8, 2 }));

    SeededRNG reals(42);
    EXPECT_EQ(reals.realUpTo(0, 1), 0.49648461193240256);
    EXPECT_EQ(reals.realUpTo(0, 1), 0.575114762524189);
    EXPECT_EQ(reals.realUpTo(0, 1), 0.9025874404097629);

    SeededRNG coins(42);
    std::array<bool, 8> flips {};
    for (auto& flip : flips)
        flip = coins.boolean();
    EXPECT_EQ(flips, (std::array<bool, 8> { false, false, false, true, true, false, false, true }));

    SeededRNG shuffler(7);
    std::array<int, 8> items { 0, 1, 2, 3, 4, 5, 6, 7 };
    shuffler.shuffle(items);
    EXPECT_EQ(items, (std::array<int, 8> { 0, 7, 5, 2, 4, 6, 3, 1 }));
}

TEST(SeededRNG, DegenerateRangesStillConsumeOneOutput)
{
    SeededRNG a(5);
    SeededRNG b(5);
    // A range with a single value still uses up one output, so later draws do not shift when a
    // range shrinks to nothing.
    EXPECT_EQ(a.intThrough(5, 5), 5);
    b.next();
    EXPECT_EQ(a.state, b.state);

    SeededRNG full(5);
    SeededRNG raw(5);
    // The full range has 2^64 values, a count that does not fit in 64 bits, so the raw output is
    // taken whole and read as signed.
    EXPECT_EQ(full.intThrough(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()), std::int64_t(raw.next()));

    SeededRNG closed(3);
    for (int i = 0; i < 1000; ++i) {
        // The closed range may reach its upper end and the half-open one may not.
        double v = closed.realThrough(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
        EXPECT_LT(closed.realUpTo(0, 1), 1.0);
    }
}
