#pragma once

#include "core/World/Tint.h"
#include "platform/stage/SpriteNode.h"

#include <memory>

namespace dioravel {

// A still sprite whose tint is drawn into a copy of its picture once per change of tint, instead
// of being blended into every frame; it looks exactly as the same tint given to the sprite.
// A picture that someone else puts on the sprite becomes the untinted original.
class BakedTint {
public:
    explicit BakedTint(std::shared_ptr<SpriteNode> sprite)
        : m_sprite(std::move(sprite))
    {
    }

    void apply(const Tint& tint);
    const Tint& tint() const { return m_tint; }

    // The picture drawn with the tint, premultiplied, as the compositor would blend it.
    static Image tinted(const Texture& picture, const Tint& tint);

private:
    std::shared_ptr<SpriteNode> m_sprite;
    TexturePtr m_original;
    TexturePtr m_baked;
    Tint m_tint;
};

}
