#pragma once

#include "platform/stage/Geometry.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dioravel::IconLayout {

// Points: an icon is a square centred on its position, its label in the strip below it.
inline constexpr double iconSide = 64;
// Two lines of a name on their backing.
inline constexpr double labelHeight = 32;
// The grid that items without a position fill, in columns from the top-right corner.
inline constexpr double cellWidth = 96;
inline constexpr double cellHeight = 104;
inline constexpr double margin = 16;

// The icon square of an icon centred at `centre`.
Rect frame(Point centre);
// The label strip under it, as wide as a grid cell.
Rect labelFrame(Point centre);
// What a click may land on: the square and its label.
Rect hitFrame(Point centre);
bool contains(const Rect& rect, Point point);

// The centre nearest to `centre` at which the icon and its label lie within `area`, in whole points.
Point inside(const Rect& area, Point centre);

// The centre of grid slot `index` in `area` (the primary screen's visible frame).
Point slot(const Rect& area, std::size_t index);

// The grid slot of `area` nearest to `target` whose icon and label clear every centre in `taken`;
// nothing when the grid is full.
std::optional<Point> freeSlotNear(const Rect& area, std::span<const Point> taken, Point target);

// The centres of `count` items in listing order. An item's known place stays when it lies on one
// of `screens` (or none are given); a known place on none of them (its monitor gone, or the scale
// changed the screens' size in points) gives way to the free slot of `area` nearest to where
// inside() brings it, so that such icons do not pile up (to that point itself with the grid full);
// an item with no known place takes the next grid slot that no place sits in.
std::vector<Point> place(std::size_t count, const std::function<std::optional<Point>(std::size_t)>& known, const Rect& area,
    std::span<const Rect> screens = {});

}
