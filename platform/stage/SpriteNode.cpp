#include "platform/stage/SpriteNode.h"

namespace dioravel {

SpriteNode::SpriteNode(TexturePtr texture)
    : texture(std::move(texture))
{
    if (this->texture)
        size = this->texture->size();
}

SpriteNode::SpriteNode(TexturePtr texture, Size size)
    : texture(std::move(texture))
    , size(size)
{
}

SpriteNode::SpriteNode(Color color, Size size)
    : size(size)
    , color(color)
{
}

void SpriteNode::setValue(float value, std::string_view attribute)
{
    m_orderedStale = true;
    for (auto& [name, held] : m_attributeValues) {
        if (name == attribute) {
            held = value;
            return;
        }
    }
    m_attributeValues.emplace_back(std::string(attribute), value);
}

float SpriteNode::value(std::string_view attribute) const
{
    for (const auto& [name, held] : m_attributeValues) {
        if (name == attribute)
            return held;
    }
    return 0;
}

std::optional<Quad> SpriteNode::quad() const
{
    if (!(size.width > 0) || !(size.height > 0))
        return std::nullopt;
    Quad quad;
    quad.rect = { -anchorPoint.x * size.width, -anchorPoint.y * size.height, size.width, size.height };
    quad.texture = texture.get();
    quad.heldTexture = &texture;
    quad.color = color;
    quad.colorBlendFactor = colorBlendFactor;
    quad.blendMode = blendMode;
    if (effect) {
        quad.effect = effect.get();
        // An effect's attribute names are set once.
        if (m_orderedStale || m_orderedFor != effect) {
            m_orderedAttributes.clear();
            for (const std::string& attribute : effect->attributes)
                m_orderedAttributes.push_back(value(attribute));
            m_orderedFor = effect;
            m_orderedStale = false;
        }
        quad.attributes = m_orderedAttributes;
    }
    return quad;
}

}
