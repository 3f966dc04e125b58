/*
 * Small helpers for picture tests: a colour type, two named colours, a rectangle fill and a pixel
 * reader, with rows counted from the top.
 */
#pragma once

#include "platform/image/Image.h"

#include <cstdint>

namespace dioravel::test {

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

inline constexpr Rgba leafGreen { 40, 200, 60 };
inline constexpr Rgba barkBrown { 120, 80, 40 };

// Fills a rectangle of a picture, rows counted from the top, clipped to the picture.
inline void paint(Image& image, int x, int row, int width, int height, Rgba colour)
{
    for (int y = row; y < row + height; ++y) {
        for (int column = x; column < x + width; ++column) {
            if (column < 0 || y < 0 || column >= image.width || y >= image.height)
                continue;
            std::uint8_t* p = image.pixel(column, y);
            // Overwrites all four bytes, alpha included, without blending, so a later rectangle
            // replaces an earlier one.
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = colour.a;
        }
    }
}

// The caller keeps x and row inside the picture, since paint's clipping is not repeated here.
inline const std::uint8_t* at(const Image& image, int x, int row) { return image.pixel(x, row); }

}
