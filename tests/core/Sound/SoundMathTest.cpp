/*
 * Holds the sound code's own sine, cosine, exponential, logarithm, power and tanh-shaped
 * saturation to the standard library's results. Dense sweeps cover the working ranges, and small
 * tables or extra samples then add zeros, infinities and overflow. Sine and cosine are held to an
 * absolute bound, the rest to a relative one through closeTo. Saturation works in place on a
 * buffer, so it is also compared with itself across different run lengths.
 */
#include "core/Sound/SoundMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace dioravel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Within `relative` of the library's value (or both equal: infinities, zeros).
::testing::AssertionResult closeTo(double own, double library, double relative)
{
    // The equality test comes first because inf - inf is NaN, which fails the comparison with the
    // bound. A library value of 0 leaves a bound of 0, so only a zero passes. A NaN on either side
    // fails both tests, so callers check for NaN separately.
    if (own == library || std::abs(own - library) <= relative * std::abs(library))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << own << " against the library's " << library << " (off by "
                                         << std::abs(own - library) / std::abs(library) << ")";
}

TEST(SoundMath, SineOfTurnsMatchesTheLibraryEverywhere)
{
    for (double turns = -40; turns <= 40; turns += 0.000731) {
        // The bound is absolute because the sine crosses zero, where a relative one would shrink
        // to nothing.
        ASSERT_NEAR(sinTurns(turns), std::sin(2 * std::numbers::pi * turns), 1e-10) << turns;
        ASSERT_NEAR(cosTurns(turns), std::cos(2 * std::numbers::pi * turns), 1e-10) << turns;
    }
    // Whole and half turns must give exactly 0. The library can't serve as reference here: its
    // argument is a rounded multiple of pi, so std::sin leaves a tiny remainder at 0.5 turns.
    for (double exact : { 0.0, 0.5, -0.5, 1.0, 7.0 })
        EXPECT_EQ(sinTurns(exact), 0) << exact;
}

TEST(SoundMath, ExpAndLogMatchTheLibraryOverTheirRange)
{
    // The sweep stays inside the range where e^y is a normal double; the edge table below covers
    // both ends.
    for (double y = -707; y <= 709; y += 0.0137)
        ASSERT_TRUE(closeTo(expOf(y), std::exp(y), 3e-16)) << y;
    for (double y = -1e-3; y <= 1e-3; y += 1.3e-7) // note decays and filter poles live here
        ASSERT_TRUE(closeTo(expOf(y), std::exp(y), 3e-16)) << y;
    // Multiplying gives each power of ten the same number of points, which a fixed step could not
    // do over 600 decades.
    for (double x = 1e-300; x < 1e300; x *= 1.0137)
        ASSERT_TRUE(closeTo(logOf(x), std::log(x), 5e-16)) << x;
    for (double x = 0.5; x <= 2; x += 0.000731) // close to 1, where the logarithm is small
        ASSERT_TRUE(closeTo(logOf(x), std::log(x), 5e-16)) << x;

    struct Edge {
        double in, exp, log;
    };
    const double smallest = std::numeric_limits<double>::denorm_min();
    const std::vector<Edge> edges {
        { 0, 1, -inf },
        { -0.0, 1, -inf },
        { 1, std::exp(1.0), 0 },
        { 1e-300, 1, std::log(1e-300) },
        { smallest, 1, std::log(smallest) }, // a subnormal's logarithm
        { 709.78, std::exp(709.78), std::log(709.78) }, // next to the largest double
        { 710, inf, std::log(710.0) },
        { -708, std::exp(-708.0), nan },
        { -709, 0, nan }, // below e^-708: 0, as the flushed denormals would be
        { -1e300, 0, nan },
        { inf, inf, inf },
        { -inf, 0, nan },
        { nan, nan, nan },
    };
    for (const Edge& e : edges) {
        if (std::isnan(e.exp))
            EXPECT_TRUE(std::isnan(expOf(e.in))) << e.in;
        else
            EXPECT_TRUE(closeTo(expOf(e.in), e.exp, 3e-16)) << e.in;
        if (std::isnan(e.log))
            EXPECT_TRUE(std::isnan(logOf(e.in))) << e.in;
        else
            EXPECT_TRUE(closeTo(logOf(e.in), e.log, 5e-16)) << e.in;
    }
}

