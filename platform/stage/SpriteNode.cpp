/*
 * Turns a sprite's state into the quad that is drawn. The setters return early when the new value
 * is the one held, and otherwise mark the node. setValue also flags the ordered value list as
 * stale; quad() rebuilds that list when it is stale or was made for another effect.
 */
#include "platform/stage/SpriteNode.h"

namespace dioravel {

namespace {

// The sprite's values in the order of its effect's attribute names. Out of line, so that a quad
// made without this, nearly every one, is made without saving what this would need.
[[gnu::noinline]] void orderValues(const SpriteNode& sprite, std::vector<float>& ordered, std::shared_ptr<const Effect>& orderedFor,
    bool& stale)
{
    ordered.clear();
    // A name without a value keeps its place as 0: for names "wave", "tint" with only "tint" set
    // to 2, the list is 0, 2.
    for (const std::string& attribute : sprite.effect()->attributes)
        ordered.push_back(sprite.value(attribute));
    orderedFor = sprite.effect();
    stale = false;
}

}

SpriteNode::SpriteNode(TexturePtr texture)
    : m_texture(std::move(texture))
{
    if (m_texture)
        m_size = m_texture->size();
}

SpriteNode::SpriteNode(TexturePtr texture, Size size)
    : m_texture(std::move(texture))
    , m_size(size)
{
}

SpriteNode::SpriteNode(Color color, Size size)
    : m_size(size)
    , m_color(color)
{
}

void SpriteNode::setTexture(TexturePtr texture)
{
    if (texture == m_texture)
        return;
    m_texture = std::move(texture);
    mark(Change::drawn);
}

void SpriteNode::setEffect(std::shared_ptr<Effect> effect)
{
    if (effect == m_effect)
        return;
    // The stale flag can stay as it is: quad() compares the effect with the one its list was made
    // for.
    m_effect = std::move(effect);
    mark(Change::drawn);
}

void SpriteNode::setValue(float value, std::string_view attribute)
{
    for (auto& [name, held] : m_attributeValues) {
        if (name == attribute) {
            if (sameBits(held, value))
                return;
            held = value;
            m_orderedStale = true;
            mark(Change::drawn);
            return;
        }
    }
    m_attributeValues.emplace_back(std::string(attribute), value);
    m_orderedStale = true;
    mark(Change::drawn);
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
    // Written as negations so that a NaN size gives no quad either.
    if (!(m_size.width > 0) || !(m_size.height > 0))
        return std::nullopt;
    // An effect's attribute names are set once.
    if (m_effect && (m_orderedStale || m_orderedFor != m_effect))
        orderValues(*this, m_orderedAttributes, m_orderedFor, m_orderedStale);
    Quad quad;
    // The position is the origin here: a 10 x 4 sprite with the default anchor gives -5, -2, 10,
    // 4.
    quad.rect = { -m_anchorPoint.x * m_size.width, -m_anchorPoint.y * m_size.height, m_size.width, m_size.height };
    quad.texture = m_texture.get();
    // The address of the sprite's own member, so it must not be used after the sprite is gone.
    quad.heldTexture = &m_texture;
    quad.color = m_color;
    quad.colorBlendFactor = m_colorBlendFactor;
    quad.blendMode = m_blendMode;
    if (m_effect) {
        quad.effect = m_effect.get();
        quad.attributes = m_orderedAttributes;
    }
    return quad;
}

}
