#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <array>
#include <cstdint>
#include <vector>

// The leafy trees of generated worlds, in the leaves and bark of the paint context's palette.
namespace dioravel::Greenery {

// Eight leaf shades, darkest first: a deep shade, the palette's six leaves, a sunlit one.
std::array<RGBA, 8> leafRamp(const PaintContext& paint);

// Everything a tree draws from its generator, before a pixel is painted.
struct TreeShape {
    struct Blob {
        double x, y, r; // a leaf cluster: centre and radius
    };
    struct Branch {
        double angle; // -pi/2 points straight up
        int steps;
    };
    int variant = 0; // seed mod 4
    int width = 0;
    int height = 0;
    double cx = 0, cy = 0; // the crown centre
    double rx = 0, ry = 0; // the crown radii
    std::vector<Branch> branches;
    std::vector<Blob> blobs; // by centre y, top first
    std::vector<PropArt::Point> glints; // spots that turn to the sunlit shade where they show leaf[6]
};
TreeShape treeShape(std::int64_t seed, double scale);

// A broadleaf tree of one of four crown shapes (seed mod 4), lit from the upper left. The seed is
// non-negative, the scale positive (the placers pass 0.75 ... 1.0).
PropArt tree(std::int64_t seed, double scale, const PaintContext& paint);

}
