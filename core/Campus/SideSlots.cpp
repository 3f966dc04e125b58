/*
 * Picks a starting column and height from the icons already there, then walks a grid down and
 * leftwards, collecting the places no icon takes.
 */
#include "core/Campus/SideSlots.h"

#include <algorithm>
#include <cmath>

namespace dioravel::SideSlots {

std::vector<Point> find(std::span<const Point> others, std::size_t wanted, const Rect& frame, double top)
{
    double column = frame.maxX() - edgeInset;
    if (!others.empty()) {
        double rightmost = std::max_element(others.begin(), others.end(), [](Point a, Point b) { return a.x < b.x; })->x;
        if (rightmost > frame.midX())
            column = rightmost;
    }
    // The topmost icon in the column sets the start; without one, firstSlot does.
    double start = top + firstSlot;
    bool found = false;
    for (Point other : others) {
        if (std::abs(other.x - column) < columnReach) {
            start = found ? std::min(start, other.y) : other.y;
            found = true;
        }
    }
    auto occupied = [&others](Point place) {
        return std::any_of(others.begin(), others.end(),
            [place](Point other) { return std::abs(other.x - place.x) < taken && std::abs(other.y - place.y) < taken; });
    };
    std::vector<Point> slots;
    const double bottom = top + frame.height - margin;
    // The count is tested between columns. With a frame from 0 to 1440, height 900, top 0 and no
    // icons, the column is 1361 and y runs 65, 183, up to 773, as 891 passes the bottom of 840;
    // the next column is 1251.
    for (; slots.size() < wanted && column > frame.x + margin; column -= columnSpacing) {
        for (double y = start; y <= bottom; y += slotSpacing) {
            if (!occupied({ column, y }))
                slots.push_back({ column, y });
        }
    }
    return slots;
}

}
