#pragma once

#include "platform/stage/BlendMode.h"
#include "platform/stage/Color.h"
#include "platform/stage/Effect.h"
#include "platform/stage/Node.h"
#include "platform/stage/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dioravel {

// A rectangle of size (in its own units) filled by its texture, stretched to the size and
// sampled as the texture's filtering says, or by its colour when it has no texture. The anchor point is the place of
// the position inside the rectangle, in units of the size (0, 0 lower-left).
// With a texture, colorBlendFactor f tints it: rgb' = mix(rgb, color.rgb * a, f), a' = a.
class SpriteNode : public Node {
public:
    SpriteNode() = default;
    // Sized as the texture.
    explicit SpriteNode(TexturePtr texture);
    SpriteNode(TexturePtr texture, Size size);
    SpriteNode(Color color, Size size);

    const TexturePtr& texture() const { return m_texture; }
    void setTexture(TexturePtr texture);
    const Size& size() const { return m_size; }
    void setSize(Size size) { markIfChanged(m_size, size, Change::drawn); }
    const Point& anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(Point anchor) { markIfChanged(m_anchorPoint, anchor, Change::drawn); }
    const Color& color() const { return m_color; }
    void setColor(Color color) { markIfChanged(m_color, color, Change::drawn); }
    double colorBlendFactor() const { return m_colorBlendFactor; }
    void setColorBlendFactor(double factor) { markIfChanged(m_colorBlendFactor, factor, Change::drawn); }
    BlendMode blendMode() const { return m_blendMode; }
    void setBlendMode(BlendMode mode) { markIfChanged(m_blendMode, mode, Change::drawn); }
    // Replaces the tint; see Effect. Its uniforms tell their own changes.
    const std::shared_ptr<Effect>& effect() const { return m_effect; }
    void setEffect(std::shared_ptr<Effect> effect);

    void setValue(float value, std::string_view attribute);
    // 0 when not set.
    float value(std::string_view attribute) const;

    std::optional<Quad> quad() const override;

private:
    TexturePtr m_texture;
    Size m_size;
    Point m_anchorPoint { 0.5, 0.5 };
    Color m_color = Color::white();
    double m_colorBlendFactor = 0;
    BlendMode m_blendMode = BlendMode::alpha;
    std::shared_ptr<Effect> m_effect;
    std::vector<std::pair<std::string, float>> m_attributeValues;
    // The values in the order of the effect's attribute names, worked out again only when the
    // effect or a value changed. Holding the effect keeps another from taking its address.
    mutable std::vector<float> m_orderedAttributes;
    mutable std::shared_ptr<const Effect> m_orderedFor;
    mutable bool m_orderedStale = true;
};

}
