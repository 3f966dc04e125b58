#include "platform/stage/ShapeNode.h"

namespace dioravel {

std::shared_ptr<ShapeNode> ShapeNode::polyline(std::vector<Point> points) { return std::make_shared<ShapeNode>(std::move(points), false); }

std::shared_ptr<ShapeNode> ShapeNode::rect(const Rect& rect)
{
    return std::make_shared<ShapeNode>(std::vector<Point> { { rect.minX(), rect.minY() }, { rect.maxX(), rect.minY() },
                                           { rect.maxX(), rect.maxY() }, { rect.minX(), rect.maxY() } },
        true);
}

std::shared_ptr<ShapeNode> ShapeNode::ellipse(const Rect& rect) { return std::make_shared<ShapeNode>(std::vector<Point> {}, true); }

std::optional<Quad> ShapeNode::quad() const { return std::nullopt; }

}
