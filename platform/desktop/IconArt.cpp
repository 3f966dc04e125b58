/*
 * Paints one icon into an image in layers: a plate when selected, then the thumbnail or a drawing
 * for the kind, then the name beneath. Shapes go through Painter, which blends each one over what
 * is there and drops pixels outside the image, so the order of calls decides what shows. Sizes
 * come from points times the scale, and the drawings use fractions of the square's side, so they
 * keep their proportions at any resolution. Pixels are premultiplied throughout, while Paint
 * colours are not.
 */
#include "platform/desktop/IconArt.h"

#include "platform/desktop/IconLabel.h"
#include "platform/desktop/IconLayout.h"
#include "platform/stage/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dioravel::IconArt {

namespace {

// In points: each is multiplied by the scale and rounded to whole pixels where it is used.
constexpr double labelPoints = 11;
constexpr double labelSidePoints = 1;
constexpr double labelPadPoints = 3;
// Between the icon square and its label's backing.
constexpr double labelGapPoints = 2;

// Straight colour with alpha, 0...255.
struct Paint {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
};

// Draws shapes into an image, in pixels with the origin at its top-left; a pixel is covered
// when its centre lies inside the shape.
class Painter {
public:
    explicit Painter(Image& image)
        : m_image(image)
    {
    }

    // Coverage thins the paint's own alpha: alpha 170 at coverage 128 gives 85. White at 85 over
    // opaque black then gives 85 in each colour, and alpha stays 255.
    void blend(int x, int y, Paint paint, int coverage = 255)
    {
        if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height)
            return;
        int alpha = paint.a * coverage / 255;
        std::uint8_t* pixel = m_image.pixel(x, y);
        int keep = 255 - alpha;
        // Premultiplied source over what is there; truncation after adding half rounds.
        pixel[0] = std::uint8_t((paint.r * alpha + pixel[0] * keep + 127) / 255);
        pixel[1] = std::uint8_t((paint.g * alpha + pixel[1] * keep + 127) / 255);
        pixel[2] = std::uint8_t((paint.b * alpha + pixel[2] * keep + 127) / 255);
        pixel[3] = std::uint8_t((255 * alpha + pixel[3] * keep + 127) / 255);
    }

