#pragma once

#include "core/Primitives/Canvas.h"
#include "platform/stage/Color.h"
#include "platform/stage/Node.h"
#include "platform/stage/Texture.h"

#include <memory>
#include <string>
#include <string_view>

namespace dioravel::SceneNodes {

// The z of the props' and the avatar's shadows: over the ground, under everything standing on it.
inline constexpr double shadowZ = -5000;

// A palette colour as an opaque stage colour.
inline Color opaque(RGBA c) { return { c.r / 255.0, c.g / 255.0, c.b / 255.0, 1 }; }

// Wraps a canvas as a nearest-filtered texture.
inline TexturePtr texture(const Canvas& canvas) { return Texture::make(canvas.image(), Filtering::nearest); }

// Stores a content-layer tag on a node and hands it back.
template<typename N>
std::shared_ptr<N> tagLayer(std::shared_ptr<N> node, std::string_view layer)
{
    node->userData[std::string(Node::layerKey)] = std::string(layer);
    return node;
}

}
