/*
 * Rasterises a path of points into an image in software, without smoothing, and offers it as a
 * textured quad in the path's own coordinates. The factories only gather points; drawing waits
 * until quad() is called and finds its stored copy missing or made with other colours or another
 * width. It then sizes a raster around the path, fills first and strokes over that, and keeps the
 * texture with the values it was drawn from. Both passes test one sample per pixel, so edges are
 * hard.
 */
#include "platform/stage/ShapeNode.h"

#include "platform/base/Log.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace dioravel {

namespace {

constexpr int ellipseSegments = 64;
constexpr int maxSide = 16384;
// Samples sit this far right of and below each pixel centre, so that a line along a pixel edge
// covers the pixels on one side only, as sprite edges do.
constexpr double nudge = 1e-6;

// An image placed in path coordinates, where y grows upwards while rows run down from `top`.
// quad() gives whole numbers for `left` and `top`, so pixel edges fall on whole units.
struct Raster {
    double left = 0;
    double top = 0;
    Image image;

    // A vertical line at x = 0 of width 1 gives left = -1 and samples at -0.499999 and 0.500001:
    // only the first is nearer than 0.5, so one column is drawn instead of none.
    Point sample(int column, int row) const { return { left + column + 0.5 + nudge, top - row - 0.5 - nudge }; }
};

double squaredDistance(Point p, Point a, Point b)
{
    Point ab = b - a;
    Point ap = p - a;
    double length = ab.x * ab.x + ab.y * ab.y;
    // Clamping to the segment's ends makes caps and joins round. A segment of no length is
    // measured as the point a, without dividing by zero.
    double t = length > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / length, 0.0, 1.0) : 0;
    double dx = ap.x - ab.x * t;
    double dy = ap.y - ab.y * t;
    return dx * dx + dy * dy;
}

// Lays the pixel over what is there; its colour must already be premultiplied.
void put(Image& image, int column, int row, Pixel pixel)
{
    std::uint8_t source[4] = { pixel.r, pixel.g, pixel.b, pixel.a };
    PixelMath::blend<BlendMode::alpha>(source, image.pixel(column, row));
}

// Even-odd: a pixel is inside when a ray from its sample to the right crosses the path an odd
// number of times.
void fill(Raster& raster, const std::vector<Point>& points, Pixel pixel)
{
    std::vector<double> crossings;
    for (int row = 0; row < raster.image.height; ++row) {
        double y = raster.sample(0, row).y;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            Point a = points[i];
            Point b = points[(i + 1) % points.size()];
            // Counting only one end as inclusive makes a vertex shared by two edges count once
            // where the path passes through it. It also drops horizontal edges, which would divide
            // by zero below.
            if ((a.y <= y) == (b.y <= y))
                continue;
            crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit: a square from 0 to 10 gives 0 and 10,
        // filling samples from 0 up to but not including 10.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            for (int column = 0; column < raster.image.width; ++column) {
                double x = raster.sample(column, row).x;
                if (x >= crossings[i] && x < crossings[i + 1])
                    put(raster.image, column, row, pixel);
            }
        }
    }
}

void stroke(Raster& raster, const std::vector<Point>& points, bool closed, double width, Pixel pixel)
{
    // Coverage is gathered first and painted once, so a translucent stroke does not darken where
    // segments meet or cross.
    std::vector<bool> covered(raster.image.pixels.size() / 4, false);
    double reach = width / 2;
    // An open path must have at least one point, or this unsigned subtraction wraps; quad() turns
    // away fewer than two.
    std::size_t segments = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Point a = points[i];
        Point b = points[(i + 1) % points.size()];
        // Only the pixels near the segment: its box widened by the reach.
        int first = std::max(0, int(std::floor(std::min(a.x, b.x) - reach - raster.left)) - 1);
        int last = std::min(raster.image.width, int(std::ceil(std::max(a.x, b.x) + reach - raster.left)) + 1);
        int top = std::max(0, int(std::floor(raster.top - std::max(a.y, b.y) - reach)) - 1);
        int bottom = std::min(raster.image.height, int(std::ceil(raster.top - std::min(a.y, b.y) + reach)) + 1);
        for (int row = top; row < bottom; ++row) {
            for (int column = first; column < last; ++column) {
                if (squaredDistance(raster.sample(column, row), a, b) < reach * reach)
                    covered[std::size_t(row) * std::size_t(raster.image.width) + std::size_t(column)] = true;
            }
        }
    }
    for (int row = 0; row < raster.image.height; ++row) {
        for (int column = 0; column < raster.image.width; ++column) {
            if (covered[std::size_t(row) * std::size_t(raster.image.width) + std::size_t(column)])
                put(raster.image, column, row, pixel);
        }
    }
}

}