    // [x0, x1) x [y0, y1) with corners rounded by `radius`.
    void rect(double x0, double y0, double x1, double y1, Paint paint, double radius = 0)
    {
        // The loops are cut to the image first, so a shape that reaches far outside costs nothing
        // there.
        for (int y = std::max(0, int(std::floor(y0))); y < std::min(m_image.height, int(std::ceil(y1))); ++y) {
            for (int x = std::max(0, int(std::floor(x0))); x < std::min(m_image.width, int(std::ceil(x1))); ++x) {
                double cx = x + 0.5;
                double cy = y + 0.5;
                // The far edges are left out, so two rectangles that share an edge do not both
                // paint a pixel centred on it, which would show with translucent paint.
                if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1)
                    continue;
                // How far the pixel centre lies outside the rectangle shrunk by the radius; only
                // near a corner are both above zero. With radius 4 at the origin, pixel (0, 0) is
                // 3.5 off both ways and 24.5 exceeds 16, so it stays clear; pixel (1, 1) gives
                // 12.5 and is painted. With radius 0 both are zero and everything inside passes.
                double dx = std::max({ x0 + radius - cx, cx - (x1 - radius), 0.0 });
                double dy = std::max({ y0 + radius - cy, cy - (y1 - radius), 0.0 });
                if (dx * dx + dy * dy <= radius * radius)
                    blend(x, y, paint);
            }
        }
    }

    void circle(double cx, double cy, double radius, Paint paint)
    {
        // These bounds are not cut to the image; blend drops what falls outside.
        for (int y = int(std::floor(cy - radius)); y <= int(std::ceil(cy + radius)); ++y) {
            for (int x = int(std::floor(cx - radius)); x <= int(std::ceil(cx + radius)); ++x) {
                double dx = x + 0.5 - cx;
                double dy = y + 0.5 - cy;
                if (dx * dx + dy * dy <= radius * radius)
                    blend(x, y, paint);
            }
        }
    }

    // The triangle (ax, ay), (bx, by), (cx, cy).
    void triangle(Point a, Point b, Point c, Paint paint)
    {
        // The cross product's sign tells on which side of the line from p to q the point lies.
        auto side = [](Point p, Point q, double x, double y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
        int left = int(std::floor(std::min({ a.x, b.x, c.x })));
        int right = int(std::ceil(std::max({ a.x, b.x, c.x })));
        int top = int(std::floor(std::min({ a.y, b.y, c.y })));
        int bottom = int(std::ceil(std::max({ a.y, b.y, c.y })));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                double px = x + 0.5;
                double py = y + 0.5;
                double s1 = side(a, b, px, py);
                double s2 = side(b, c, px, py);
                double s3 = side(c, a, px, py);
                // Either sign will do as long as all three agree, so the corners may be given in
                // either turning direction. Zero counts as inside: triangles that share an edge
                // may both paint a pixel on it.
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
                    blend(x, y, paint);
            }
        }
    }

    // Copies at the source's own size, without scaling, laying its premultiplied pixels over what
    // is there; the position may be negative.
    void image(const Image& source, int left, int top)
    {
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                const std::uint8_t* s = source.pixel(x, y);
                if (left + x < 0 || top + y < 0 || left + x >= m_image.width || top + y >= m_image.height)
                    continue;
                std::uint8_t* d = m_image.pixel(left + x, top + y);
                int keep = 255 - s[3];
                // The sum stays within a byte only because a premultiplied colour is at most its
                // alpha: the second term is at most keep, and alpha plus keep is 255. A
                // straight-colour source could wrap round.
                for (int k = 0; k < 4; ++k)
                    d[k] = std::uint8_t(s[k] + (d[k] * keep + 127) / 255);
            }
        }
    }

private:
    // Held by reference: the image must outlive the painter.
    Image& m_image;
};

// A page with its top-right corner folded over, in the square (x, y, side).
void page(Painter& painter, double x, double y, double side, Paint paper, Paint edge)
{
    double left = x + side * 0.2;
    double right = x + side * 0.8;
    double top = y + side * 0.08;
    double bottom = y + side * 0.92;
    double fold = side * 0.16;
    // The border is one pixel up to a side of 95 and two from 96, never thinner than a pixel.
    double line = std::max(1.0, std::round(side / 64));
    // The edge shapes come first, each larger by the border's width; the paper laid over them
    // leaves only the rim showing.
    painter.rect(left - line, top + fold - line, right + line, bottom + line, edge);
    painter.rect(left - line, top - line, right - fold + line, top + fold, edge);
    painter.triangle({ right - fold, top - line }, { right + line, top + fold - line }, { right - fold, top + fold }, edge);
    painter.rect(left, top + fold, right, bottom, paper);
    painter.rect(left, top, right - fold, top + fold, paper);
    // Last, the folded flap in grey, its long side running along the cut corner.
    painter.triangle({ right - fold, top }, { right, top + fold }, { right - fold, top + fold }, { 205, 205, 210 });
}

