#pragma once

#include "core/Lake/PixelLine.h"
#include "platform/stage/SpriteNode.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace dioravel {

// A sprite that shows a rendered pixel line where the line's rectangle says, with nearest
// filtering. It takes a new texture only when the picture changed, so a still line costs no redraw.
class LineSprite {
public:
    const std::shared_ptr<SpriteNode>& node() const { return m_node; }
    // Nothing hides the sprite.
    void show(std::optional<PixelLine::Picture> picture, Point offset = {});
    // The line through the points; its picture is rendered again only when its cells or its look
    // changed, so a line that moves within its cells costs no picture.
    void show(std::span<const Point> points, const PixelLine::Look& look);
    void hide() { show(std::nullopt); }

private:
    std::shared_ptr<SpriteNode> m_node = std::make_shared<SpriteNode>();
    // What the sprite shows, when it was drawn from points; the cells of the points asked for.
    std::optional<PixelLine::Look> m_look;
    std::vector<PixelLine::Cell> m_cells;
    std::vector<PixelLine::Cell> m_asked;
};

}
