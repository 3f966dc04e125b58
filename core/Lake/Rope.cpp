#include "core/Lake/Rope.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

Point lerp(Point a, Point b, double t) { return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; }

// Moves `moving` by `share` of the segment's excess over `rest` toward `toward`; never apart.
// True when it moved.
bool pull(Point& moving, Point toward, double rest, double share)
{
    double dx = toward.x - moving.x, dy = toward.y - moving.y;
    double squared = dx * dx + dy * dy;
    if (squared <= rest * rest)
        return false;
    double d = std::sqrt(squared);
    if (d <= rest || d == 0)
        return false;
    double e = (d - rest) / d * share;
    moving.x += (toward.x - moving.x) * e;
    moving.y += (toward.y - moving.y) * e;
    return true;
}

}

Rope Rope::straight(Point from, Point to, int count, double length, double endWeight)
{
    Rope rope;
    for (int i = 0; i < count; ++i)
        rope.nodes.push_back(lerp(from, to, count > 1 ? double(i) / (count - 1) : 0));
    rope.previous = rope.nodes;
    rope.length = length;
    rope.endWeight = endWeight;
    return rope;
}

void Rope::step(double dt, Point anchor, std::optional<Point> end)
{
    const std::size_t n = nodes.size();
    if (n < 2 || previous.size() != n)
        return;
    const double fall = gravity * dt * dt;
    const std::size_t lastMoving = end ? n - 2 : n - 1;
    for (std::size_t i = 1; i <= lastMoving; ++i) {
        Point p = nodes[i];
        Point q = previous[i];
        previous[i] = p;
        nodes[i] = { p.x + damping * (p.x - q.x), p.y + damping * (p.y - q.y) - fall };
    }
    previous[0] = nodes[0];
    nodes[0] = anchor;
    if (end) {
        previous[n - 1] = nodes[n - 1];
        nodes[n - 1] = *end;
        if (length <= 1.004 * distance(anchor, *end) + 0.5) {
            for (std::size_t j = 0; j < n; ++j)
                nodes[j] = lerp(anchor, *end, double(j) / double(n - 1));
            previous = nodes;
            return;
        }
    }
    const double rest = std::max(length / double(n - 1), 0.01);
    const double w = endWeight;
    for (int pass = 0; pass < passes; ++pass) {
        bool moved = false;
        if (n > 2 || (!end && w > 0))
            moved |= pull(nodes[1], nodes[0], rest, 1);
        for (std::size_t k = 1; k + 1 < n; ++k) {
            Point& a = nodes[k];
            Point& b = nodes[k + 1];
            bool last = k + 1 == n - 1;
            if (!last) {
                Point oldA = a;
                moved |= pull(a, b, rest, 0.5);
                moved |= pull(b, oldA, rest, 0.5);
            } else if (end) {
                moved |= pull(a, b, rest, 1);
            } else if (1 + w > 0) {
                Point oldA = a;
                moved |= pull(a, b, rest, 1 / (1 + w));
                moved |= pull(b, oldA, rest, w / (1 + w));
            }
        }
        // A pass that corrected nothing leaves every later pass nothing to correct.
        if (!moved)
            break;
    }
}

}
