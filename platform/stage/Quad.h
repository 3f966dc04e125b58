#pragma once

#include "platform/stage/BlendMode.h"
#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <span>

namespace dioravel {

struct Effect;

// What a node draws: a rectangle of its own coordinates filled by a texture (or a plain colour).
// It points into the node, so it is used at once, while the node stays as it is.
struct Quad {
    Rect rect;
    const Texture* texture = nullptr;
    // The node's own hold on that texture, where it has one: the renderer may keep the texture
    // to tell which of its texels the next one the node shows changes.
    const TexturePtr* heldTexture = nullptr;
    // The fill without a texture; the tint colour with one.
    Color color = Color::white();
    double colorBlendFactor = 0;
    BlendMode blendMode = BlendMode::alpha;
    const Effect* effect = nullptr;
    std::span<const float> attributes;
};

}
