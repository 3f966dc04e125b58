#include "core/Lake/LineSprite.h"

namespace dioravel {

void LineSprite::show(std::optional<PixelLine::Picture> picture, Point offset)
{
    if (!picture) {
        m_node->setHidden(true);
        return;
    }
    m_node->setHidden(false);
    m_node->setAnchorPoint({ 0, 0 });
    m_node->setPosition({ picture->rect.x - offset.x, picture->rect.y - offset.y });
    m_node->setSize({ picture->rect.width, picture->rect.height });
    if (m_last && m_last->image == picture->image && m_node->texture())
        return;
    m_node->setTexture(Texture::make(picture->image, Filtering::nearest));
    m_last = std::move(picture);
}

}
