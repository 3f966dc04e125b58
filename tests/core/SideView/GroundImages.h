#pragma once

#include "platform/image/Image.h"

#include <functional>

namespace dioravel::test {

// A ground picture drawn in code: `solid(x, y)` with y counted from the bottom row.
inline Image groundImage(int width, int height, const std::function<bool(int x, int y)>& solid)
{
    auto image = Image::blank(width, height);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            if (solid(x, height - 1 - row)) {
                auto* p = image.pixel(x, row);
                p[0] = p[1] = p[2] = 90;
                p[3] = 255;
            }
        }
    }
    return image;
}

// Columns filled from the bottom to the given height (0: empty column).
inline Image columnsImage(int width, int height, const std::function<int(int x)>& top)
{
    return groundImage(width, height, [&](int x, int y) { return y < top(x); });
}

}
