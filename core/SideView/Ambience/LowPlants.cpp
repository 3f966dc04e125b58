#include "core/SideView/Ambience/Ambience.h"

#include "core/SideView/PixelBuffer.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// The mask as one grey byte per pixel, as drawn over black: a grey mask keeps its value, a
// coloured one gives its luma (Rec. 601, rounded half up).
std::vector<std::uint8_t> greyOf(const Image& mask)
{
    std::vector<std::uint8_t> grey(std::size_t(mask.width) * std::size_t(mask.height));
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const auto* p = mask.pixels.data() + i * 4;
        grey[i] = std::uint8_t((299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u);
    }
    return grey;
}

Image greyImage(int width, int height, const std::vector<std::uint8_t>& grey)
{
    auto image = Image::blank(width, height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        auto* p = image.pixels.data() + i * 4;
        p[0] = p[1] = p[2] = grey[i];
        p[3] = 255;
    }
    return image;
}

}

Image Ambience::addLowPlants(const Image& mask, const Image& plane, std::span<const Point> flowers)
{
    if (flowers.empty() || mask.empty() || !mask.consistent() || plane.empty() || !plane.consistent())
        return mask;
    const int width = mask.width;
    const int height = mask.height;
    auto buffer = PixelBuffer::make(plane, width, height);
    if (!buffer)
        return mask;
    auto grey = greyOf(mask);

    for (const auto& flower : flowers) {
        // Held a little outside the mask, where the painted rows can no longer reach it.
        int row = (height - 1) - clampToInt(std::trunc(flower.y * height / planeHeight), -8, height + 8);
        int column = clampToInt(std::trunc(flower.x * width / planeWidth), -8, width + 8);
        // Full sway four rows above the centre, none six rows below: heads move, stems stay rooted.
        for (int j = std::max(row - 4, 0); j <= std::min(row + 6, height - 1); ++j) {
            double ramp = std::round(double(row + 6 - j) / 10 * 255);
            auto value = std::uint8_t(std::min(255.0, ramp));
            for (int x = std::max(column - 3, 0); x <= std::min(column + 3, width - 1); ++x) {
                if (buffer->pixel(x, j)[3] < 128)
                    continue;
                auto& cell = grey[std::size_t(j) * std::size_t(width) + std::size_t(x)];
                cell = std::max(cell, value);
            }
        }
    }
    return greyImage(width, height, grey);
}

}