void drawKind(Painter& painter, IconKind kind, double x, double y, double side)
{
    const Paint edge { 60, 60, 70 };
    switch (kind) {
    case IconKind::folder:
        // The tab reaches below the top of the body, which is painted over it, so the two join
        // without a gap.
        painter.rect(x + side * 0.08, y + side * 0.18, x + side * 0.46, y + side * 0.32, { 52, 120, 196 }, side * 0.04);
        painter.rect(x + side * 0.08, y + side * 0.26, x + side * 0.92, y + side * 0.84, { 62, 138, 214 }, side * 0.05);
        painter.rect(x + side * 0.08, y + side * 0.34, x + side * 0.92, y + side * 0.84, { 98, 170, 235 }, side * 0.05);
        painter.rect(x + side * 0.08, y + side * 0.34, x + side * 0.92, y + side * 0.38, { 150, 200, 245 });
        break;
    case IconKind::document:
        page(painter, x, y, side, { 250, 250, 246 }, edge);
        for (int line = 0; line < 5; ++line) {
            double top = y + side * (0.34 + 0.1 * line);
            // The last of the five lines is shorter, like the end of a paragraph. A height of at
            // least one pixel makes sure that a row of pixel centres is hit even in a tiny icon.
            painter.rect(x + side * 0.28, top, x + side * (line == 4 ? 0.56 : 0.72), top + std::max(1.0, side * 0.03),
                { 150, 160, 175 });
        }
        break;
    case IconKind::image:
        painter.rect(x + side * 0.1, y + side * 0.18, x + side * 0.9, y + side * 0.82, { 245, 245, 240 }, side * 0.03);
        painter.rect(x + side * 0.15, y + side * 0.23, x + side * 0.85, y + side * 0.77, { 130, 190, 235 });
        painter.triangle({ x + side * 0.15, y + side * 0.77 }, { x + side * 0.42, y + side * 0.42 },
            { x + side * 0.69, y + side * 0.77 }, { 70, 150, 80 });
        // Painted after the first hill, so it stands in front where the two overlap.
        painter.triangle({ x + side * 0.45, y + side * 0.77 }, { x + side * 0.65, y + side * 0.52 },
            { x + side * 0.85, y + side * 0.77 }, { 50, 120, 65 });
        painter.circle(x + side * 0.7, y + side * 0.36, side * 0.07, { 250, 215, 80 });
        break;
    case IconKind::audio:
        page(painter, x, y, side, { 240, 232, 252 }, edge);
        painter.rect(x + side * 0.55, y + side * 0.3, x + side * 0.55 + std::max(1.0, side * 0.05), y + side * 0.7,
            { 110, 70, 170 });
        painter.rect(x + side * 0.55, y + side * 0.3, x + side * 0.7, y + side * 0.38, { 110, 70, 170 });
        painter.circle(x + side * 0.49, y + side * 0.7, side * 0.08, { 110, 70, 170 });
        break;
    case IconKind::archive:
        painter.rect(x + side * 0.16, y + side * 0.2, x + side * 0.84, y + side * 0.86, { 176, 132, 82 }, side * 0.04);
        painter.rect(x + side * 0.16, y + side * 0.2, x + side * 0.84, y + side * 0.32, { 150, 108, 62 }, side * 0.04);
        // The teeth alternate about the middle: even ones span 0.46 to 0.50 of the side, odd ones
        // 0.50 to 0.54.
        for (int tooth = 0; tooth < 6; ++tooth) {
            double top = y + side * (0.34 + 0.08 * tooth);
            double shift = tooth % 2 ? 0.04 : 0;
            painter.rect(x + side * (0.46 + shift), top, x + side * (0.5 + shift), top + side * 0.05, { 70, 60, 50 });
        }
        break;
    case IconKind::other:
        page(painter, x, y, side, { 222, 224, 228 }, edge);
        break;
    }
}

// The line's ink in `paint` and its colour glyphs as they are, its top-left at (left, top).
void drawLine(Painter& painter, const TextRaster& raster, int left, int top, Paint paint)
{
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            // Coverage holds one value per pixel, row after row; zero is skipped as it would
            // change nothing.
            std::size_t cell = std::size_t(y) * std::size_t(raster.width) + std::size_t(x);
            if (int coverage = raster.coverage[cell])
                painter.blend(left + x, top + y, paint, coverage);
        }
    }
    if (raster.colour.empty())
        return;
    // The blank image only supplies the size; its pixels are replaced, so the raster's colour must
    // have the same four-byte layout and dimensions as an Image.
    Image colour = Image::blank(raster.width, raster.height);
    colour.pixels = raster.colour;
    painter.image(colour, left, top);
}

