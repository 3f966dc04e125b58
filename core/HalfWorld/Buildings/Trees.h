#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/Primitives/RGBA.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The trees and undergrowth of the built-in village, painted from fixed ramps (darkest first) and
// one fixed light: they never read the world palette, so the same arguments give the same pixels
// in every world. Seeds are non-negative; scales positive.
namespace dioravel::Trees {

inline constexpr std::array<RGBA, 6> bark { { { 36, 22, 12, 255 }, { 62, 39, 22, 255 }, { 90, 58, 33, 255 }, { 119, 80, 46, 255 },
    { 147, 104, 61, 255 }, { 176, 132, 84, 255 } } };
inline constexpr std::array<RGBA, 8> leaf { { { 22, 41, 12, 255 }, { 36, 70, 26, 255 }, { 49, 96, 31, 255 }, { 67, 124, 37, 255 },
    { 90, 154, 44, 255 }, { 120, 181, 58, 255 }, { 157, 206, 82, 255 }, { 196, 226, 122, 255 } } };
inline constexpr std::array<RGBA, 8> leafWarm { { { 42, 42, 12, 255 }, { 69, 72, 26, 255 }, { 95, 102, 32, 255 }, { 124, 133, 38, 255 },
    { 157, 165, 48, 255 }, { 189, 194, 63, 255 }, { 216, 212, 94, 255 }, { 237, 231, 154, 255 } } };
inline constexpr std::array<RGBA, 8> blossom { { { 74, 24, 48, 255 }, { 122, 46, 82, 255 }, { 164, 70, 111, 255 }, { 201, 100, 143, 255 },
    { 226, 135, 174, 255 }, { 242, 169, 200, 255 }, { 251, 201, 222, 255 }, { 255, 230, 240, 255 } } };
inline constexpr std::array<RGBA, 8> pineShades { { { 11, 32, 27, 255 }, { 18, 50, 40, 255 }, { 26, 69, 53, 255 }, { 35, 90, 67, 255 },
    { 46, 112, 82, 255 }, { 62, 136, 98, 255 }, { 88, 162, 118, 255 }, { 128, 190, 147, 255 } } };

// The unit direction toward the light: x right, y down, z toward the viewer.
struct Light {
    double x, y, z;
};
const Light& light();

// A broadleaf tree of nine sphere-shaded lobes on a rooted trunk with three limbs, in a ramp of at
// least 2 shades, with fruit when a colour is given. Scale 1 is 168 x 200.
PropArt broadleaf(std::int64_t seed, double scale, std::span<const RGBA> shades, std::optional<RGBA> fruit = std::nullopt);
// A pine of six needle tiers. Scale 1 is 124 x 214.
PropArt pine(std::int64_t seed, double scale);

// A sawn stump with a ringed cut face, 48 x 40; the seed varies only the grain.
PropArt stump(std::int64_t seed);
// A fallen log with a sawn end and moss, 70 x 30; the seed varies only the grain.
PropArt log(std::int64_t seed);
// A fern of seven drooping fronds, 40 x 30.
PropArt fern(std::int64_t seed);

}