// Left open: the last point is not joined to the first, and a fill colour has no effect.
std::shared_ptr<ShapeNode> ShapeNode::polyline(std::vector<Point> points) { return std::make_shared<ShapeNode>(std::move(points), false); }

std::shared_ptr<ShapeNode> ShapeNode::rect(const Rect& rect)
{
    std::vector<Point> corners { { rect.minX(), rect.minY() }, { rect.maxX(), rect.minY() }, { rect.maxX(), rect.maxY() },
        { rect.minX(), rect.maxY() } };
    return std::make_shared<ShapeNode>(std::move(corners), true);
}

std::shared_ptr<ShapeNode> ShapeNode::ellipse(const Rect& rect)
{
    std::vector<Point> points;
    for (int i = 0; i < ellipseSegments; ++i) {
        // The start is not repeated at a full turn, since the closed path joins the last point to
        // it.
        double angle = 2 * std::numbers::pi * i / ellipseSegments;
        points.push_back({ rect.midX() + rect.width / 2 * std::cos(angle), rect.midY() + rect.height / 2 * std::sin(angle) });
    }
    return std::make_shared<ShapeNode>(std::move(points), true);
}

std::optional<Quad> ShapeNode::quad() const
{
    if (m_points.size() < 2)
        return std::nullopt;
    // The points are not compared because they stay as constructed.
    if (!m_drawn.texture || !sameBits(m_drawn.strokeColor, m_strokeColor) || !sameBits(m_drawn.fillColor, m_fillColor)
        || !sameBits(m_drawn.lineWidth, m_lineWidth)) {
        double reach = std::max(0.0, m_lineWidth) / 2;
        auto [minX, maxX] = std::minmax_element(m_points.begin(), m_points.end(), [](Point a, Point b) { return a.x < b.x; });
        auto [minY, maxY] = std::minmax_element(m_points.begin(), m_points.end(), [](Point a, Point b) { return a.y < b.y; });
        // Bounds go outwards to whole units: a line from (0, 0) to (10, 0) of width 1 spans -1 to
        // 11 across and -1 to 1 up, an image of 12 by 2.
        Raster raster { std::floor(minX->x - reach), std::ceil(maxY->y + reach), {} };
        double right = std::ceil(maxX->x + reach);
        double bottom = std::floor(minY->y - reach);
        double width = right - raster.left;
        double height = raster.top - bottom;
        // Stored before the checks, so a rejected path keeps an empty texture and is neither
        // retried nor logged again until a colour or the width changes.
        m_drawn = { m_strokeColor, m_fillColor, m_lineWidth, Texture::make(Image {}), {} };
        bool finite = std::all_of(m_points.begin(), m_points.end(), [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
        // Written as a negated <= so that a size that is not a number is rejected too, before the
        // conversion to int.
        if (!finite || !(width <= double(maxSide) && height <= double(maxSide))) {
            Log::topic("stage", "shape not drawn: its path is not finite or spans more than " + std::to_string(maxSide) + " units");
            return std::nullopt;
        }
        raster.image = Image::blank(int(width), int(height));
        if (m_closed && m_fillColor.alpha > 0)
            fill(raster, m_points, m_fillColor.premultiplied());
        // After the fill, as the inner half of the stroke lies over it.
        if (reach > 0 && m_strokeColor.alpha > 0)
            stroke(raster, m_points, m_closed, m_lineWidth, m_strokeColor.premultiplied());
        m_drawn.texture = Texture::make(std::move(raster.image));
        m_drawn.rect = { raster.left, bottom, width, height };
    }
    if (m_drawn.texture->empty())
        return std::nullopt;
    Quad quad;
    quad.rect = m_drawn.rect;
    // Only borrowed: m_drawn holds the texture, and a later call that redraws replaces it.
    quad.texture = m_drawn.texture.get();
    return quad;
}

}
