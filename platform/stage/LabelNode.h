#pragma once

#include "platform/stage/Color.h"
#include "platform/stage/Node.h"
#include "platform/stage/Texture.h"

#include <string>
#include <utility>

namespace dioravel {

// One line of text in the labels' face, the monospace DejaVu Sans Mono Bold (other characters
// from the system's fallback fonts), fontSize units per em, its baseline at the node's y.
// Characters that would draw nothing or reorder the line show a visible stand-in.
class LabelNode : public Node {
public:
    enum class HorizontalAlignment {
        center,
        left,
        right,
    };

    LabelNode() = default;
    explicit LabelNode(std::string text)
        : m_text(std::move(text))
    {
    }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { markIfChanged(m_fontSize, size, Change::drawn); }
    const Color& fontColor() const { return m_fontColor; }
    void setFontColor(Color color) { markIfChanged(m_fontColor, color, Change::drawn); }
    HorizontalAlignment horizontalAlignmentMode() const { return m_horizontalAlignmentMode; }
    void setHorizontalAlignmentMode(HorizontalAlignment mode) { markIfChanged(m_horizontalAlignmentMode, mode, Change::drawn); }

    std::optional<Quad> quad() const override;

private:
    std::string m_text;
    double m_fontSize = 32;
    Color m_fontColor = Color::white();
    HorizontalAlignment m_horizontalAlignmentMode = HorizontalAlignment::center;

    // The text drawn once per change of text, size or colour.
    struct Drawn {
        std::string text;
        double fontSize = 0;
        Color fontColor;
        TexturePtr texture;
        Rect rect;
    };
    mutable Drawn m_drawn;
};

}
