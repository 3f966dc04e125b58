#pragma once

#include "core/Primitives/RGBA.h"

#include <optional>
#include <string_view>

namespace dioravel {

class Canvas;

// Capital letters three pixels wide and five tall, for lettering on props. Every character takes
// a cell four pixels wide; characters without a glyph (all but A to Z) leave their cell empty.
namespace TinyFont {

inline constexpr int cellWidth = 4;
inline constexpr int glyphWidth = 3;
inline constexpr int glyphHeight = 5;

// Letters the text upper-cased, from column x and row y; the shine, when given, is drawn under
// each glyph one pixel right and one down.
void draw(std::string_view text, Canvas& canvas, int x, int y, RGBA colour,
    std::optional<RGBA> shine = std::nullopt);

}

}
