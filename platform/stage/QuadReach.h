#pragma once

#include "platform/stage/Affine.h"
#include "platform/stage/Geometry.h"

#include <utility>

namespace dioravel {

// Where a quad mapped into target pixels (x right, y down) lies along bands of rows: the columns
// it reaches, widened by a margin far beyond any rounding of the per-pixel coverage test, so
// that testing only those columns covers exactly the pixels testing all of them would.
class QuadReach {
public:
    static constexpr int margin = 2;

    QuadReach(const Affine& map, const Rect& rect)
        : m_corners { map.apply({ rect.minX(), rect.minY() }), map.apply({ rect.maxX(), rect.minY() }),
            map.apply({ rect.maxX(), rect.maxY() }), map.apply({ rect.minX(), rect.maxY() }) }
    {
    }

    // Corners that are not numbers bound nothing.
    bool isFinite() const
    {
        for (const Point& corner : m_corners) {
            if (!std::isfinite(corner.x) || !std::isfinite(corner.y))
                return false;
        }
        return true;
    }

    // Columns [first, end) that pixels of rows top ... bottom - 1 may be covered in; first >= end
    // when the quad does not reach those rows.
    std::pair<int, int> columns(int top, int bottom) const
    {
        // The quad is convex: its part inside the band spans from the leftmost to the rightmost
        // of the corners inside the band and of the points where edges cross the band's sides.
        double low = 0;
        double high = 0;
        bool any = false;
        auto reach = [&](double x) {
            low = any ? std::min(low, x) : x;
            high = any ? std::max(high, x) : x;
            any = true;
        };
        for (int i = 0; i < 4; ++i) {
            const Point& a = m_corners[i];
            const Point& b = m_corners[(i + 1) % 4];
            if (a.y >= top && a.y <= bottom)
                reach(a.x);
            for (double side : { double(top), double(bottom) }) {
                if ((a.y < side && b.y > side) || (a.y > side && b.y < side))
                    reach(a.x + (side - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        if (!any)
            return { 0, 0 };
        return { firstCovered(low) - margin, firstCovered(high) + margin };
    }

private:
    Point m_corners[4];
};

}
