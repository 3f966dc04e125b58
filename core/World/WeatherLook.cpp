/*
 * Turns a mood and its intensity into the numbers the weather is shown by, and blends two such
 * sets. The function of starts from a default look, overwrites what the mood changes and takes the
 * snow out last for a world without it. The function lerp blends field by field, so a fade between
 * moods passes through looks that belong to neither. Both depend on their arguments alone.
 */
#include "core/World/WeatherLook.h"

#include "core/World/Mix.h"

namespace dioravel {

namespace {

using Colour = WeatherLook::Colour;

constexpr Colour rgb255(double r, double g, double b) { return { r / 255, g / 255, b / 255 }; }

Colour scaled(Colour c, double k) { return { c[0] * k, c[1] * k, c[2] * k }; }

// From white toward a colour by k: 0 gives white, 1 the colour.
Colour towardWhite(Colour c, double k)
{
    // White leaves the view unchanged when multiplied, so a smaller k weakens the grade instead of
    // darkening it: a channel of 0.6 at k = 0.5 becomes 0.8.
    return { 1 + (c[0] - 1) * k, 1 + (c[1] - 1) * k, 1 + (c[2] - 1) * k };
}

}

WeatherLook WeatherLook::of(ChatMood mood, double i, bool snowyWorld)
{
    // Three ramps that meet at 1 for full intensity and differ in what is left at 0. At an
    // intensity of 0.35 they give s = 0.74, t = 0.7725 and g = 0.805.
    double s = 0.6 + 0.4 * i;
    double t = 0.65 + 0.35 * i;
    double g = 0.7 + 0.3 * i;

    WeatherLook look;
    // A default look has full base snow and a wind of 3. Moods such as happy, love and sad set
    // neither below, so without these two lines they would inherit both. Other fields a case
    // leaves out keep their defaults.
    look.baseSnow = 0;
    look.wind = 0;
    switch (mood) {
    case ChatMood::happy:
        look.mul = towardWhite(rgb255(255, 233, 176), s);
        look.add = scaled(rgb255(28, 16, 0), s);
        look.sparkle = s;
        look.shafts = 0.55 + 0.45 * i;
        break;
    case ChatMood::excited:
        look.mul = { 0.84, 0.9, 1 };
        look.add = { 0, 0.03, 0.05 };
        look.baseSnow = 0.15;
        look.wind = 1;
        look.sparkle = 1;
        look.aurora = s;
        break;
    case ChatMood::love:
        look.mul = towardWhite(rgb255(255, 180, 196), t);
        look.add = scaled(rgb255(44, 10, 28), s);
        look.veil = rgb255(255, 143, 176);
        look.veilAlpha = 0.06 + 0.06 * i;
        look.sparkle = 0.25;
        look.shafts = 0.35 + 0.25 * i;
        look.sunset = s;
        look.hearts = 0.45 + 0.55 * i;
        break;
    case ChatMood::calm:
        look.mul = { 1, 0.95, 0.96 };
        look.add = { 0.04, 0.03, 0.06 };
        look.veil = rgb255(255, 244, 248);
        look.veilAlpha = 0.1;
        look.baseSnow = 0.35;
        look.snow = 0.3;
        look.snowSpeed = 9;
        look.wind = 1.5;
        break;
    case ChatMood::neutral:
        look.baseSnow = 1;
        look.wind = 3;
        break;
    case ChatMood::sad:
        look.mul = towardWhite(rgb255(168, 182, 204), g);
        look.veil = rgb255(74, 90, 116);
        look.veilAlpha = 0.08 + 0.1 * i;
        look.rain = 0.45 + 0.45 * i;
        look.rainSpeed = 210;
        look.rainSlant = 0.22;
        break;
    case ChatMood::anxious:
        look.mul = { 0.74, 0.77, 0.84 };
        look.veil = rgb255(216, 222, 232);
        look.veilAlpha = 0.2 + 0.15 * i;
        look.snow = 0.7 + 0.3 * i;
        look.snowSpeed = 34;
        // The wind does not go away with the snow: at an intensity of 0.5 a snowy world gets 100,
        // while a world without snow gets 40 at every intensity.
        look.wind = snowyWorld ? 70 + 60 * i : 40;
        look.fog = s;
        break;
    case ChatMood::angry:
        look.mul = towardWhite(rgb255(192, 122, 116), g);
        look.add = scaled(rgb255(30, 4, 2), i);
        look.veil = rgb255(106, 20, 16);
        look.veilAlpha = 0.06 + 0.08 * i;
        look.snow = 0.12 + 0.12 * i;
        look.snowSpeed = 70;
        look.wind = 110;
        look.rain = g;
        look.rainSpeed = 300;
        look.rainSlant = 0.55;
        // A rate and not a share, so it may pass 1: full intensity gives 1.5.
        look.lightning = 0.6 + 0.9 * i;
        look.redFlash = 0.6;
        break;
    }
    // This comes after the switch so that it overrides whatever snow the mood chose.
    if (!snowyWorld) {
        look.baseSnow = 0;
        look.snow = 0;
    }
    return look;
}

WeatherLook WeatherLook::lerp(const WeatherLook& a, const WeatherLook& b, double t)
{
    // Starts as a default look, so a field that is added to the struct but not mixed here would
    // sit at its default through the whole fade.
    WeatherLook r;
    for (int c = 0; c < 3; ++c) {
        r.mul[c] = mix(a.mul[c], b.mul[c], t);
        r.add[c] = mix(a.add[c], b.add[c], t);
        r.veil[c] = mix(a.veil[c], b.veil[c], t);
    }
    r.veilAlpha = mix(a.veilAlpha, b.veilAlpha, t);
    r.baseSnow = mix(a.baseSnow, b.baseSnow, t);
    r.snow = mix(a.snow, b.snow, t);
    r.snowSpeed = mix(a.snowSpeed, b.snowSpeed, t);
    r.wind = mix(a.wind, b.wind, t);
    r.rain = mix(a.rain, b.rain, t);
    r.rainSpeed = mix(a.rainSpeed, b.rainSpeed, t);
    r.rainSlant = mix(a.rainSlant, b.rainSlant, t);
    r.lightning = mix(a.lightning, b.lightning, t);
    r.sparkle = mix(a.sparkle, b.sparkle, t);
    r.aurora = mix(a.aurora, b.aurora, t);
    r.shafts = mix(a.shafts, b.shafts, t);
    r.fog = mix(a.fog, b.fog, t);
    r.sunset = mix(a.sunset, b.sunset, t);
    r.hearts = mix(a.hearts, b.hearts, t);
    r.redFlash = mix(a.redFlash, b.redFlash, t);
    return r;
}

}