TEST(SoundMath, PowerMatchesTheLibraryForTheBasesTheSoundUses)
{
    // Note pitches, the rain and wind curves, a chirp's per-sample glide.
    for (int note = 0; note < 128; ++note)
        ASSERT_TRUE(closeTo(powOf(2.0, (note - 69) / 12.0), std::pow(2.0, (note - 69) / 12.0), 2e-15)) << note;
    for (double x = 0.001; x <= 1; x += 0.000317) {
        ASSERT_TRUE(closeTo(powOf(x, 0.7), std::pow(x, 0.7), 2e-15)) << x;
        ASSERT_TRUE(closeTo(powOf(x, 0.8), std::pow(x, 0.8), 2e-15)) << x;
        // The exponent is 1/1764 and the base runs from about 0.55 to 1.6, so the results lie very
        // close to 1.
        ASSERT_TRUE(closeTo(powOf(0.55 + 1.05 * x, 1 / (44100 * 0.04)), std::pow(0.55 + 1.05 * x, 1 / (44100 * 0.04)),
            1e-15))
            << x;
    }
    struct Edge {
        double x, y, expected;
    };
    // 2^1030 overflows because doubles end just below 2^1024.
    const std::vector<Edge> edges {
        { 0, 0.7, 0 },
        { 0, 0, 1 },
        { 0, -1, inf },
        { 2, 0, 1 },
        { 1, 1e300, 1 },
        { 1e-300, 0.8, std::pow(1e-300, 0.8) },
        { 1e300, 0.5, 1e150 },
        { inf, 0.7, inf },
        { 2, 1030, inf },
    };
    // The bound is looser than in the sweeps because large exponents magnify rounding: 1e-300^0.8
    // is e^-552.6, and an error of 1.1e-16 relative in that exponent shifts the result by about
    // 6e-14.
    for (const Edge& e : edges)
        EXPECT_TRUE(closeTo(powOf(e.x, e.y), e.expected, 1e-13)) << e.x << " ^ " << e.y;
    EXPECT_TRUE(std::isnan(powOf(-2, 0.5)));
    EXPECT_TRUE(std::isnan(powOf(nan, 0.5)));
}

TEST(SoundMath, SaturateMatchesTheLibraryAndEverySampleComesOutAsAlone)
{
    std::vector<float> samples;
    for (double x = -12; x <= 12; x += 0.0000317)
        samples.push_back(float(x));
    for (double x = 1e-30; x < 1; x *= 1.01) { // quiet samples keep their relative precision
        samples.push_back(float(x));
        samples.push_back(-float(x));
    }
    for (float x : { 0.0f, -0.0f, 9.0f, 20.0f, 1e30f, std::numeric_limits<float>::infinity() }) {
        samples.push_back(x);
        samples.push_back(-x);
    }
    std::vector<float> bent = samples;
    saturate(bent.data(), int(bent.size()));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The reference takes the stored float, not the double it was rounded from, so that
        // rounding does not count as error. The bound is about two float epsilons.
        ASSERT_TRUE(closeTo(bent[i], std::tanh(double(samples[i])), 2.5e-7)) << samples[i];
        // Equality can't tell -0 from 0, so the sign is checked by its bit.
        ASSERT_EQ(std::signbit(bent[i]), std::signbit(samples[i])) << samples[i];
    }
    // Runs that leave every remainder after the groups of eight (or four): each sample as it comes alone.
    for (int count : { 1, 2, 3, 4, 5, 6, 7, 9, 12, 15 }) {
        std::vector<float> run(samples.begin() + 1000, samples.begin() + 1000 + count);
        saturate(run.data(), count);
        for (int i = 0; i < count; ++i) {
            float alone = samples[std::size_t(1000 + i)];
            saturate(&alone, 1);
            EXPECT_EQ(run[std::size_t(i)], alone) << count << " samples, #" << i;
            EXPECT_EQ(run[std::size_t(i)], bent[std::size_t(1000 + i)]) << count << " samples, #" << i;
        }
    }
    // A NaN reaching the output comes out bounded rather than poisoning what follows.
    float lost = std::numeric_limits<float>::quiet_NaN();
    saturate(&lost, 1);
    // Either sign is accepted, as long as the magnitude is exactly 1.
    EXPECT_EQ(std::abs(lost), 1);
}

}
}
