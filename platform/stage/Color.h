#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dioravel {

// One premultiplied RGBA8 pixel, the form every buffer of the stage holds.
struct Pixel {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(Pixel, Pixel) = default;
};

// A straight-alpha sRGB colour with components in 0...1, as the scenes write their colours.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color white() { return { 1, 1, 1, 1 }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color clear() { return { 0, 0, 0, 0 }; }

    // A component in 0...1 to 0...255: clamped (not a number gives 0), then rounded half away
    // from zero, in line: the library's round is a call, and every item listed asks for one.
    static std::uint8_t toByte(double component)
    {
        if (!(component > 0))
            return 0;
        const double scaled = std::min(component, 1.0) * 255;
        const auto whole = std::uint8_t(scaled);
        // Exact: scaled less its truncation is its fraction.
        return std::uint8_t(whole + (scaled - whole >= 0.5 ? 1 : 0));
    }

    // Each of r, g, b is round(c * a * 255) with the components clamped to 0...1.
    Pixel premultiplied() const
    {
        double a = alpha > 0 ? std::min(alpha, 1.0) : 0;
        return { toByte(red * a), toByte(green * a), toByte(blue * a), toByte(a) };
    }

    friend bool operator==(const Color&, const Color&) = default;
};

}
