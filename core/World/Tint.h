#pragma once

#include "core/World/SkyClock.h"

namespace dioravel {

class SpriteNode;

// A colour blended into a sprite: sRGB r, g, b and the blend factor f, each 0...1.
struct Tint {
    double r = 1;
    double g = 1;
    double b = 1;
    double f = 0;

    static constexpr Tint neutral() { return {}; }
    static constexpr Tint gloom(double f) { return { 107 / 255.0, 114 / 255.0, 128 / 255.0, f }; }
    static constexpr Tint cold(double f) { return { 158 / 255.0, 197 / 255.0, 1, f }; }

    // The time-of-day tint: warm at sunrise and sunset, toward dark blue with the plane's night
    // factor at night.
    static Tint at(double minutes, double nightFactor, SunTimes sun);

    // This tint laid over `bottom`; neutral when the combined factor is 0.0001 or less.
    Tint over(const Tint& bottom) const;

    void apply(SpriteNode& sprite) const;

    friend bool operator==(const Tint&, const Tint&) = default;
};

}
