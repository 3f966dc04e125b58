#pragma once

#include "platform/stage/Color.h"
#include "platform/stage/Texture.h"

#include <cstdint>

namespace dioravel {

// Nearest sampling of a sprite's texture in its own unit square (u right, v up), clamped to the
// edge. A sprite without texture samples as its plain colour.
class TextureSampler {
public:
    TextureSampler(const Texture* texture, Pixel plain)
        : m_texture(texture)
        , m_plain(plain)
    {
    }
    // Inline: effects call it for every pixel they cover.
    Pixel sample(float u, float v) const
    {
        if (!m_texture)
            return m_plain;
        int width = m_texture->width();
        int height = m_texture->height();
        if (width <= 0 || height <= 0)
            return {};
        // The texel whose square holds (u, v); v counts up, rows down.
        int x = texelIndex(u, width);
        int y = texelIndex(1 - double(v), height);
        const std::uint8_t* texel = m_texture->row(y) + x * 4;
        return { texel[0], texel[1], texel[2], texel[3] };
    }
    // The texels of the row that sample(u, v) reads for any u, or none without a texture: an
    // effect that samples along one row finds it once. Texel x lies 4 x bytes on.
    const std::uint8_t* rowAt(float v) const
    {
        if (!m_texture || m_texture->empty())
            return nullptr;
        return m_texture->row(texelIndex(1 - double(v), m_texture->height()));
    }
    // The column that sample(u, v) reads.
    int columnAt(float u) const { return m_texture ? texelIndex(u, m_texture->width()) : 0; }

    int width() const { return m_texture ? m_texture->width() : 1; }
    // The texture sampled, or none for a plain colour.
    const Texture* texture() const { return m_texture; }
    int height() const { return m_texture ? m_texture->height() : 1; }

private:
    const Texture* m_texture;
    Pixel m_plain;
};

}
