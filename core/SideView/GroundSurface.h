#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace dioravel {

struct GroundSurface;

// Where the avatar can get from one surface onto `surface`: its columns lo ... hi.
struct SurfaceLink {
    const GroundSurface* surface = nullptr; // owned by the profile
    int lo = 0;
    int hi = 0;
};

// One walkable run of top-edge heights, left to right. Surfaces are compared by identity.
struct GroundSurface {
    int startX = 0;
    std::vector<int> heights; // never empty
    bool isRaised = false;
    std::vector<SurfaceLink> links;
    std::vector<bool> connector; // per column: part of a thin slanted connector

    int count() const { return int(heights.size()); }
    int lastX() const { return startX + count() - 1; }
    bool covers(int x) const { return x >= startX && x <= lastX(); }
    // Outside the span the height of the nearer end.
    int height(int x) const { return heights[std::size_t(std::clamp(x - startX, 0, count() - 1))]; }
    int clampColumn(int x) const { return std::clamp(x, startX, lastX()); }

    bool isConnector(int x) const
    {
        if (!covers(x))
            return false;
        auto index = std::size_t(x - startX);
        return index < connector.size() && connector[index];
    }

    // Level enough to stand or sit on: no connector, heights over x - halfWidth ... x + halfWidth
    // (held inside the surface) varying by at most maxRise.
    bool isFlat(int x, int halfWidth, int maxRise) const
    {
        if (!covers(x) || isConnector(x))
            return false;
        int lo = std::max(x - halfWidth, startX);
        int hi = std::min(x + halfWidth, lastX());
        auto first = heights.begin() + (lo - startX);
        auto last = heights.begin() + (hi - startX) + 1;
        auto [low, high] = std::minmax_element(first, last);
        return *high - *low <= maxRise;
    }
};

}
