/*
 * Turns continuous measures into a height and a normal per pixel and passes them to deposit(),
 * which clips, keeps the nearest surface and normalises. Shapes may therefore overhang the model,
 * and normals here need not be unit length. Cylinder and ball sample pixel centres, and their
 * negated comparisons reject NaN as well as points outside the shape.
 */
#include "core/HalfWorld/Props/Sculpt.h"

#include <algorithm>
#include <cmath>

// The solid primitives: an upright box, an upright cylinder and the front half of an ellipsoid.
namespace dioravel {

namespace {

constexpr Vec3 boxTopNormal { 0, -1, 0.55 };
constexpr double boxFrontTilt = 0.2;
constexpr double boxLeftEdge = -0.6;
constexpr double boxRightEdge = 0.7;
constexpr double boxTopRecession = 0.5;
constexpr double cylBodyTilt = 0.12;
constexpr double cylCapSlant = 0.25;
constexpr Vec3 cylCapNormal { 0, -1, 0.6 };

}

void Sculpt::box(double x, double y, double width, double frontRows, double topRows,
    double frontZ, int mat, std::optional<int> top)
{
    // The reflected right edge becomes the new left edge: with w = 60, x = 10 and width 20, the
    // box starts at 30.
    if (mirror)
        x = double(w) - x - width;
    // The box works on whole pixels: each measure is rounded on its own, halves away from zero.
    int x0 = int(std::round(x));
    int y0 = int(std::round(y));
    int columns = int(std::round(width));
    int front = int(std::round(frontRows));
    int depth = int(std::round(topRows));
    int lastColumn = x0 + columns - 1;

    for (int r = y0; r < y0 + front; ++r) {
        for (int c = x0; c <= lastColumn; ++c) {
            // The outer columns lean outward to catch light and shade. This follows screen sides
            // after mirroring, so the light keeps its direction; a one-column box counts as a left
            // edge.
            double edge = c == x0 ? boxLeftEdge : c == lastColumn ? boxRightEdge
                                                                  : 0.0;
            deposit(c, r, frontZ, { edge, boxFrontTilt, 1 }, mat);
        }
    }
    int topMat = top.value_or(mat);
    for (int r = y0 - depth; r < y0; ++r) {
        double height = frontZ - boxTopRecession * double(y0 - r);
        for (int c = x0; c <= lastColumn; ++c)
            deposit(c, r, height, boxTopNormal, topMat);
    }
}

void Sculpt::cyl(double cx, double topY, double baseY, double radius, double axisZ, int mat,
    std::optional<int> cap, double squash, bool capped)
{
    if (!(radius > 0))
        return;
    cx = mirroredX(cx);
    int x0 = int(std::floor(cx - radius));
    int x1 = int(std::ceil(cx + radius));
    int firstRow = int(std::round(topY));

    for (int c = x0; c <= x1; ++c) {
        double u = (double(c) + 0.5 - cx) / radius;
        // The rounded-out column range can include centres beyond the radius, where the square
        // root below would be NaN.
        if (!(std::abs(u) <= 1))
            continue;
        double s = std::sqrt(1 - u * u);
        // The base bows down toward the viewer: radius 10 with squash 0.3 adds 3 rows at the
        // middle and none at the sides.
        int lastRow = int(std::round(baseY + squash * radius * s));
        for (int r = firstRow; r <= lastRow; ++r)
            deposit(c, r, axisZ + radius * s, { u, cylBodyTilt, s }, mat);
    }
    if (!capped)
        return;

    double sr = squash * radius;
    int capMat = cap.value_or(mat);
    // One above the wall's highest point, axisZ + radius, so the cap wins wherever they overlap.
    double capHeight = axisZ + radius + 1;
    for (int r = int(std::floor(topY - sr)); r <= int(std::ceil(topY + sr)); ++r) {
        // With a squash of 0 this divides by zero, and the infinite or NaN result fails the test
        // below, so no cap is drawn.
        double v = (double(r) + 0.5 - topY) / sr;
        for (int c = x0; c <= x1; ++c) {
            double u = (double(c) + 0.5 - cx) / radius;
            if (!(u * u + v * v <= 1))
                continue;
            deposit(c, r, capHeight, { cylCapSlant * u, cylCapNormal.y, cylCapNormal.z }, capMat);
        }
    }
}

void Sculpt::ball(double cx, double cy, double cz, double rx, double ry,
    std::optional<double> depth, int mat, double yMin, double yMax)
{
    cx = mirroredX(cx);
    // Without a depth, the smaller radius sets how far the middle rises above cz.
    double bulge = depth.value_or(std::min(rx, ry));
    if (!(rx > 0) || !(ry > 0))
        return;
    int c0 = int(std::floor(cx - rx));
    int c1 = int(std::ceil(cx + rx));
    for (int r = int(std::floor(cy - ry)); r <= int(std::ceil(cy + ry)); ++r) {
        // The row index itself is compared, not its centre.
        if (double(r) < yMin || double(r) > yMax)
            continue;
        double v = (double(r) + 0.5 - cy) / ry;
        for (int c = c0; c <= c1; ++c) {
            double u = (double(c) + 0.5 - cx) / rx;
            double q = u * u + v * v;
            if (!(q <= 1))
                continue;
            // The normal divides each unit-sphere coordinate by its own radius again, as an
            // ellipsoid's gradient does. A shallow bulge thus faces mostly toward the viewer.
            double s = std::sqrt(1 - q);
            deposit(c, r, cz + bulge * s, { u / rx, v / ry, s / bulge }, mat);
        }
    }
}

}
