/*
 * Checks how dark the ambience is over a day, from sunrise and sunset, and how rows of key
 * characters become a texture.
 */
#include "core/World/AmbienceDial.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

TEST(AmbienceDialTest, NightAcrossTheDay)
{
    const SunTimes sun { 6.5, 18.5 };
    // Dawn runs from 5.75 to 7, so 6.375 is half; dusk runs from 18 to 20, so 19 is half.
    struct Case {
        double hour;
        double night;
    } cases[] = { { 3, 1 }, { 5.75, 1 }, { 6.375, 0.5 }, { 7, 0 }, { 12, 0 }, { 18, 0 }, { 19, 0.5 }, { 20, 1 }, { 23.5, 1 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AmbienceDial::night(c.hour, sun, true), c.night) << c.hour;
    EXPECT_EQ(AmbienceDial::night(23, sun, false), 0);
}

TEST(AmbienceDialTest, TextureFromRows)
{
    const std::string_view rows[] { "ab", "c" };
    const AmbienceDial::PixelKey keys[] { { 'a', { 255, 0, 0, 255 } }, { 'b', { 0, 255, 0, 255 } }, { 'c', { 0, 0, 255, 255 } } };
    TexturePtr texture = AmbienceDial::texture(rows, keys);
    ASSERT_EQ(texture->size(), (Size { 2, 2 }));
    EXPECT_EQ(texture->row(0)[0], 255);
    EXPECT_EQ(texture->row(0)[5], 255);
    EXPECT_EQ(texture->row(1)[2], 255);
    // The second row is one character short: its missing pixel stays transparent.
    EXPECT_EQ(texture->row(1)[4 + 3], 0);
}

}
