#pragma once

#include <algorithm>
#include <cstdint>

namespace dioravel {

// The colour terms the side view tests pixels by, from straight-alpha RGBA bytes. Hue (degrees)
// and saturation are only meaningful when chroma > 0.
struct PixelTone {
    int max = 0;
    int min = 0;
    int chroma = 0;
    double hue = 0;
    double saturation = 0;
    bool opaque = false;

    static PixelTone of(const std::uint8_t* rgba)
    {
        int r = rgba[0], g = rgba[1], b = rgba[2];
        PixelTone tone;
        tone.max = std::max({ r, g, b });
        tone.min = std::min({ r, g, b });
        tone.chroma = tone.max - tone.min;
        tone.opaque = rgba[3] >= 128;
        if (tone.chroma == 0)
            return tone;
        double chroma = tone.chroma;
        tone.saturation = chroma / tone.max;
        // On a shared maximum red is taken before green.
        if (tone.max == r)
            tone.hue = (g - b) * 60 / chroma;
        else if (tone.max == g)
            tone.hue = ((b - r) / chroma + 2) * 60;
        else
            tone.hue = ((r - g) / chroma + 4) * 60;
        if (tone.hue < 0)
            tone.hue += 360;
        return tone;
    }

    bool isColoured() const { return chroma > 0; }

    // Green foliage, and saturated orange-brown autumn leaves.
    bool isLeafy() const
    {
        if (max < 30 || chroma == 0 || saturation < 0.22 || saturation > 0.97)
            return false;
        return (hue >= 60 && hue <= 170) || (hue >= 12 && hue < 60 && saturation >= 0.42 && max >= 70);
    }
};

// Reads tones along a picture, reusing the last one while the colour repeats, as it mostly does
// in pixel art.
class ToneReader {
public:
    const PixelTone& operator()(const std::uint8_t* rgba)
    {
        std::uint32_t key = std::uint32_t(rgba[0]) | std::uint32_t(rgba[1]) << 8 | std::uint32_t(rgba[2]) << 16
            | std::uint32_t(rgba[3]) << 24;
        if (!m_valid || key != m_key) {
            m_tone = PixelTone::of(rgba);
            m_key = key;
            m_valid = true;
        }
        return m_tone;
    }

private:
    PixelTone m_tone;
    std::uint32_t m_key = 0;
    bool m_valid = false;
};

}
