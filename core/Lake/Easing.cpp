/*
 * Builds an action that places a node along a straight line, its progress shaped by a curve.
 */
#include "core/Lake/Easing.h"

#include "platform/stage/Node.h"

#include <algorithm>

namespace dioravel::Easing {

Action move(Point from, Point to, double duration, Curve curve)
{
    return Action::customAction(duration, [from, to, duration, curve](Node& node, double elapsed) {
        // A duration of zero or less counts as finished, which avoids the division.
        double k = curve(duration > 0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1);
        node.setPosition({ from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k });
    });
}

}
