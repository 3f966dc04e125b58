/*
 * Converts between premultiplied images and editable straight-alpha buffers: make() stretches,
 * then divides colour by alpha, and makeImage() multiplies it back into a copy.
 */
#include "core/SideView/PixelBuffer.h"

#include "core/SideView/ImageScaling.h"

#include <algorithm>

namespace dioravel {

std::optional<PixelBuffer> PixelBuffer::make(const Image& image, std::optional<int> width, std::optional<int> height)
{
    int w = width.value_or(image.width);
    int h = height.value_or(image.height);
    // The product is taken in 64 bits so that it cannot overflow int.
    if (w <= 0 || h <= 0 || w > ImageIO::maxSide || h > ImageIO::maxSide || std::int64_t(w) * h > ImageIO::maxPixels)
        return std::nullopt;
    auto drawn = ImageScaling::stretchNearest(image, w, h);
    PixelBuffer buffer { w, h, std::move(drawn.pixels) };
    for (std::size_t i = 0; i < buffer.data.size(); i += 4) {
        unsigned a = buffer.data[i + 3];
        if (a == 0 || a == 255)
            continue;
        // Rounds to nearest: 50 at alpha 100 gives (12750 + 50) / 100 = 128, which makeImage()
        // turns back into 50. The cap catches colours greater than their alpha.
        for (std::size_t c = i; c < i + 3; ++c)
            buffer.data[c] = std::uint8_t(std::min(255u, (buffer.data[c] * 255u + a / 2) / a));
    }
    return buffer;
}

Image PixelBuffer::makeImage() const
{
    Image image { width, height, data };
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        unsigned a = image.pixels[i + 3];
        if (a == 255)
            continue;
        for (std::size_t c = i; c < i + 3; ++c)
            image.pixels[c] = std::uint8_t(image.pixels[c] * a / 255);
    }
    return image;
}

}
