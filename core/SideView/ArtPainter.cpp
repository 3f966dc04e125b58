/*
 * Clips filled rectangles and copied images to the picture and writes them from bottom-up art rows
 * into top-down image rows. Nothing is blended: fill() sets alpha to 255, and place() overwrites
 * all four bytes, transparent pixels included.
 */
#include "core/SideView/ArtPainter.h"

#include <algorithm>
#include <cstring>

namespace dioravel {

void ArtPainter::fill(int x, int y, int width, int height, RGBA color)
{
    int left = std::max(x, 0);
    // Added in 64 bits, so a large x plus width cannot overflow before it is cut to the image.
    int right = std::min<long long>(std::int64_t(x) + width, m_image.width);
    int bottom = std::max(y, 0);
    int top = std::min<long long>(std::int64_t(y) + height, m_image.height);
    for (int row = bottom; row < top; ++row) {
        auto* p = m_image.pixel(left, m_image.height - 1 - row);
        for (int column = left; column < right; ++column, p += 4) {
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = 255;
        }
    }
}

void ArtPainter::place(const Image& image, int left, int bottom)
{
    int top = bottom + image.height; // exclusive, in art rows
    for (int sourceRow = 0; sourceRow < image.height; ++sourceRow) {
        int row = top - 1 - sourceRow;
        if (row < 0 || row >= m_image.height)
            continue;
        // Source columns left of the picture are skipped: left = -3 starts at column 3.
        int first = std::max(0, -left);
        int last = std::min(image.width, m_image.width - left);
        if (first >= last)
            continue;
        std::memcpy(m_image.pixel(left + first, m_image.height - 1 - row), image.pixel(first, sourceRow),
            std::size_t(last - first) * 4);
    }
}

}
