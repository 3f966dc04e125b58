#pragma once

#include "core/HalfWorld/Scene/WalkGrid.h"

#include <optional>
#include <vector>

// The avatar's path finding over a walk grid: a cost flood from its tile (Dijkstra over eight
// neighbours, level and stairs rules), line-of-sight shortening of tile paths, and the tile
// chains between them.
namespace dioravel::PathPlanner {

struct Flood {
    std::vector<int> prev; // -1 for the start, -2 for tiles never reached
    std::vector<double> dist; // +infinity for tiles never reached
    std::vector<int> reached; // in the order they were settled, start first
    int start = 0;
};

// Costs of every tile reachable from the tile under `from`; none when `from` lies outside the
// map. Within `bounds` when it holds the start tile's centre; when it does not, each step to a
// tile outside costs 40 more.
std::optional<Flood> flood(const WalkGrid& grid, Point from, const std::optional<Rect>& bounds);

// The tile centres from the start (excluded) to `goal`, nearest first.
std::vector<Point> chain(const WalkGrid& grid, const Flood& flood, int goal);

// Whether the avatar's body can go straight from a to b.
bool clearSegment(const WalkGrid& grid, Point a, Point b);

// Drops the waypoints that a straight walk can skip; never passes a point on stairs.
std::vector<Point> stringPull(const WalkGrid& grid, Point start, const std::vector<Point>& points);

}
