#pragma once

#include "platform/stage/Geometry.h"

#include <cstddef>
#include <span>
#include <vector>

// Free places for course folders in columns near the right edge of the primary screen, beside
// the Desktop's other icons. Desktop positions (y down).
namespace dioravel::SideSlots {

inline constexpr double edgeInset = 79; // the column of its own, from the right edge
inline constexpr double columnReach = 20; // icons this close in x stand in the column
inline constexpr double firstSlot = 65; // below the top edge, in an empty column
inline constexpr double slotSpacing = 118;
inline constexpr double taken = 50; // another icon closer than this in x and in y takes a place
inline constexpr double margin = 60; // columns stay right of it, slots above it
inline constexpr double columnSpacing = 110;

// At least `wanted` places when the screen has room for them (a column once begun is filled to
// its bottom), in the order they are found: down a column, then the next column to the left.
// The first column is the right-most column of `others` when it lies in the screen's right
// half, else one of its own near the right edge; every column starts at the top of that column.
std::vector<Point> find(std::span<const Point> others, std::size_t wanted, const Rect& frame, double top);

}
