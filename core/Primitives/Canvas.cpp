/*
 * Paints shapes and other canvases into a buffer of straight-alpha pixels and converts it to and
 * from premultiplied images. The shapes first clip to the canvas or test each pixel against it,
 * then hand the pixels to blend, which settles clear and opaque cases itself and leaves the rest
 * to blendTranslucent. The outline is the exception: it writes its colour as it is.
 */
#include "core/Primitives/Canvas.h"

#include "platform/image/Image.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace dioravel {

namespace {

// c / 255.0 for every alpha, computed once: the same doubles the blend would compute.
const std::array<double, 256> alphaFraction = [] {
    std::array<double, 256> fractions {};
    for (int a = 0; a < 256; ++a)
        fractions[std::size_t(a)] = a / 255.0;
    return fractions;
}();

// Converts a real coordinate to an index kept inside [low, high], safe for any double.
int clampedIndex(double value, int low, int high)
{
    // Written as a negation so that a value that is not a number also gives low. The cast at the
    // end sees only values between the bounds, where it cannot overflow.
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    return int(value);
}

}

Canvas::Canvas(int width, int height, RGBA fill)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
{
    px.assign(std::size_t(m_width) * std::size_t(m_height), fill);
}

void Canvas::blendTranslucent(RGBA& pixel, RGBA colour)
{
    double f = alphaFraction[colour.a];
    auto mixChannel = [f](std::uint8_t d, std::uint8_t c) { return RGBA::channel(double(d) + (double(c) - double(d)) * f); };
    pixel.r = mixChannel(pixel.r, colour.r);
    pixel.g = mixChannel(pixel.g, colour.g);
    pixel.b = mixChannel(pixel.b, colour.b);
    // Colour covers part of what was still clear: alpha 128 over a pixel of alpha 100 adds 77 of
    // the remaining 155, giving 177.
    int alpha = pixel.a + int((255 - pixel.a) * f); // truncated toward zero
    pixel.a = std::uint8_t(std::min(alpha, 255));
}

void Canvas::rect(int x, int y, int w, int h, RGBA colour)
{
    if (w <= 0 || h <= 0 || colour.a == 0)
        return;
    // The ends are summed in 64 bits, since x + w may exceed an int. An x of -3 with a width of 5
    // leaves columns 0 and 1; a rectangle wholly outside leaves an empty range, and the loops do
    // not run.
    std::int64_t x0 = std::max<std::int64_t>(x, 0);
    std::int64_t y0 = std::max<std::int64_t>(y, 0);
    std::int64_t x1 = std::min<std::int64_t>(std::int64_t(x) + w, m_width);
    std::int64_t y1 = std::min<std::int64_t>(std::int64_t(y) + h, m_height);
    for (std::int64_t row = y0; row < y1; ++row) {
        RGBA* pixel = px.data() + row * m_width;
        for (std::int64_t column = x0; column < x1; ++column)
            blend(pixel[column], colour);
    }
}

void Canvas::line(int x0, int y0, int x1, int y1, RGBA colour)
{
    std::int64_t dx = std::int64_t(x1) - x0;
    std::int64_t dy = std::int64_t(y1) - y0;
    // One step per pixel of the longer axis leaves no gaps: from (0, 0) to (4, 2) takes 4 steps,
    // with y at 0, 1, 1, 2, 2. The minimum of 1 avoids dividing by zero when both ends are the
    // same.
    std::int64_t steps = std::max<std::int64_t>({ std::llabs(dx), std::llabs(dy), 1 });
    for (std::int64_t i = 0; i <= steps; ++i) {
        double t = double(i) / double(steps);
        double px = double(x0) + t * double(dx);
        double py = double(y0) + t * double(dy);
        set(int(std::round(px)), int(std::round(py)), colour);
    }
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, RGBA colour)
{
    if (colour.a == 0 || m_width == 0 || m_height == 0)
        return;
    // The bounds differ on purpose: an ellipse below the canvas gets a top of m_height and one
    // above it a bottom of -1, so the loop is empty either way. The columns work alike.
    int top = clampedIndex(std::floor(cy - ry), 0, m_height);
    int bottom = clampedIndex(std::ceil(cy + ry), -1, m_height - 1);
    int left = clampedIndex(std::floor(cx - rx), 0, m_width);
    int right = clampedIndex(std::ceil(cx + rx), -1, m_width - 1);
    for (int y = top; y <= bottom; ++y) {
        // Measured from the pixel's centre in units of the radius. A zero radius gives infinity or
        // not a number, and both fail the test against 1.
        double v = ((y + 0.5) - cy) / ry;
        RGBA* row = px.data() + std::size_t(y) * std::size_t(m_width);
        for (int x = left; x <= right; ++x) {
            double u = ((x + 0.5) - cx) / rx;
            if (u * u + v * v <= 1.0)
                blend(row[x], colour);
        }
    }
}

void Canvas::outline(RGBA colour)
{
    // The ring is collected before it is written; colouring pixels during the scan would make them
    // count as opaque and spread the outline.
    std::vector<std::size_t> ring;
    auto opaque = [this](int x, int y) { return contains(x, y) && px[std::size_t(y) * std::size_t(m_width) + std::size_t(x)].a > 128; };
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            std::size_t index = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
            // Pixels of alpha 1 to 128 are neither recoloured nor given a ring.
            if (px[index].a == 0 && (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)))
                ring.push_back(index);
        }
    }
    for (std::size_t index : ring)
        px[index] = colour;
}

void Canvas::draw(const Canvas& source, int x, int y, bool flip)
{
    // Drawing a canvas onto itself would read pixels this call has already blended.
    assert(&source != this);
    for (int sy = 0; sy < source.m_height; ++sy) {
        int ty = y + sy;
        if (ty < 0 || ty >= m_height)
            continue;
        const RGBA* sourceRow = source.px.data() + std::size_t(sy) * std::size_t(source.m_width);
        RGBA* targetRow = px.data() + std::size_t(ty) * std::size_t(m_width);
        for (int i = 0; i < source.m_width; ++i) {
            int tx = x + i;
            if (tx < 0 || tx >= m_width)
                continue;
            // Only the column read is mirrored, so the target stays at x: in a source 4 wide, i =
            // 0 reads column 3.
            RGBA pixel = sourceRow[flip ? source.m_width - 1 - i : i];
            if (pixel.a != 0)
                blend(targetRow[tx], pixel);
        }
    }
}

Image Canvas::image() const
{
    // The pixels are viewed as raw bytes without a copy, so this depends on how RGBA is laid out
    // in memory.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(px.data()), px.size() * sizeof(RGBA));
    return ImageIO::fromStraight(m_width, m_height, bytes);
}

Canvas Canvas::from(const Image& image)
{
    Canvas canvas(image.width, image.height);
    // An image that fails its own check gives a clear canvas of its size, and its bytes are not
    // read.
    if (!image.consistent())
        return canvas;
    for (std::size_t i = 0; i < canvas.px.size(); ++i) {
        const std::uint8_t* p = image.pixels.data() + i * 4;
        const unsigned a = p[3];
        if (a == 0)
            continue;
        // A channel of 64 at alpha 128 becomes 127. The cap matters when a channel exceeds its
        // alpha: 200 at alpha 100 would give 510.
        auto straight = [a](unsigned c) { return std::uint8_t(std::min(255u, c * 255 / a)); };
        canvas.px[i] = { straight(p[0]), straight(p[1]), straight(p[2]), std::uint8_t(a) };
    }
    return canvas;
}

}
