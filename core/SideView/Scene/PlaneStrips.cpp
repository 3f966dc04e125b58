/*
 * Cuts a plane's picture into horizontal bands and keeps their sprites in step with the plane,
 * which is held here but out of the tree. The constructor cuts and then syncs; a later sync copies
 * the plane's state to the bands, after cutting again if the picture was swapped. A null parent
 * means that the plane draws itself and syncing does nothing.
 */
#include "core/SideView/Scene/PlaneStrips.h"

#include <algorithm>
#include <cstring>

namespace dioravel {

namespace {

// The most texels a band holds: the stage compares the texels of a moved sprite this small, and
// draws a larger one again whole at both places.
constexpr int bandTexels = 256 * 256;

// Compares the row with itself shifted by one texel of four bytes: when each texel equals its
// right neighbour, all are equal. A row one texel wide compares no bytes and counts as one colour.
bool oneColour(const Texture& texture, int row)
{
    const std::uint8_t* texels = texture.row(row);
    return std::memcmp(texels, texels + 4, std::size_t(texture.width() - 1) * 4) == 0;
}

}

PlaneStrips::PlaneStrips(std::shared_ptr<SpriteNode> plane, ShownWindow window)
    : m_plane(std::move(plane))
    , m_window(window)
{
    const TexturePtr& texture = m_plane->texture();
    if (!m_plane->parent() || !texture || texture->empty() || m_plane->size() != texture->size()
        || m_plane->anchorPoint() != Point { 0, 0 } || m_plane->xScale() != 1 || m_plane->yScale() != 1
        || m_plane->zRotation() != 0 || m_plane->effect() || !m_plane->children().empty())
        return;
    m_parent = m_plane->parent();
    cut();
    m_plane->removeFromParent();
    sync();
}

void PlaneStrips::cut()
{
    for (const auto& band : m_bands)
        band->removeFromParent();
    m_bands.clear();
    m_cuts.clear();
    m_cutFrom = m_plane->texture();
    const Texture& texture = *m_cutFrom;
    const PixelBox& content = texture.content();
    const int width = texture.width();
    const int height = texture.height();
    // A picture 896 wide gets at most 73 rows a band; one wider than the limit still gets one row,
    // so the loop below moves on.
    const int most = std::max(1, bandTexels / width);
    int top = content.top;
    while (top < content.bottom) {
        bool plain = oneColour(texture, top);
        int bottom = top + 1;
        while (bottom < content.bottom && bottom - top < most && oneColour(texture, bottom) == plain)
            ++bottom;
        // Rows count from the top but the unit rectangle from the bottom: rows 100 to 172 of 512
        // start at 339/512.
        Rect unit { 0, double(height - bottom) / height, 1, double(bottom - top) / height };
        auto band = std::make_shared<SpriteNode>(Texture::sub(m_cutFrom, unit), Size { double(width), double(bottom - top) });
        band->setAnchorPoint({ 0, 0 });
        band->setPosition(m_plane->position());
        m_parent->addChild(band);
        m_bands.push_back(std::move(band));
        m_cuts.push_back({ top, plain });
        top = bottom;
    }
}

void PlaneStrips::sync()
{
    if (!m_parent)
        return;
    if (m_plane->texture() != m_cutFrom) {
        // A picture of another size is drawn whole again, by the plane itself.
        if (!m_plane->texture() || m_plane->texture()->size() != m_cutFrom->size()) {
            for (const auto& band : m_bands)
                band->removeFromParent();
            m_bands.clear();
            m_parent->addChild(m_plane);
            m_parent = nullptr;
            return;
        }
        cut();
    }
    const Point& corner = m_plane->position();
    const double width = m_cutFrom->width();
    const double height = m_cutFrom->height();
    for (std::size_t k = 0; k < m_bands.size(); ++k) {
        SpriteNode& band = *m_bands[k];
        double x = corner.x;
        // Both places must span the window: the band's own, or it would leave a gap, and the
        // plane's, or its edge should be showing.
        if (m_cuts[k].plain && m_window.spannedBy(band.position().x, width) && m_window.spannedBy(corner.x, width))
            x = band.position().x;
        band.setPosition({ x, corner.y + height - m_cuts[k].top - band.size().height });
        band.setZPosition(m_plane->zPosition());
        band.setAlpha(m_plane->alpha());
        band.setHidden(m_plane->isHidden());
        band.setColor(m_plane->color());
        band.setColorBlendFactor(m_plane->colorBlendFactor());
        band.setBlendMode(m_plane->blendMode());
    }
}

}
