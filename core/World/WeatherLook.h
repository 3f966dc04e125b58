#pragma once

#include "core/World/ChatMood.h"

#include <array>

namespace dioravel {

// Everything the weather of a mood shows, as nineteen numbers: a colour grade, how much of each
// effect there is, and how fast snow and rain fall and the wind blows. The weather over the
// top-down worlds and the weather sounds both follow it.
struct WeatherLook {
    using Colour = std::array<double, 3>; // red, green, blue, 0 ... 1

    Colour mul { 1, 1, 1 }; // multiplied over the view (white = no change)
    Colour add { 0, 0, 0 }; // added over the view (black = no change)
    Colour veil { 0, 0, 0 };
    double veilAlpha = 0;
    double baseSnow = 1; // opacity of the scene's own snowfall
    double snow = 0; // share of sleet flakes shown
    double snowSpeed = 26;
    double wind = 3; // sideways speed of sleet, points per second
    double rain = 0; // share of rain drops shown
    double rainSpeed = 200;
    double rainSlant = 0.3;
    double lightning = 0; // strike rate; strikes only above 0.02
    double sparkle = 0;
    double aurora = 0;
    double shafts = 0;
    double fog = 0;
    double sunset = 0;
    double hearts = 0;
    double redFlash = 0; // 0 blue-white ... 1 red flash

    bool operator==(const WeatherLook&) const = default;

    // The look of a mood at an intensity (0.35 ... 1 from the mood sources; not clamped here) in a
    // world with or without snow. A default-made look is the one shown before any mood arrives.
    static WeatherLook of(ChatMood mood, double intensity, bool snowyWorld);
    // Every number a + (b - a) * t, t unclamped.
    static WeatherLook lerp(const WeatherLook& a, const WeatherLook& b, double t);
};

}
