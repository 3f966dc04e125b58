#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

// A colour of four 8-bit channels with straight (not premultiplied) alpha.
struct RGBA {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    // The channel rule: rounded half away from zero, then clamped to 0...255. NaN gives 0.
    // Equal to clamping std::round(value); written without the library call because every
    // translucent blend runs it three times.
    static std::uint8_t channel(double value)
    {
        if (!(value > 0))
            return 0;
        if (value >= 254.5)
            return 255;
        int whole = int(value);
        return std::uint8_t(whole + (value - whole >= 0.5)); // the fraction is exact below 256
    }

    // The colour at fraction t from this one toward other, all four channels; t is not clamped.
    RGBA mix(RGBA other, double t) const;
    // r, g and b times f; alpha kept.
    RGBA scaled(double f) const;

    // "#RRGGBB", or "#RRGGBBAA" when alpha is below 255; upper-case digits.
    std::string hex() const;
    // Spaces and tabs around the text and one leading "#" are allowed; then exactly 6 or 8
    // hexadecimal digits. Anything else is no colour.
    static std::optional<RGBA> fromHex(std::string_view text);

    friend constexpr bool operator==(RGBA, RGBA) = default;
};

static_assert(sizeof(RGBA) == 4);

inline constexpr RGBA opaqueWhite { 255, 255, 255, 255 };

}

template<>
struct std::hash<dioravel::RGBA> {
    std::size_t operator()(dioravel::RGBA c) const noexcept
    {
        return std::hash<std::uint32_t> {}(std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 | std::uint32_t(c.b) << 8 | c.a);
    }
};
