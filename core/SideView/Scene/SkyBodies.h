#pragma once

#include "core/Primitives/RGBA.h"
#include "platform/image/Image.h"

#include <span>

namespace dioravel {

class Node;

// The pictures of the sun, the moon and the star field, and where a body stands on its arc.
namespace SkyBodies {

struct Spot {
    int x = 0;
    int y = 0; // from the bottom
};

inline constexpr RGBA sunFill { 255, 229, 138, 255 };
inline constexpr RGBA sunRim { 245, 185, 66, 255 };
inline constexpr RGBA moonFill { 230, 232, 240, 255 };
inline constexpr RGBA moonRim { 196, 200, 216, 255 };
inline constexpr Spot moonSpots[] { { 3, 6 }, { 6, 3 }, { 6, 4 } };
inline constexpr int starCount = 80;

// An n x n disc: fill inside, a rim about 1.5 pixels wide, the spots in the rim colour.
Image disc(int size, RGBA fill, RGBA rim, std::span<const Spot> spots = {});
// 896 x 512 with the same 80 stars in every run, in the top 332 rows.
Image stars();

// Shows the body (anchor at its lower-left) on the arc at fraction f of its time, or hides it
// when f lies outside 0...1 or is not a number.
void place(Node& body, double fraction, int size);

}

}
