#pragma once

#include "core/Primitives/RGBA.h"
#include "platform/image/Image.h"

namespace dioravel {

// Paints pixel art into a transparent image with opaque filled rectangles. Coordinates are pixels
// with the origin at the bottom-left corner and y upward; everything outside the image is clipped.
class ArtPainter {
public:
    ArtPainter(int width, int height)
        : m_image(Image::blank(width, height))
    {
    }

    // A rectangle of width or height 0 or less paints nothing.
    void fill(int x, int y, int width, int height, RGBA color);
    // Copies an image's pixels with its bottom-left corner at (left, bottom).
    void place(const Image& image, int left, int bottom);

    const Image& image() const& { return m_image; }
    Image image() && { return std::move(m_image); }

private:
    Image m_image;
};

}
