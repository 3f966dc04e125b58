#pragma once

#include "core/Lake/PixelLine.h"
#include "platform/stage/SpriteNode.h"

#include <memory>
#include <optional>

namespace dioravel {

// A sprite that shows a rendered pixel line where the line's rectangle says, with nearest
// filtering. It takes a new texture only when the picture changed, so a still line costs no redraw.
class LineSprite {
public:
    const std::shared_ptr<SpriteNode>& node() const { return m_node; }
    // Nothing hides the sprite.
    void show(std::optional<PixelLine::Picture> picture, Point offset = {});
    void hide() { m_node->setHidden(true); }

private:
    std::shared_ptr<SpriteNode> m_node = std::make_shared<SpriteNode>();
};

}
