#include "core/SideView/Scene/BakedTint.h"

#include "platform/stage/PixelMath.h"

namespace dioravel {

Image BakedTint::tinted(const Texture& picture, const Tint& tint)
{
    PixelMath::Shade shade({ tint.r, tint.g, tint.b, 1 }, tint.f, 255);
    Image image = Image::blank(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = picture.row(y);
        std::uint8_t* out = image.pixel(0, y);
        for (int x = 0; x < picture.width(); ++x)
            shade.apply(in + x * 4, out + x * 4);
    }
    return image;
}

void BakedTint::apply(const Tint& tint)
{
    const bool showsBaked = m_baked && m_sprite->texture() == m_baked;
    if (!showsBaked)
        m_original = m_sprite->texture();
    m_sprite->setColor(Color::white());
    m_sprite->setColorBlendFactor(0);
    // The same tint of the same picture would bake the same bytes into a new texture, which the
    // renderer cannot tell from another: the whole plane, and all over it, drawn again, once a
    // minute while the light of the hour holds.
    if (showsBaked && tint == m_tint)
        return;
    m_tint = tint;
    if (!m_original || Color::toByte(tint.f) == 0) {
        m_sprite->setTexture(m_original);
        m_baked = nullptr;
        tint.apply(*m_sprite);
        return;
    }
    m_baked = Texture::make(tinted(*m_original, tint), m_original->filtering());
    m_sprite->setTexture(m_baked);
}

}
