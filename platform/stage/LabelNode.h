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
    explicit LabelNode(std::string text) : text(std::move(text)) { }

    std::string text;
    double fontSize = 32;
    Color fontColor = Color::white();
    HorizontalAlignment horizontalAlignmentMode = HorizontalAlignment::center;

    std::optional<Quad> quad() const override;

private:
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
