/*
 * Shows a pixel line as a sprite and avoids needless work in two stages: unchanged cells skip the
 * rendering, and an unchanged picture keeps its texture.
 */
#include "core/Lake/LineSprite.h"

#include <cstring>

namespace dioravel {

namespace {

// Whether the texture holds exactly the image's pixels.
bool holds(const Texture& texture, const Image& image)
{
    // Sizes must match first, or the row comparison could read past the texture.
    if (texture.width() != image.width || texture.height() != image.height)
        return false;
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        if (std::memcmp(texture.row(y), image.pixel(0, y), rowBytes) != 0)
            return false;
    }
    return true;
}

}

void LineSprite::show(std::optional<PixelLine::Picture> picture, Point offset)
{
    // Forgets the last look, so that a later call with points can't mistake this picture for its
    // own.
    m_look.reset();
    if (!picture) {
        m_node->setHidden(true);
        return;
    }
    m_node->setHidden(false);
    m_node->setAnchorPoint({ 0, 0 });
    m_node->setPosition({ picture->rect.x - offset.x, picture->rect.y - offset.y });
    m_node->setSize({ picture->rect.width, picture->rect.height });
    if (const TexturePtr& shown = m_node->texture(); shown && holds(*shown, picture->image))
        return;
    m_node->setTexture(Texture::make(std::move(picture->image), Filtering::nearest));
}

void LineSprite::show(std::span<const Point> points, const PixelLine::Look& look)
{
    PixelLine::cellsOf(points, look.pixel, look.origin, m_asked);
    if (m_look == look && m_asked == m_cells)
        return;
    show(PixelLine::render(m_asked, look));
    // Set after the inner show(), which clears it. The swap keeps the drawn cells and reuses the
    // other buffer.
    m_look = look;
    std::swap(m_cells, m_asked);
}

}
