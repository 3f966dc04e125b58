/*
 * Holds three 8-bit channels without alpha and compares them channel by channel.
 */
#pragma once

#include <cstdint>

namespace dioravel {

// An opaque sRGB colour.
struct PaletteColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const PaletteColor&, const PaletteColor&) = default;
};

}
