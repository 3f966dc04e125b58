#pragma once

#include "platform/stage/BlendMode.h"
#include "platform/stage/Color.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The per-pixel arithmetic of the compositor, on premultiplied RGBA8 bytes. The formulas are
// those of BlendMode.h.
namespace dioravel::PixelMath {

// round(x / 255) for x >= 0: the quotient is never exactly a half, since 255 is odd.
constexpr unsigned div255(unsigned x) { return (x + 127) / 255; }

template<BlendMode mode>
inline void blend(const std::uint8_t* s, std::uint8_t* d)
{
    unsigned sa = s[3];
    if constexpr (mode == BlendMode::alpha) {
        if (sa == 255) {
            std::memcpy(d, s, 4);
            return;
        }
        unsigned keep = 255 - sa;
        for (int i = 0; i < 4; ++i)
            d[i] = std::uint8_t(s[i] + div255(d[i] * keep));
    } else if constexpr (mode == BlendMode::add) {
        for (int i = 0; i < 4; ++i)
            d[i] = std::uint8_t(std::min(255u, unsigned(s[i]) + d[i]));
    } else if constexpr (mode == BlendMode::multiply) {
        for (int i = 0; i < 3; ++i)
            d[i] = std::uint8_t(div255(d[i] * (s[i] + 255 - sa)));
    } else {
        unsigned top = d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = std::uint8_t(std::min(top, div255(d[i] * (2 * s[i] + 255 - sa))));
    }
}

// What a sprite does to each texel before it is blended: the tint, then the inherited alpha.
struct Shade {
    // 255 - f8 and round(color * 255) * f8, f8 = round(colorBlendFactor * 255).
    unsigned keep = 255;
    unsigned tint[3] = { 0, 0, 0 };
    bool tinted = false;
    unsigned alpha = 255;

    Shade(const Color& color, double colorBlendFactor, std::uint8_t alpha8)
        : alpha(alpha8)
    {
        unsigned factor = Color::toByte(colorBlendFactor);
        tinted = factor > 0;
        keep = 255 - factor;
        // Untinted (most sprites), the tint stays nothing.
        if (!tinted)
            return;
        tint[0] = Color::toByte(color.red) * factor;
        tint[1] = Color::toByte(color.green) * factor;
        tint[2] = Color::toByte(color.blue) * factor;
    }

    bool changesTexels() const { return tinted || alpha < 255; }

    // rgb' = round((t * (255 - f8) * 255 + c8 * f8 * ta) / 65025): mix(t, c * ta, f) with every
    // factor in 1/255 steps, rounded once; then each channel times alpha / 255, rounded.
    void apply(const std::uint8_t* texel, std::uint8_t* out) const
    {
        unsigned ta = texel[3];
        for (int i = 0; i < 3; ++i)
            out[i] = tinted ? std::uint8_t((texel[i] * keep * 255 + tint[i] * ta + 32512) / 65025) : texel[i];
        out[3] = std::uint8_t(ta);
        if (alpha < 255) {
            for (int i = 0; i < 4; ++i)
                out[i] = std::uint8_t(div255(out[i] * alpha));
        }
    }
};

}