// The name's lines, white on a soft dark backing that keeps them readable over any world.
void label(Painter& painter, std::string_view name, bool selected, double scale, int width, int top)
{
    // Small scales stop at six pixels, below which the letters could not be read.
    int pixelSize = std::max(6, int(std::lround(labelPoints * scale)));
    int padX = int(std::lround(labelPadPoints * scale));
    // Leaves room for the backing's padding and a margin on both sides: 8 pixels less than the
    // picture's width at scale 1, 16 less at scale 2.
    int maxWidth = width - 2 * int(std::lround(labelSidePoints * scale)) - 2 * padX;
    std::vector<TextRaster> rasters;
    int widest = 0;
    IconLabel::Label shown = IconLabel::layOut(name, pixelSize, maxWidth);
    for (const std::string& line : shown.lines) {
        auto raster = Font::draw(line, pixelSize, Font::Style::sans, shown.direction);
        // A line that cannot be drawn or has no width is passed over; the others close up, as
        // height is summed from the rasters kept.
        if (!raster || raster->width == 0)
            continue;
        widest = std::max(widest, raster->width);
        rasters.push_back(std::move(*raster));
    }
    // With nothing to write there is no backing either, rather than an empty dark box.
    if (rasters.empty())
        return;
    int padY = std::max(1, int(std::lround(scale)));
    int textTop = top + int(std::lround(labelGapPoints * scale)) + padY;
    int height = 0;
    for (const TextRaster& raster : rasters)
        height += raster.height;
    // Whole-number division on purpose of whole pixels: width 101 with a widest line of 40 gives
    // 30, not 30.5, in step with how each line is centred below.
    double left = (width - widest) / 2;
    Paint backing = selected ? Paint { 40, 90, 200, 230 } : Paint { 0, 0, 0, 170 };
    painter.rect(left - padX, textTop - padY, left + widest + padX, textTop + height + padY, backing, 4 * scale);
    for (const TextRaster& raster : rasters) {
        drawLine(painter, raster, (width - raster.width) / 2, textTop, { 255, 255, 255 });
        textTop += raster.height;
    }
}

}

Rect rect(Point centre)
{
    // The centre is that of the icon square, not of the whole box. With y up, the origin lies half
    // a square and the label's height below it, so the label hangs under the icon.
    return { centre.x - widthPoints / 2, centre.y - IconLayout::iconSide / 2 - IconLayout::labelHeight, widthPoints,
        heightPoints };
}

int iconPixels(double scale)
{
    return int(std::lround(IconLayout::iconSide * scale));
}

Image draw(const Look& look, double scale)
{
    int width = int(std::lround(widthPoints * scale));
    int height = int(std::lround(heightPoints * scale));
    Image image = Image::blank(width, height);
    Painter painter(image);
    int side = iconPixels(scale);
    // The square is centred across the picture and starts at its top row; here y runs down, unlike
    // in rect.
    int left = (width - side) / 2;
    // Goes under the picture, two points wider on each side, so it shows around the art and
    // through its clear parts.
    if (look.selected)
        painter.rect(left - 2 * scale, 0, left + side + 2 * scale, side, { 255, 255, 255, 70 }, 6 * scale);
    if (look.thumbnail && !look.thumbnail->empty()) {
        const Image& picture = *look.thumbnail;
        // Centred at its own size: 96 by 64 pixels in a square of 128 goes 16 in and 32 down. A
        // larger one spills over the square and is cut only at the image's edges.
        painter.image(picture, left + (side - picture.width) / 2, (side - picture.height) / 2);
    } else {
        drawKind(painter, look.kind, left, 0, side);
    }
    // Starts right below the square; the gap is added inside label.
    label(painter, look.name, look.selected, scale, width, side);
    return image;
}

}
