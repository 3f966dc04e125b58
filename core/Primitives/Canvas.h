#pragma once

#include "core/Primitives/RGBA.h"

#include <vector>

namespace dioravel {

struct Image;

// A width x height buffer of straight-alpha pixels, row 0 at the top, into which all top-down art
// is painted. Every operation clips silently. Every drawing operation blends source-over exactly
// as set() does, except outline(), which writes unblended.
// Sharing is by holding a std::shared_ptr<Canvas>; copying a Canvas copies its pixels.
class Canvas {
public:
    // A negative size counts as 0.
    Canvas(int width, int height, RGBA fill = {});

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Pixel (x, y) is px[y * width + x]. Callers may read and write pixels; the count stays
    // width * height.
    std::vector<RGBA> px;

    // The blend of one colour into one pixel.
    static void blend(RGBA& pixel, RGBA colour)
    {
        if (colour.a == 0)
            return;
        if (colour.a == 255 || pixel.a == 0) {
            pixel = colour;
            return;
        }
        blendTranslucent(pixel, colour);
    }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    void set(int x, int y, RGBA colour)
    {
        if (contains(x, y))
            blend(px[std::size_t(y) * std::size_t(m_width) + std::size_t(x)], colour);
    }
    // (0, 0, 0, 0) outside the canvas.
    RGBA get(int x, int y) const
    {
        return contains(x, y) ? px[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] : RGBA {};
    }

    // Rows outer, columns inner; a negative or zero size draws nothing.
    void rect(int x, int y, int w, int h, RGBA colour);
    void hline(int x, int y, int n, RGBA colour) { rect(x, y, n, 1, colour); }
    void vline(int x, int y, int n, RGBA colour) { rect(x, y, 1, n, colour); }
    // Both ends included; points rounded half away from zero.
    void line(int x0, int y0, int x1, int y1, RGBA colour);
    // Every pixel whose centre lies inside; a zero radius draws nothing.
    void ellipse(double cx, double cy, double rx, double ry, RGBA colour);
    // One unblended ring of colour on the transparent pixels that touch (left, right, above,
    // below) a pixel of alpha above 128.
    void outline(RGBA colour);
    // Blends source onto this canvas with its top-left pixel at (x, y), mirrored when flip is set.
    void draw(const Canvas& source, int x, int y, bool flip = false);

    // Premultiplied, as images are everywhere else; straight alpha converts by rounding.
    Image image() const;
    // A canvas of a premultiplied image's size: each colour channel c of a pixel of alpha a
    // becomes min(255, c * 255 / a) (integer division); pixels of alpha 0 stay clear.
    static Canvas from(const Image& image);

    friend bool operator==(const Canvas&, const Canvas&) = default;

private:
    static void blendTranslucent(RGBA& pixel, RGBA colour);

    int m_width;
    int m_height;
};

}
