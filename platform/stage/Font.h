#pragma once

#include "platform/base/Result.h"
#include "platform/text/BidiRun.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dioravel {

// One line of text, 0...255 a pixel, rows from the top.
struct TextRaster {
    int width = 0;
    int height = 0;
    // Rows from the top down to the baseline.
    int ascent = 0;
    // The ink of every glyph but the colour ones.
    std::vector<std::uint8_t> coverage;
    // Colour glyphs (emoji), 4 bytes a pixel, R, G, B and alpha premultiplied; empty when the
    // line has none.
    std::vector<std::uint8_t> colour;
    // Glyphs drawn as the font's "missing" box: characters no installed font has.
    int missingGlyphs = 0;
    // Glyphs that put ink on the line, the missing boxes left out: none when the text draws as
    // nothing a reader could see.
    int inkedGlyphs = 0;
};

// Labels, in the fonts the system chooses (fontconfig) with its fallback for every character,
// shaped (HarfBuzz) and laid out right to left where the text asks (the bidirectional algorithm).
namespace Font {

// The face a label prefers; characters it lacks come from the system's other fonts.
enum class Style {
    // DejaVu Sans Mono Bold: the world's labels and menus.
    monoBold,
    // DejaVu Sans: the Desktop's names.
    sans,
};

inline constexpr int maxPixelSize = 512;
// Longer lines are cut at this width.
inline constexpr int maxWidth = 16384;

// The text (UTF-8) at pixelSize pixels per em, smoothed; its width is the advance of the line.
// One line of a broken paragraph takes the paragraph's direction.
Result<TextRaster> draw(std::string_view text, int pixelSize, Style style = Style::monoBold,
    Text::Direction direction = Text::Direction::fromText);
// The advance of the line in pixels (rounded up), as draw() would give its width; 0 on failure.
int width(std::string_view text, int pixelSize, Style style = Style::monoBold, Text::Direction direction = Text::Direction::fromText);

}

}
