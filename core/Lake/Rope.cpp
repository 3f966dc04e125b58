#include "core/Lake/Rope.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

Point lerp(Point a, Point b, double t) { return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; }

// A segment's run from `from` to `to` and the share of it that is excess over `rest` (> 0), zero
// when the segment is not longer than `rest`. Without a branch on the distance, which no predictor
// guesses, so that the pulls of several passes overlap.
struct Stretch {
    double dx;
    double dy;
    double excess;
    bool stretched;
};

Stretch stretchOf(const Point& from, const Point& to, double rest)
{
    double dx = to.x - from.x, dy = to.y - from.y;
    double d = std::sqrt(dx * dx + dy * dy);
    bool stretched = d > rest;
    return { dx, dy, (d - rest) / std::max(d, rest), stretched };
}

// Moves `moving` by `share` of the segment's excess toward `toward`; never apart. True when it moved.
bool pull(Point& moving, const Point& toward, double rest, double share)
{
    Stretch s = stretchOf(moving, toward, rest);
    double e = s.excess * share * double(s.stretched);
    moving.x += s.dx * e;
    moving.y += s.dy * e;
    return s.stretched;
}

// Moves both ends toward each other, each by its share of the excess. The second end sees the same
// distance as the first, so it is taken once: the run back is the run negated, exactly.
bool pullBoth(Point& a, Point& b, double rest, double shareA, double shareB)
{
    Stretch s = stretchOf(a, b, rest);
    double ea = s.excess * shareA * double(s.stretched);
    double eb = s.excess * shareB * double(s.stretched);
    a.x += s.dx * ea;
    a.y += s.dy * ea;
    b.x -= s.dx * eb;
    b.y -= s.dy * eb;
    return s.stretched;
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
    // One pass corrects segment 0 (node 1 toward the anchor), then segments 1 ... n - 2 in order.
    // Segment k touches nodes k and k + 1 only, so it may run as soon as the pass before has done
    // segment k + 1: the passes run as a wave, segment k of pass p at time k + 2p, the segments of
    // one time on nodes of their own. Each still sees exactly what it sees pass after pass, and the
    // chains of square roots of several passes overlap.
    const std::size_t lastSegment = n - 2;
    const bool firstMoves = n > 2 || (!end && w > 0);
    const bool freeEndMoves = !end && !(1 + w <= 0);
    const double nearShare = 1 / (1 + w), farShare = w / (1 + w);
    auto segment = [&](std::size_t k) -> bool {
        if (k == 0)
            return firstMoves && pull(nodes[1], nodes[0], rest, 1);
        if (k < lastSegment)
            return pullBoth(nodes[k], nodes[k + 1], rest, 0.5, 0.5);
        if (end)
            return pull(nodes[k], nodes[k + 1], rest, 1);
        return freeEndMoves && pullBoth(nodes[k], nodes[k + 1], rest, nearShare, farShare);
    };
    std::array<bool, passes> moved {};
    for (std::size_t time = 0, oldest = 0;; ++time) {
        const std::size_t newest = std::min(time / 2, std::size_t(passes - 1));
        for (std::size_t pass = oldest; pass <= newest; ++pass)
            moved[pass] |= segment(time - 2 * pass);
        if (time < 2 * oldest + lastSegment)
            continue;
        // The oldest pass is complete. One that corrected nothing leaves every later pass nothing
        // to correct, and what they did of their segments so far changed nothing either.
        if (!moved[oldest] || oldest + 1 == std::size_t(passes))
            break;
        ++oldest;
    }
}

}
