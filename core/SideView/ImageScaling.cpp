/*
 * Stretches an image by nearest-neighbour sampling: one source index per target column and per
 * target row is worked out first, then each target pixel copies its four bytes through those two
 * tables.
 */
#include "core/SideView/ImageScaling.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dioravel::ImageScaling {

namespace {

// Source index under the centre of each target index: floor((i + 0.5) * from / to).
std::vector<int> centreMap(int from, int to)
{
    std::vector<int> map(static_cast<std::size_t>(to));
    // From 4 to 2 the indices are 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3.
    for (int i = 0; i < to; ++i)
        map[std::size_t(i)] = int(std::min<std::int64_t>((std::int64_t(2 * i + 1) * from) / (2 * std::int64_t(to)), from - 1));
    return map;
}

}

Image stretchNearest(const Image& source, int width, int height)
{
    if (width <= 0 || height <= 0)
        return Image::blank(std::max(width, 0), std::max(height, 0));
    // Pixel data whose length disagrees with the size counts as no picture, because the copy below
    // goes by width and height alone.
    if (source.empty() || source.pixels.size() != std::size_t(source.width) * std::size_t(source.height) * 4)
        return Image::blank(width, height);
    if (source.width == width && source.height == height)
        return source;
    auto columns = centreMap(source.width, width);
    auto rows = centreMap(source.height, height);
    auto result = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            std::memcpy(result.pixel(x, y), source.pixel(columns[std::size_t(x)], rows[std::size_t(y)]), 4);
    }
    return result;
}

}
