/*
 * Draws and combines four-byte premultiplied pixels on the CPU. The rounded shapes are decided
 * pixel by pixel from the centre, with hard edges and no partial coverage. `hideCovered` scales a
 * picture down by a cover's alpha, mapping between the two through global points, and `blendRow`
 * lays one row over another. Both use the same rounded division by 255 and keep the pixels
 * premultiplied.
 */
#include "core/Errands/OverlayPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dioravel::OverlayPixels {

Image roundedFrame(Size size, double scale, double corner, Color fill, Color stroke, double lineWidth)
{
    // Even an empty size gives an image of one pixel by one.
    int width = std::max(1, int(std::lround(size.width * scale)));
    int height = std::max(1, int(std::lround(size.height * scale)));
    double radius = corner * scale;
    double inset = lineWidth * scale;
    // How far outside the rounded rectangle shrunk by `by` on every side the pixel centre lies.
    auto outside = [&](double cx, double cy, double by) {
        // The corner radius shrinks with the inset, so the rim keeps its width round the corners.
        // In a 10 by 10 image with radius 3, pixel (1, 1) is 1.5 from the corner's centre both
        // ways: 4.5 is within 9, so it is inside, but for an inset of 1 the limit is 4, so it
        // belongs to the rim.
        double r = std::max(radius - by, 0.0);
        double dx = std::max({ by + r - cx, cx - (width - by - r), 0.0 });
        double dy = std::max({ by + r - cy, cy - (height - by - r), 0.0 });
        bool beyond = cx < by || cy < by || cx > width - by || cy > height - by;
        return beyond || dx * dx + dy * dy > r * r;
    };
    const Pixel inner = fill.premultiplied();
    const Pixel rim = stroke.premultiplied();
    Image image = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double cx = x + 0.5;
            double cy = y + 0.5;
            if (outside(cx, cy, 0))
                continue;
            Pixel pixel = inset > 0 && outside(cx, cy, inset) ? rim : inner;
            std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * 4];
            p[0] = pixel.r;
            p[1] = pixel.g;
            p[2] = pixel.b;
            p[3] = pixel.a;
        }
    }
    return image;
}

Image roundedRectangle(Size size, double scale, double corner, Color color)
{
    // With no line width the rim test is skipped, so only the fill is drawn.
    return roundedFrame(size, scale, corner, color, color, 0);
}

void hideCovered(Image& picture, const Rect& frame, const ErrandCover& cover)
{
    // The sizes are divided by below, and the alpha is indexed without further checks, so it must
    // hold exactly one byte for each cover pixel.
    if (picture.width <= 0 || picture.height <= 0 || cover.width <= 0 || cover.height <= 0 || cover.frame.isEmpty()
        || cover.alpha.size() != std::size_t(cover.width) * std::size_t(cover.height))
        return;
    const double pixelWidth = frame.width / picture.width;
    const double pixelHeight = frame.height / picture.height;
    // The cover's column under each picture column, -1 outside it: worked out once, not per row.
    std::vector<int> columns(std::size_t(picture.width));
    for (int x = 0; x < picture.width; ++x) {
        const double globalX = frame.minX() + (x + 0.5) * pixelWidth;
        // Rounding down, not towards zero, keeps a point just left of the cover at -1 instead of
        // in column 0. For example, a pixel centre at 21 over a cover starting at 10, 40 points
        // and 20 columns wide, gives 5.5 and so column 5.
        const double u = std::floor((globalX - cover.frame.minX()) / cover.frame.width * cover.width);
        columns[std::size_t(x)] = u >= 0 && u < cover.width ? int(u) : -1;
    }
    for (int y = 0; y < picture.height; ++y) {
        // Rows run down while y runs up, so both the picture and the cover are measured from their
        // top edges.
        const double globalY = frame.maxY() - (y + 0.5) * pixelHeight;
        const double v = std::floor((cover.frame.maxY() - globalY) / cover.frame.height * cover.height);
        if (!(v >= 0 && v < cover.height))
            continue;
        const std::uint8_t* alpha = &cover.alpha[std::size_t(v) * std::size_t(cover.width)];
        std::uint8_t* p = picture.pixel(0, y);
        for (int x = 0; x < picture.width; ++x, p += 4) {
            // A clear pixel stays clear, and nothing in front keeps a pixel as it is.
            std::uint32_t word;
            std::memcpy(&word, p, sizeof word);
            const int u = columns[std::size_t(x)];
            if (word == 0 || u < 0 || alpha[u] == 0)
                continue;
            // Colour and alpha shrink alike, which keeps the pixel premultiplied. Adding 127
            // rounds to the nearest: under a cover alpha of 128, a value of 200 becomes (200 * 127
            // + 127) / 255 = 100.
            const unsigned keep = 255u - alpha[u];
            for (int c = 0; c < 4; ++c)
                p[c] = std::uint8_t((p[c] * keep + 127) / 255);
        }
    }
}

void blendRow(std::uint8_t* target, const std::uint8_t* source, int count, bool swapped)
{
    for (int i = 0; i < count; ++i, target += 4, source += 4) {
        unsigned a = source[3];
        if (a == 0)
            continue;
        // Only the source is reordered: when swapped, `r` holds its blue, which is what the
        // target's first byte takes.
        std::uint8_t r = swapped ? source[2] : source[0];
        std::uint8_t b = swapped ? source[0] : source[2];
        if (a == 255) {
            target[0] = r;
            target[1] = source[1];
            target[2] = b;
            target[3] = 255;
            continue;
        }
        // The sums fit in a byte as long as no source colour exceeds its alpha. With alpha 128, a
        // source value of 64 over 200 gives 64 + 100 = 164.
        unsigned keep = 255 - a;
        target[0] = std::uint8_t(r + (target[0] * keep + 127) / 255);
        target[1] = std::uint8_t(source[1] + (target[1] * keep + 127) / 255);
        target[2] = std::uint8_t(b + (target[2] * keep + 127) / 255);
        target[3] = std::uint8_t(a + (target[3] * keep + 127) / 255);
    }
}

}
