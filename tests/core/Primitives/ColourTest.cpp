/*
 * Checks how colours are mixed, scaled and turned to and from hex text. Mixing and scaling work in
 * doubles and bring each channel back to a byte by the same rule: round half away from zero, then
 * clamp to 0 to 255. That rule is also tested on its own against the standard rounding.
 */
#include "core/Primitives/RGBA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace dioravel;

TEST(RGBA, MixAndScaleRoundHalfAwayAndClamp)
{
    struct Case {
        RGBA from;
        RGBA to;
        double t;
        RGBA expected;
    };
    // The factor itself is not clamped, only the results are: with t = 2 red goes to 10 + 190 * 2
    // = 390 and ends at 255, and with t = -1 blue goes to 30 + 30 = 60.
    const Case mixes[] = {
        { { 0, 0, 0, 0 }, { 255, 255, 255, 255 }, 0.5, { 128, 128, 128, 128 } },
        { { 255, 255, 255, 255 }, { 0, 0, 0, 0 }, 0.5, { 128, 128, 128, 128 } },
        { { 10, 20, 30, 40 }, { 200, 100, 0, 255 }, 0, { 10, 20, 30, 40 } },
        { { 10, 20, 30, 40 }, { 200, 100, 0, 255 }, 1, { 200, 100, 0, 255 } },
        { { 10, 20, 30, 40 }, { 200, 100, 0, 255 }, 2, { 255, 180, 0, 255 } },
        { { 10, 20, 30, 40 }, { 200, 100, 0, 255 }, -1, { 0, 0, 60, 0 } },
    };
    for (const Case& c : mixes)
        EXPECT_EQ(c.from.mix(c.to, c.t), c.expected) << c.t;

    EXPECT_EQ((RGBA { 100, 201, 3, 77 }).scaled(0.5), (RGBA { 50, 101, 2, 77 })); // 100.5 -> 101, 1.5 -> 2
    EXPECT_EQ((RGBA { 100, 200, 250, 9 }).scaled(2), (RGBA { 200, 255, 255, 9 }));
    EXPECT_EQ((RGBA { 100, 200, 250, 9 }).scaled(-3.2), (RGBA { 0, 0, 0, 9 }));
    EXPECT_EQ(RGBA::channel(-3.2), 0);
    EXPECT_EQ(RGBA::channel(300), 255);
    EXPECT_EQ(RGBA::channel(127.5), 128);
    EXPECT_EQ(RGBA::channel(std::nan("")), 0);
}

TEST(RGBA, ChannelRuleEqualsClampedRound)
{
    auto reference = [](double v) { return std::uint8_t(std::clamp(std::round(v), 0.0, 255.0)); };
    // Goes from -10 to 270 in halves, past both ends of the byte range, so each tie is tried
    // together with the nearest double on either side.
    for (int half = -20; half <= 540; ++half) {
        double v = half / 2.0;
        EXPECT_EQ(RGBA::channel(v), reference(v)) << v;
        EXPECT_EQ(RGBA::channel(std::nextafter(v, -1e9)), reference(std::nextafter(v, -1e9))) << v;
        EXPECT_EQ(RGBA::channel(std::nextafter(v, 1e9)), reference(std::nextafter(v, 1e9))) << v;
    }
    // Taking the floor of v + 0.5 would give 1 here, because the sum rounds up to 1.0.
    EXPECT_EQ(RGBA::channel(0.49999999999999994), 0);
    // Such values must be clamped before the conversion, since casting a double outside the
    // target's range to an integer is undefined.
    EXPECT_EQ(RGBA::channel(1e300), 255);
    EXPECT_EQ(RGBA::channel(-1e300), 0);
    EXPECT_EQ(RGBA::channel(std::numeric_limits<double>::infinity()), 255);
}

TEST(RGBA, HexTextForm)
{
    EXPECT_EQ((RGBA { 255, 0, 16, 255 }).hex(), "#FF0010");
    // Alpha is written only when it is below 255.
    EXPECT_EQ((RGBA { 255, 0, 16, 128 }).hex(), "#FF001080");
    EXPECT_EQ((RGBA { 0, 0, 0, 0 }).hex(), "#00000000");

    struct Case {
        const char* text;
        std::optional<RGBA> expected;
    };
    // Spaces, tabs and the wide space U+3000 around the text are dropped, but a line break is not.
    // One '#' may lead, and six or eight digits must follow. The '+' case has the right length, so
    // a number parser that accepts a sign would let it through.
    const Case reads[] = {
        { " #a0b1c2 ", RGBA { 160, 177, 194, 255 } },
        { "\t#a0b1c2\u3000", RGBA { 160, 177, 194, 255 } },
        { "a0b1c2ff", RGBA { 160, 177, 194, 255 } },
        { "A0B1C280", RGBA { 160, 177, 194, 128 } },
        { "#abc", std::nullopt },
        { "##a0b1c2", std::nullopt },
        { "a0b1c2f", std::nullopt },
        { "g0b1c2", std::nullopt },
        { "#a0b1c2\n", std::nullopt },
        { "", std::nullopt },
        { "#+0b1c2", std::nullopt },
    };
    for (const Case& c : reads)
        EXPECT_EQ(RGBA::fromHex(c.text), c.expected) << c.text;
}
