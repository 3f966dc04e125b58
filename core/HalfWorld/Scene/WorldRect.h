#pragma once

#include "platform/stage/Geometry.h"

// Rectangles of world pixels (y down) as the walking rules test them: x, y is the top-left corner.
namespace dioravel::WorldRect {

// Whether two rectangles share area; rectangles that only touch at an edge do not.
inline bool intersects(const Rect& a, const Rect& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The left and top edges are inside, the right and bottom edges are not.
inline bool contains(const Rect& r, Point p)
{
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

}
