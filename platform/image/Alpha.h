#pragma once

#include <cstdint>
#include <span>

// Conversions between straight and premultiplied alpha, one channel at a time, exactly rounded.
namespace dioravel::Alpha {

// round(c * a / 255). The exact quotient is never a half (255 is odd), so adding 127 and
// truncating rounds to nearest.
constexpr std::uint8_t premultiply(std::uint8_t c, std::uint8_t a)
{
    return std::uint8_t((unsigned(c) * a + 127) / 255);
}

// round(p * 255 / a), halves away from zero (up, as all values are positive); 0 where a is 0.
// A channel above its alpha (not a valid premultiplied value) saturates at 255.
constexpr std::uint8_t unpremultiply(std::uint8_t p, std::uint8_t a)
{
    if (a == 0)
        return 0;
    unsigned straight = (unsigned(p) * 510 + a) / (2u * a);
    return std::uint8_t(straight > 255 ? 255 : straight);
}

// In place over RGBA pixels; a pixel whose alpha is 0 becomes 0 0 0 0.
void premultiplyPixels(std::span<std::uint8_t> rgba);
void unpremultiplyPixels(std::span<std::uint8_t> rgba);

}
