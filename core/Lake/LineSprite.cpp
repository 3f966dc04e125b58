#include "core/Lake/LineSprite.h"

namespace dioravel {

void LineSprite::show(std::optional<PixelLine::Picture> picture, Point offset)
{
    if (!picture) {
        m_node->isHidden = true;
        return;
    }
    m_node->isHidden = false;
    m_node->anchorPoint = { 0, 0 };
    m_node->position = { picture->rect.x - offset.x, picture->rect.y - offset.y };
    m_node->size = { picture->rect.width, picture->rect.height };
    if (m_last && m_last->image == picture->image && m_node->texture)
        return;
    m_node->texture = Texture::make(picture->image, Filtering::nearest);
    m_last = std::move(picture);
}

}
