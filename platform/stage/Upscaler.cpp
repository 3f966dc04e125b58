#include "platform/stage/Upscaler.h"

#include <cstring>

namespace dioravel {

namespace {

std::uint32_t loadPixel(const std::uint8_t* pixel, PixelOrder order)
{
    std::uint32_t word;
    std::memcpy(&word, pixel, 4);
    if (order == PixelOrder::rgba)
        return word;
    // Bytes r g b a to b g r a: swap the first and third.
    return (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
}

// `count` copies of one pixel.
template<int fixedZoom>
void repeatPixel(std::uint8_t* device, std::uint32_t word, int count)
{
    if constexpr (fixedZoom > 0)
        count = fixedZoom;
    for (int i = 0; i < count; ++i)
        std::memcpy(device + i * 4, &word, 4);
}

// One device row from one art row: every art pixel repeated zoom times (fewer for the first,
// cut by the shift, and the last, cut by the width). A zoom known at compile time lets the
// compiler unroll the repeats.
template<int fixedZoom>
void expandRow(const std::uint8_t* art, int zoom, int shift, int width, PixelOrder order, std::uint8_t* device)
{
    int column = std::min(zoom - shift, width);
    repeatPixel<0>(device, loadPixel(art, order), column);
    int source = 1;
    for (; column + zoom <= width; column += zoom, ++source)
        repeatPixel<fixedZoom>(device + column * 4, loadPixel(art + source * 4, order), zoom);
    if (column < width)
        repeatPixel<0>(device + column * 4, loadPixel(art + source * 4, order), width - column);
}

void expandRowAnyZoom(const std::uint8_t* art, int zoom, int shift, int width, PixelOrder order, std::uint8_t* device)
{
    switch (zoom) {
    case 2:
        return expandRow<2>(art, zoom, shift, width, order, device);
    case 3:
        return expandRow<3>(art, zoom, shift, width, order, device);
    case 4:
        return expandRow<4>(art, zoom, shift, width, order, device);
    default:
        return expandRow<0>(art, zoom, shift, width, order, device);
    }
}

}

RowSpan upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, const Image* previous)
{
    std::size_t rowBytes = std::size_t(target.width) * 4;
    std::size_t artRowBytes = std::size_t(art.width) * 4;
    RowSpan written { target.height, 0 };
    int row = 0;
    for (int source = 0; row < target.height; ++source) {
        int run = std::min(source == 0 ? zoom - shiftY : zoom, target.height - row);
        if (!previous || std::memcmp(art.pixel(0, source), previous->pixel(0, source), artRowBytes) != 0) {
            std::uint8_t* first = target.pixels + std::size_t(row) * target.stride;
            expandRowAnyZoom(art.pixel(0, source), zoom, shiftX, target.width, target.order, first);
            for (int i = 1; i < run; ++i)
                std::memcpy(first + std::size_t(i) * target.stride, first, rowBytes);
            written = { std::min(written.first, row), row + run };
        }
        row += run;
    }
    return written.isEmpty() ? RowSpan {} : written;
}

}
