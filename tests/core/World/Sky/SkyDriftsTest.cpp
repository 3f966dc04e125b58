/*
 * Checks the arithmetic behind the moving things of the sky: how many clouds show, how strong fog
 * is, when a shooting star starts and how positions snap to a grid. The star countdown keeps its
 * state between steps. It takes its numbers from a scripted random source, so they are queued
 * before they are drawn, and in that order.
 */
#include "core/World/Sky/SkyDrifts.h"

#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

TEST(SkyDrifts, CloudsShownByOvercast)
{
    struct Case {
        double overcast;
        int base, shown;
    };
    const Case cases[] = {
        { 0.1, 3, 3 }, // 0.45 rounds to 0
        { 0.5, 3, 5 }, // 2.25
        { 0.7, 3, 6 }, // 3.15
        { 1, 3, 8 }, // 4.5 rounds to 5
        { 1, 4, 8 }, // capped at the slots
    };
    // Overcast adds up to 4.5 clouds, rounded, so 0.7 adds 3 to the base of 3; the last case would
    // give 4 + 5 = 9, but there are 8 slots.
    for (const Case& c : cases)
        EXPECT_EQ(SkyDrifts::shownClouds(c.base, c.overcast, 8), c.shown) << c.overcast;
}

TEST(SkyDrifts, FogStrength)
{
    struct Case {
        double world, weather;
        bool shadows;
        double strength;
    };
    // The weather's fog counts only with shadows on, and the result stops at 1.
    const Case cases[] = {
        { 0.5, 0.7, true, 0.7 },
        { 0.5, 0.7, false, 0.5 },
        { 0, 0, true, 0 },
        { 1.4, 0, false, 1 },
    };
    for (const Case& c : cases) {
        double s = SkyDrifts::fogStrength(c.world, c.weather, c.shadows);
        EXPECT_DOUBLE_EQ(s, c.strength);
    }
    EXPECT_NEAR(SkyDrifts::fogBankAlpha * SkyDrifts::fogStrength(0.5, 0.7, true), 0.56, 1e-12);
}

TEST(SkyDrifts, ShootingStarCountdown)
{
    const Rect band { 0, 100, 320, 80 };
    ScriptedRandom random;
    random.uniformGives(200); // the first countdown
    SkyDrifts::ShootingStars stars(random);
    struct Step {
        double dt, night, overcast;
        double remaining;
        bool flies;
    };
    const Step steps[] = {
        { 50, 0.9, 0.3, 150, false }, // runs on a clear, dark night
        { 50, 0.8, 0.3, 150, false }, // holds when not dark enough
        { 50, 0.9, 0.4, 150, false }, // holds when overcast
        { 100, 0.95, 0, 50, false },
        { 60, 0.95, 0, 700, true }, // runs out: a star, and the next countdown
    };
    // Drawn when the countdown runs out: 700 is the next countdown, 0.5 and 0.8 place the start
    // across and up the band.
    random.uniformGives(700).uniformGives(0.5).uniformGives(0.8).uniformGives(0.2);
    for (const Step& s : steps) {
        auto flight = stars.step(s.dt, s.night, s.overcast, band, 2);
        EXPECT_EQ(flight.has_value(), s.flies);
        EXPECT_DOUBLE_EQ(stars.remaining(), s.remaining);
        if (flight) {
            EXPECT_EQ(flight->start.x, 160); // 0.5 across, on the 2-pixel grid
            EXPECT_EQ(flight->start.y, 164); // 100 + 64
            EXPECT_DOUBLE_EQ(flight->dx, -64);
        }
    }
    EXPECT_EQ(random.remaining(), 0u);
}

TEST(SkyDrifts, SnapKeepsTheBandsGrid)
{
    Rect band { 1, 2, 100, 50 };
    // The grid starts at the band's corner: 4.9 lies 1.3 steps of 3 from 1, which rounds to one
    // step and gives 4.
    EXPECT_EQ(SkyDrifts::snap({ 4.9, 2.9 }, band, 3).x, 4);
    EXPECT_EQ(SkyDrifts::snap({ 5.5, 2.9 }, band, 3).x, 7); // 1.5 steps round away from zero
    EXPECT_EQ(SkyDrifts::snap({ 4.9, 2.9 }, band, 3).y, 2);
}

}
