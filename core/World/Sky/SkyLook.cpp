/*
 * Maps the hour, the darkness, the warmth and the weather to positions, alphas and colours. A mood
 * becomes a target SkyConditions, easedToward moves the current one toward it frame by frame, and
 * the SkyLook functions read the result. None of them keeps state, so they may be called in
 * whatever order suits the caller. Colours are blended in steps from white, and a later step
 * covers part of the earlier ones.
 */
#include "core/World/Sky/SkyLook.h"

#include "core/World/Sky/SkyDrifts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

constexpr double arcMargin = 0.05;
constexpr double easeSeconds = 3;
// The new moon of 2000-01-06 18:14 UTC and the mean synodic month, in seconds.
constexpr double knownNewMoon = 947182440;
constexpr double synodicMonth = 2551442.8768992;
constexpr int maxDrifts = 32;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb c, Rgb toward, double amount)
{
    return { c.r + (toward.r - c.r) * amount, c.g + (toward.g - c.g) * amount, c.b + (toward.b - c.b) * amount };
}

constexpr Rgb white { 1, 1, 1 };
constexpr Rgb sunsetRed { 1.0, 0.72, 0.62 };
constexpr Rgb nightBlue { 0.30, 0.34, 0.52 };
constexpr Rgb stormGrey { 0.50, 0.53, 0.58 };
constexpr Rgb nightTint { 0.40, 0.47, 0.78 };
constexpr Rgb warmTint { 1.0, 0.8, 0.64 };
constexpr Rgb overcastTint { 0.8, 0.83, 0.9 };
constexpr Rgb paleTint { 0.94, 0.96, 1.0 };

}

SkyConditions SkyConditions::of(ChatMood mood)
{
    switch (mood) {
    case ChatMood::calm:
        return { 0.35, 0, 0.55, 0 };
    case ChatMood::sad:
        return { 0.85, 0.45, 0, 0 };
    case ChatMood::anxious:
        return { 0.75, 0.1, 0.6, 0.7 };
    case ChatMood::angry:
        return { 1.0, 0.9, 0, 0 };
    case ChatMood::happy:
    case ChatMood::excited:
    case ChatMood::love:
    case ChatMood::neutral:
        break;
    }
    return {};
}

SkyConditions SkyConditions::easedToward(const SkyConditions& target, double dt) const
{
    // A step of 0.25 s covers a twelfth of the remaining gap; the cap keeps a step longer than
    // easeSeconds from overshooting the target.
    double k = std::min(dt / easeSeconds, 1.0);
    auto ease = [k](double from, double to) { return from + (to - from) * k; };
    return { ease(overcast, target.overcast), ease(dark, target.dark), ease(pale, target.pale), ease(fog, target.fog) };
}

