#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/SpriteNode.h"

#include <cmath>
#include <limits>

namespace dioravel {

// The part of the art a screen shows, in art pixels from the art's bottom-left corner, y up: what
// lies wholly outside draws nothing, so it need not be moved, animated or tracked. By default all
// of the plane.
class ShownWindow {
public:
    ShownWindow() = default;

    // What a view `viewSize` art pixels large shows of an art `artWidth` wide when it stands on the
    // art's bottom edge, centred on it. Its edges widen to whole art pixels and one more each way,
    // for the view's rounding of its art pixels to its device pixels.
    static ShownWindow of(Size viewSize, double artWidth)
    {
        double left = (artWidth - viewSize.width) / 2;
        return ShownWindow(std::floor(left) - 1, -1, std::ceil(left + viewSize.width) + 1, std::ceil(viewSize.height) + 1);
    }

    // Whether any of the rectangle with its bottom-left corner at (x, y) lies inside.
    bool meets(double x, double y, double width, double height) const
    {
        return x + width > m_left && x < m_right && y + height > m_bottom && y < m_top;
    }
    bool meets(Point corner, Size size) const { return meets(corner.x, corner.y, size.width, size.height); }
    // Whether a stretch from x, `width` wide, holds every column.
    bool spannedBy(double x, double width) const { return x <= m_left && x + width >= m_right; }

    // Puts a sprite anchored at its bottom-left corner there when it shows any of itself, else
    // hides it where it was; whether it shows.
    bool place(SpriteNode& sprite, Point corner) const
    {
        bool shown = meets(corner, sprite.size());
        sprite.setHidden(!shown);
        if (shown)
            sprite.setPosition(corner);
        return shown;
    }

private:
    ShownWindow(double left, double bottom, double right, double top)
        : m_left(left)
        , m_bottom(bottom)
        , m_right(right)
        , m_top(top)
    {
    }

    static constexpr double far = std::numeric_limits<double>::infinity();
    double m_left = -far;
    double m_bottom = -far;
    double m_right = far;
    double m_top = far;
};

}
