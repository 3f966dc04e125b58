#pragma once

#include "platform/stage/Geometry.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    // Scale, then rotate (radians, counter-clockwise), then translate.
    static Affine place(Point position, double xScale, double yScale, double rotation)
    {
        if (rotation == 0)
            return { xScale, 0, 0, yScale, position.x, position.y };
        double cosine = std::cos(rotation);
        double sine = std::sin(rotation);
        return { cosine * xScale, sine * xScale, -sine * yScale, cosine * yScale, position.x, position.y };
    }

    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }

    // This after inner: (this * inner)(p) = this(inner(p)).
    Affine operator*(const Affine& inner) const
    {
        return { a * inner.a + c * inner.b, b * inner.a + d * inner.b,
            a * inner.c + c * inner.d, b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty };
    }

    bool isAxisAligned() const { return b == 0 && c == 0; }

    // The bounding box of the rectangle's image.
    Rect bounds(const Rect& rect) const
    {
        Point corners[4] = { apply({ rect.minX(), rect.minY() }), apply({ rect.maxX(), rect.minY() }),
            apply({ rect.minX(), rect.maxY() }), apply({ rect.maxX(), rect.maxY() }) };
        double left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
        for (const Point& corner : corners) {
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
            bottom = std::min(bottom, corner.y);
            top = std::max(top, corner.y);
        }
        return { left, bottom, right - left, top - bottom };
    }
};

}
