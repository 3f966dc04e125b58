/*
 * Checks the formulas that turn an hour, the sun times and the weather into what the sky shows:
 * where sun and moon stand, how bright the bodies, stars and shadows are, and what colour tints
 * the view. They are called straight with numbers, without a scene or a clock. Hours become arc
 * positions first, and those become points in a band or the decision to show a body. A mood
 * becomes weather conditions, which ease toward a target and feed the dimming and the tint.
 */
#include "core/World/Sky/SkyLook.h"

#include <gtest/gtest.h>

#include <optional>

namespace dioravel {
namespace {

constexpr SunTimes equinox { 6.5, 18.5 };
constexpr Rect band { 10, 100, 320, 180 };

TEST(SkyLook, BodiesRunTheirArcs)
{
    struct Case {
        const char* body;
        double hour;
        double t;
        bool shown;
    };
    const Case cases[] = {
        { "sun", 12.5, 0.5, true },
        { "sun", 5, -0.125, false },
        { "sun", 18.9, 1.0333, true }, // a little past sunset it still sets
        { "moon", 23, 0.375, true },
        { "moon", 3, 8.5 / 12, true },
        { "moon", 12, 17.5 / 12, false },
    };
    for (const Case& c : cases) {
        bool sun = std::string_view(c.body) == "sun";
        // Both arcs run from 0 to 1 over 12 hours here. The moon's starts at sunset and wraps past
        // midnight: at 3 it is (3 - 18.5 + 24) / 12 = 8.5 / 12. The sun's goes below 0 before
        // sunrise: (5 - 6.5) / 12 = -0.125.
        double t = sun ? SkyLook::sunArc(c.hour, equinox) : SkyLook::moonArc(c.hour, equinox);
        EXPECT_NEAR(t, c.t, 1e-4) << c.body << " " << c.hour;
        EXPECT_EQ(SkyLook::onArc(t), c.shown) << c.body << " " << c.hour;
    }
    // At its height the sun stands mid-band, 0.84 of the band up, on whole art pixels.
    EXPECT_EQ(SkyLook::arcPoint(0.5, band, 1), (Point { 10 + 160, 100 + 151 }));
    // With art pixels of 3 the offsets 160 and 151.2 snap to 53 and 50 whole steps, so 159 and
    // 150.
    EXPECT_EQ(SkyLook::arcPoint(0.5, band, 3), (Point { 10 + 159, 100 + 150 }));
    // Before sunrise a body waits low at the band's edge.
    EXPECT_EQ(SkyLook::arcPoint(-0.05, band, 1).y, 100 + 22);
}

// Sunlight is full from half the sun's noon height on, fades toward sunset and is gone all night.
TEST(SkyLook, SunlightFollowsTheSunsHeight)
{
    const std::pair<double, double> hours[] = { { 12, 1 }, { 9, 1 }, { 18.5, 0 }, { 23, 0 }, { 3, 0 }, { 6.5, 0 } };
    for (auto [hour, light] : hours)
        EXPECT_DOUBLE_EQ(SkyLook::sunlight(hour, equinox), light) << hour;
    // No exact value is asked here, just that the light falls as sunset at 18.5 nears and stays
    // between 0 and 1.
    const double late = SkyLook::sunlight(17.5, equinox);
    const double later = SkyLook::sunlight(18, equinox);
    EXPECT_GT(late, later);
    EXPECT_GT(later, 0);
    EXPECT_LT(late, 1);
}

TEST(SkyLook, WeatherDimsTheBodiesAndStars)
{
    struct Case {
        const char* weather;
        double overcast, night;
        double sun, moon, stars;
    };
    // Overcast weighs differently on each: 0.35 costs the sun 1.4 x 0.35 = 0.49, the moon 1.2 x
    // 0.35 = 0.42 and the stars 1.3 x 0.35 = 0.455. Full overcast would go below zero, so it gives
    // 0.
    const Case cases[] = {
        { "clear night", 0, 1, 1, 1, 1 },
        { "calm night", 0.35, 1, 0.51, 0.58, 0.545 },
        { "angry night", 1, 1, 0, 0, 0 },
        { "clear dusk", 0, 0.5, 1, 0.7, 0 },
        { "clear day", 0, 0, 1, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SkyLook::sunAlpha(c.overcast), c.sun, 1e-9) << c.weather;
        EXPECT_NEAR(SkyLook::moonAlpha(c.night, c.overcast), c.moon, 1e-9) << c.weather;
        EXPECT_NEAR(SkyLook::starAlpha(c.night, c.overcast), c.stars, 1e-9) << c.weather;
    }
}

TEST(SkyLook, MoodsGiveTheirWeatherAndTheSkyEasesTowardIt)
{
    EXPECT_EQ(SkyConditions::of(ChatMood::happy), SkyConditions {});
    EXPECT_EQ(SkyConditions::of(ChatMood::neutral), SkyConditions {});
    EXPECT_EQ(SkyConditions::of(ChatMood::calm), (SkyConditions { 0.35, 0, 0.55, 0 }));
    EXPECT_EQ(SkyConditions::of(ChatMood::anxious), (SkyConditions { 0.75, 0.1, 0.6, 0.7 }));
    EXPECT_EQ(SkyConditions::of(ChatMood::angry), (SkyConditions { 1, 0.9, 0, 0 }));

    SkyConditions angry = SkyConditions::of(ChatMood::angry);
    // A step covers its share of three seconds: 0.3 / 3 of the way from 0 to 1 is 0.1.
    EXPECT_NEAR(SkyConditions {}.easedToward(angry, 0.3).overcast, 0.1, 1e-12);
    // A step of three seconds or more arrives.
    EXPECT_EQ(SkyConditions {}.easedToward(angry, 4), angry);
}

TEST(SkyLook, TintOverTheDay)
{
    struct Case {
        const char* when;
        double night, warm;
        SkyConditions weather;
        double strength;
        std::optional<Color> tint;
    };
    const Case cases[] = {
        { "noon", 0, 0, {}, 1, std::nullopt },
        { "night", 1, 0, {}, 1, Color { 1 - 0.95 * 0.6, 1 - 0.95 * 0.53, 1 - 0.95 * 0.22, 1 } },
        { "night without tint", 1, 0, {}, 0, std::nullopt },
        { "sunset", 0.5, 1, {}, 1, Color { 0.824725, 0.768174, 0.797133, 1 } },
        { "storm noon", 0, 0, { 1, 1, 0, 0 }, 1, Color { 0.9 * 0.82, 0.915 * 0.82, 0.95 * 0.82, 1 } },
    };
    for (const Case& c : cases) {
        std::optional<Color> tint = SkyLook::tint(c.night, c.warm, c.weather, c.strength);
        ASSERT_EQ(tint.has_value(), c.tint.has_value()) << c.when;
        // Both are empty here, so there is no colour to read.
        if (!tint)
            continue;
        EXPECT_NEAR(tint->red, c.tint->red, 1e-3) << c.when;
        EXPECT_NEAR(tint->green, c.tint->green, 1e-3) << c.when;
        EXPECT_NEAR(tint->blue, c.tint->blue, 1e-3) << c.when;
    }
    EXPECT_NEAR(SkyLook::veilAlpha(0, 0.55), 0.066, 1e-12);
    EXPECT_NEAR(SkyLook::shadowAlpha(0, 0), 0.22, 1e-12);
    EXPECT_LT(SkyLook::shadowAlpha(1, 1), SkyLook::shadowsShownFrom);
}

TEST(SkyLook, MoonPhaseCountsFromAKnownNewMoon)
{
    constexpr double newMoon = 947182440;
    constexpr double month = 2551442.8768992;
    struct Case {
        double seconds;
        int index;
    };
    const Case cases[] = {
        { newMoon, 0 },
        { newMoon + month / 2, 4 },
        { newMoon + month * 0.25, 2 },
        { newMoon - month * 0.25, 6 }, // before the known new moon too
        { newMoon + month * 0.97, 0 }, // the last days round back to new
    };
    // The phase is a share of the month, rounded to the nearest eighth, and 8 wraps to 0: 0.97 x 8
    // = 7.76 rounds to 8, so the index is 0.
    for (const Case& c : cases)
        EXPECT_EQ(SkyLook::moonPhaseIndex(SkyLook::moonPhase(c.seconds)), c.index) << c.seconds;
}

TEST(SkyLook, DriftCountCoversAShareOfTheWorld)
{
    struct Case {
        std::optional<Rect> world;
        double pixel;
        int count;
    };
    const Case cases[] = {
        { std::nullopt, 1, 5 }, // without a world: the least
        { Rect { 0, 0, 320, 180 }, 1, 5 }, // a small world: the least
        { Rect { 0, 0, 1600, 1600 }, 1, 18 }, // 0.22 x 2560000 / 30720 = 18.3
        { Rect { 0, 0, 1600, 1600 }, 2, 5 }, // sprites four times the area
        { Rect { 0, 0, 100000, 100000 }, 1, 32 }, // capped
        { Rect { 0, 0, -50, 10 }, 1, 5 },
    };
    // At pixel 1 a sprite counts with 4 x 120 x 64 = 30720. At pixel 2 that is 122880, and 0.22 x
    // 2560000 / 122880 = 4.6 falls below the least of 5.
    for (const Case& c : cases)
        EXPECT_EQ(SkyLook::driftCount(c.world, c.pixel, { 120, 64 }, 0.22, 5), c.count) << c.pixel;
}

}
}