namespace SkyLook {

double sunArc(double hour, SunTimes sun) { return (hour - sun.rise) / (sun.set - sun.rise); }

double moonArc(double hour, SunTimes sun)
{
    double sinceSunset = hour - sun.set;
    // After midnight the hour is smaller than sunset. With sunset at 20 and sunrise at 6, hour 2
    // gives -18 + 24 = 6 of 10 night hours, so 0.6.
    if (sinceSunset < 0)
        sinceSunset += 24;
    return sinceSunset / (sun.rise - sun.set + 24);
}

bool onArc(double t) { return t >= -arcMargin && t <= 1 + arcMargin; }

double sunlight(double hour, SunTimes sun)
{
    constexpr double fullFrom = 0.5; // of the sun's noon height
    const double t = sunArc(hour, sun);
    if (!(t > 0 && t < 1))
        return 0;
    // The smoothstep curve flattens both ends, so light neither starts nor settles abruptly: at t
    // = 0.1 the sine is 0.31, h is 0.62 and the result about 0.67.
    const double h = std::min(std::sin(std::numbers::pi * t) / fullFrom, 1.0);
    return h * h * (3 - 2 * h);
}

Point arcPoint(double t, Rect band, double pixel)
{
    // In the margins beyond both ends the height stays at 0.12 while x runs on, from 0.016 to
    // 0.984 of the band. Without the cap on t the sine would turn negative after the set.
    double height = t < 0 ? 0.12 : 0.12 + 0.72 * std::sin(std::numbers::pi * std::min(t, 1.0));
    return SkyDrifts::snap({ band.x + band.width * (0.06 + 0.88 * t), band.y + band.height * height }, band, pixel);
}

// Reaches zero at an overcast of about 0.71, so sad, anxious and angry skies have no sun.
double sunAlpha(double overcast) { return std::max(0.0, 1 - 1.4 * overcast); }

double moonAlpha(double night, double overcast) { return std::min(1.0, 1.4 * night) * std::max(0.0, 1 - 1.2 * overcast); }

double starAlpha(double night, double overcast)
{
    // Stars start only past half darkness: a clear sky at night 0.75 gives 0.5.
    return std::max(0.0, 2 * (night - 0.5)) * std::max(0.0, 1 - 1.3 * overcast);
}

double moonPhase(double secondsSince1970)
{
    // fmod keeps the sign of its dividend, so a time before the reference new moon comes out
    // negative and is moved up by one month.
    double p = std::fmod(secondsSince1970 - knownNewMoon, synodicMonth) / synodicMonth;
    return p < 0 ? p + 1 : p;
}

// The remainder folds the end of the month back to new: phase 0.95 gives 7.6, rounds to 8 and
// becomes 0.
int moonPhaseIndex(double phase) { return int(std::round(8 * phase)) % 8; }

Color cloudColour(bool timed, double night, double warm, const SkyConditions& conditions)
{
    Rgb c = white;
    if (timed) {
        c = mix(c, sunsetRed, 0.7 * (1 - night) * warm);
        c = mix(c, nightBlue, 0.85 * night);
    }
    // Greying comes last so that a storm also mutes the red and the blue; at full overcast and
    // dark it reaches 0.95.
    c = mix(c, stormGrey, cloudGreying(conditions));
    return { c.r, c.g, c.b, 1 };
}

double cloudGreying(const SkyConditions& conditions) { return 0.2 * conditions.overcast + 0.75 * conditions.dark; }

int cloudPhase(double night, double warm)
{
    if (night > 0.5)
        return 2;
    return (1 - night) * warm > 0.35 ? 1 : 0;
}

std::optional<Color> tint(double night, double warm, const SkyConditions& conditions, double strength)
{
    Rgb c = mix(white, nightTint, 0.95 * night);
    c = mix(c, warmTint, (1 - 0.6 * night) * warm * 0.55);
    c = mix(c, overcastTint, 0.5 * conditions.overcast);
    double storm = 1 - 0.18 * conditions.dark;
    c = { c.r * storm, c.g * storm, c.b * storm };
    c = mix(c, paleTint, (1 - night) * conditions.pale * 0.5);
    // Strength scales the distance from white: 0 leaves no tint, 0.5 half of it.
    c = { 1 + strength * (c.r - 1), 1 + strength * (c.g - 1), 1 + strength * (c.b - 1) };
    constexpr double nearWhite = 0.995;
    if (c.r > nearWhite && c.g > nearWhite && c.b > nearWhite)
        return std::nullopt;
    return Color { c.r, c.g, c.b, 1 };
}

double veilAlpha(double night, double pale) { return (1 - night) * pale * 0.12; }

double shadowAlpha(double night, double overcast) { return 0.22 * (1 - 0.75 * overcast) * (1 - 0.9 * night); }

int driftCount(std::optional<Rect> world, double pixel, Size size, double share, int least)
{
    if (!world)
        return least;
    // Twice the art pixel in both directions makes four times the area. The floor of 1 keeps a
    // zero size from dividing by zero.
    double each = std::max(1.0, 4 * pixel * pixel * size.width * size.height);
    double n = share * world->width * world->height / each;
    if (!(n > 0))
        n = 0;
    // Truncated toward zero, after the cap so that the cast cannot overflow.
    return std::max(least, int(std::min(n, double(maxDrifts))));
}

}

}
