/*
 * Turns swept and flat shapes into per-pixel calls of deposit, each carrying a height, a surface
 * normal and a material. A limb projects every pixel centre in its bounding box onto its axis and
 * rounds the surface there; a chain is a run of limbs sharing their end points; a polygon is a
 * tilted plane filled inside its outline. Mirroring happens inside limb and poly, so chain hands
 * its points on unmirrored.
 */
#include "core/HalfWorld/Props/Sculpt.h"

#include <algorithm>
#include <cmath>

// The swept primitives: a tapered capsule, a polyline of them, and a flat polygon.
namespace dioravel {

namespace {

// Below this squared length a segment counts as a point, so every pixel projects to its start.
constexpr double minimumSquaredLength = 0.000001;

}

void Sculpt::limb(double x0, double y0, double z0, double x1, double y1, double z1, double r0,
    double r1, int mat)
{
    x0 = mirroredX(x0);
    x1 = mirroredX(x1);
    double rmax = std::max(r0, r1);
    // The box is padded by the larger radius, so it covers both round ends whichever of them is
    // thicker.
    int rowFirst = int(std::floor(std::min(y0, y1) - rmax));
    int rowLast = int(std::ceil(std::max(y0, y1) + rmax));
    int columnFirst = int(std::floor(std::min(x0, x1) - rmax));
    int columnLast = int(std::ceil(std::max(x0, x1) + rmax));
    double dx = x1 - x0;
    double dy = y1 - y0;
    // The floor keeps the division below finite when both ends share x and y; t is then 0 and only
    // the first end is drawn.
    double lengthSquared = std::max(dx * dx + dy * dy, minimumSquaredLength);

    for (int r = rowFirst; r <= rowLast; ++r) {
        double py = double(r) + 0.5;
        for (int c = columnFirst; c <= columnLast; ++c) {
            double px = double(c) + 0.5;
            double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / lengthSquared, 0.0, 1.0);
            double radius = r0 + (r1 - r0) * t;
            if (!(radius > 0))
                continue;
            double ex = px - (x0 + t * dx);
            double ey = py - (y0 + t * dy);
            double q = (ex * ex + ey * ey) / (radius * radius);
            if (!(q <= 1))
                continue;
            // With ex 3, ey 0 and radius 5, q is 0.36 and s is 0.8: the surface lies 4 above the
            // axis and its unit normal is (0.6, 0, 0.8).
            double s = std::sqrt(1 - q);
            double axisHeight = z0 + (z1 - z0) * t;
            deposit(c, r, axisHeight + radius * s, { ex / radius, ey / radius, s }, mat);
        }
    }
}

void Sculpt::chain(std::span<const ChainPoint> points, int mat)
{
    // Adding to i instead of subtracting from the unsigned size keeps an empty span from wrapping
    // round; fewer than two points draw nothing.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const ChainPoint& a = points[i];
        const ChainPoint& b = points[i + 1];
        limb(a.x, a.y, a.z, b.x, b.y, b.z, a.r, b.r, mat);
    }
}

void Sculpt::poly(std::span<const Point> points, double zTop, double nx, double ny, double nz,
    int mat, double dzdy)
{
    if (points.empty())
        return;
    std::vector<Point> outline(points.begin(), points.end());
    if (mirror) {
        for (Point& p : outline)
            p.x = double(w) - p.x;
        // The normal must flip with the outline, or a mirrored face would be lit from the wrong
        // side.
        nx = -nx;
    }
    auto [minX, maxX] = std::minmax_element(outline.begin(), outline.end(),
        [](const Point& a, const Point& b) { return a.x < b.x; });
    auto [minY, maxY] = std::minmax_element(outline.begin(), outline.end(),
        [](const Point& a, const Point& b) { return a.y < b.y; });
    double top = minY->y;
    int columnFirst = int(std::floor(minX->x));
    int columnLast = int(std::ceil(maxX->x));
    std::size_t count = outline.size();

    for (int r = int(std::floor(top)); r <= int(std::ceil(maxY->y)); ++r) {
        double py = double(r) + 0.5;
        double height = zTop + (py - top) * dzdy;
        for (int c = columnFirst; c <= columnLast; ++c) {
            double px = double(c) + 0.5;
            // Even-odd rule at the pixel centre: left and top edges count as inside.
            bool inside = false;
            for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
                const Point& a = outline[i];
                const Point& b = outline[j];
                // Edges that do not straddle the row are skipped, horizontal ones among them, so
                // b.y - a.y is never zero below.
                if ((a.y > py) == (b.y > py))
                    continue;
                double crossing = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
                if (px < crossing)
                    inside = !inside;
            }
            if (inside)
                deposit(c, r, height, { nx, ny, nz }, mat);
        }
    }
}

}
