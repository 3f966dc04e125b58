#pragma once

#include "core/SideView/PixelBuffer.h"
#include "platform/image/Image.h"
#include "platform/runloop/RandomSource.h"

#include <cstdint>

namespace dioravel::test {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

inline constexpr Rgb grey { 120, 120, 120 };
inline constexpr Rgb meadowGreen { 60, 150, 50 }; // leafGreen is another colour in this test program
inline constexpr Rgb waterBlue { 40, 110, 200 };
inline constexpr Rgb snowWhite { 230, 235, 240 };
inline constexpr Rgb sandYellow { 220, 190, 130 };
inline constexpr Rgb flowerPink { 230, 80, 150 };

// Opaque rectangles painted into an image; x from the left, rows from the top.
inline void fill(Image& image, int x, int row, int width, int height, Rgb colour)
{
    for (int y = row; y < row + height; ++y) {
        for (int c = x; c < x + width; ++c) {
            auto* p = image.pixel(c, y);
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = 255;
        }
    }
}

inline PixelBuffer bufferOf(const Image& image)
{
    return *PixelBuffer::make(image);
}

// Every draw at the same place in its range; coins alternate, starting with heads.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(double fraction = 0.5)
        : m_fraction(fraction)
    {
    }
    FixedRandom(const FixedRandom&) = delete;
    FixedRandom& operator=(const FixedRandom&) = delete;

    double uniform(double low, double high) override { return high > low ? low + (high - low) * m_fraction : low; }
    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override
    {
        return high > low ? low + std::int64_t(double(high - low) * m_fraction) : low;
    }
    bool coin() override { return m_heads = !m_heads; }

private:
    double m_fraction;
    bool m_heads = false;
};

}
