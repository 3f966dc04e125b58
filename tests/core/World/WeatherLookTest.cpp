/*
 * Checks the weather numbers that come from a chat mood, its intensity and whether the world is
 * snowy. Looks are built first and then blended by lerp, so the last test takes two that differ in
 * mood, intensity and snow. Most computed values are compared with room for rounding in the last
 * bits.
 */
#include "core/World/WeatherLook.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(WeatherLook, NeutralInASnowyWorldIsTheLookBeforeAnyMood)
{
    // Intensity must not leak into a neutral look: three different values give the default one.
    for (double intensity : { 0.35, 0.6, 1.0 })
        EXPECT_EQ(WeatherLook::of(ChatMood::neutral, intensity, true), WeatherLook {});
    EXPECT_EQ(WeatherLook::of(ChatMood::neutral, 0.6, false).baseSnow, 0);
}

TEST(WeatherLook, WorkedValues)
{
    WeatherLook happy = WeatherLook::of(ChatMood::happy, 1, true);
    EXPECT_DOUBLE_EQ(happy.mul[0], 1);
    EXPECT_DOUBLE_EQ(happy.mul[1], 233.0 / 255);
    EXPECT_DOUBLE_EQ(happy.mul[2], 176.0 / 255);
    EXPECT_DOUBLE_EQ(happy.shafts, 1);

    WeatherLook love = WeatherLook::of(ChatMood::love, 1, true);
    EXPECT_DOUBLE_EQ(love.hearts, 1);
    EXPECT_DOUBLE_EQ(love.sunset, 1);

    WeatherLook anxious = WeatherLook::of(ChatMood::anxious, 1, true);
    EXPECT_DOUBLE_EQ(anxious.wind, 130);
    EXPECT_DOUBLE_EQ(anxious.fog, 1);
    // Without snow and at half intensity the wind drops from 130 to 40, while fog only falls from
    // 1 to 0.8.
    WeatherLook anxiousBare = WeatherLook::of(ChatMood::anxious, 0.5, false);
    EXPECT_DOUBLE_EQ(anxiousBare.wind, 40);
    EXPECT_DOUBLE_EQ(anxiousBare.snow, 0);
    EXPECT_DOUBLE_EQ(anxiousBare.fog, 0.8);
    EXPECT_DOUBLE_EQ(anxiousBare.veilAlpha, 0.275);

    WeatherLook angry = WeatherLook::of(ChatMood::angry, 1, true);
    EXPECT_DOUBLE_EQ(angry.lightning, 1.5);
    EXPECT_DOUBLE_EQ(angry.rain, 1);
    // Intensity 0 does not switch an angry sky off: lightning is still 0.6, against 1.5 at
    // intensity 1, though the added colour is gone.
    WeatherLook calmAngry = WeatherLook::of(ChatMood::angry, 0, true);
    EXPECT_EQ(calmAngry.add, (WeatherLook::Colour { 0, 0, 0 }));
    EXPECT_DOUBLE_EQ(calmAngry.lightning, 0.6);

    WeatherLook sad = WeatherLook::of(ChatMood::sad, 0.35, true);
    EXPECT_DOUBLE_EQ(sad.rain, 0.6075);
    EXPECT_DOUBLE_EQ(sad.veilAlpha, 0.115);
}

TEST(WeatherLook, EachEffectBelongsToItsMoods)
{
    for (ChatMood mood : ChatMoods::all) {
        WeatherLook look = WeatherLook::of(mood, 0.8, true);
        // The comparison works both ways: the effect must show in its mood and must not be above
        // zero in another.
        EXPECT_EQ(look.lightning > 0, mood == ChatMood::angry);
        EXPECT_EQ(look.hearts > 0, mood == ChatMood::love);
        EXPECT_EQ(look.sunset > 0, mood == ChatMood::love);
        EXPECT_EQ(look.aurora > 0, mood == ChatMood::excited);
        EXPECT_EQ(look.fog > 0, mood == ChatMood::anxious);
        EXPECT_EQ(look.rain > 0, mood == ChatMood::sad || mood == ChatMood::angry);
    }
}

TEST(WeatherLook, LerpBlendsEveryNumber)
{
    WeatherLook a = WeatherLook::of(ChatMood::love, 0.7, true);
    WeatherLook b = WeatherLook::of(ChatMood::angry, 0.9, false);
    EXPECT_EQ(WeatherLook::lerp(a, b, 0), a);
    WeatherLook end = WeatherLook::lerp(a, b, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(end.mul[c], b.mul[c]);
    EXPECT_DOUBLE_EQ(end.lightning, b.lightning);
    EXPECT_DOUBLE_EQ(end.hearts, b.hearts);
    WeatherLook half = WeatherLook::lerp(a, b, 0.5);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(half.veil[c], (a.veil[c] + b.veil[c]) / 2);
    EXPECT_DOUBLE_EQ(half.rainSpeed, (a.rainSpeed + b.rainSpeed) / 2);
    EXPECT_DOUBLE_EQ(half.redFlash, 0.3);
    // The blend factor is not clamped. At 2 the result goes past b by the whole distance from a: b
    // + (b - a) = 2b - a.
    EXPECT_DOUBLE_EQ(WeatherLook::lerp(a, b, 2).wind, 2 * b.wind - a.wind);
}

}
}
