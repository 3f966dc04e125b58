#include "platform/stage/Upscaler.h"

#include <cstring>

namespace dioravel {

namespace {

// One device row from one art row: every art pixel repeated zoom times (fewer for the first,
// cut by the shift, and the last, cut by the width).
void expandRow(const std::uint8_t* art, int zoom, int shift, int width, PixelOrder order, std::uint8_t* device)
{
    int column = 0;
    for (int source = 0; column < width; ++source) {
        const std::uint8_t* pixel = art + source * 4;
        std::uint8_t ordered[4] = { pixel[0], pixel[1], pixel[2], pixel[3] };
        if (order == PixelOrder::bgra)
            std::swap(ordered[0], ordered[2]);
        std::uint32_t word;
        std::memcpy(&word, ordered, 4);
        int run = std::min(source == 0 ? zoom - shift : zoom, width - column);
        for (int i = 0; i < run; ++i)
            std::memcpy(device + (column + i) * 4, &word, 4);
        column += run;
    }
}

}

void upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target)
{
    std::size_t rowBytes = std::size_t(target.width) * 4;
    int row = 0;
    for (int source = 0; row < target.height; ++source) {
        std::uint8_t* first = target.pixels + std::size_t(row) * target.stride;
        expandRow(art.pixel(0, source), zoom, shiftX, target.width, target.order, first);
        int run = std::min(source == 0 ? zoom - shiftY : zoom, target.height - row);
        for (int i = 1; i < run; ++i)
            std::memcpy(first + std::size_t(i) * target.stride, first, rowBytes);
        row += run;
    }
}

}
