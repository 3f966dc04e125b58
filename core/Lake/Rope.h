#pragma once

#include "platform/stage/Geometry.h"

#include <optional>
#include <vector>

namespace dioravel {

// A line of nodes moved by Verlet steps and held together by distance constraints: node 0 is held
// at the anchor, the last node is free or held at an end point. Points in any y-up space.
struct Rope {
    static constexpr double gravity = 1800; // points per second squared, downward
    static constexpr double damping = 0.97;
    static constexpr int passes = 40;

    std::vector<Point> nodes;
    std::vector<Point> previous;
    // Rest length of the whole rope; each segment rests at length / (count - 1).
    double length = 0;
    // The share of a stretch correction that a free end takes on the last segment.
    double endWeight = 0;

    // `count` nodes evenly on the segment from `from` to `to`, at rest.
    static Rope straight(Point from, Point to, int count, double length, double endWeight);

    // A rope of fewer than two nodes, or whose lists differ in length, is left alone.
    void step(double dt, Point anchor, std::optional<Point> end);
};

}
