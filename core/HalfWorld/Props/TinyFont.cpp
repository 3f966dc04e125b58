/*
 * Draws short texts from a table of bitmap letters, one canvas pixel per set bit. The text is
 * upper-cased and split into graphemes, each is looked up in the table, and the pen moves on by
 * one cell whether or not a glyph was found.
 */
#include "core/HalfWorld/Props/TinyFont.h"

#include "core/Primitives/Canvas.h"
#include "platform/text/Text.h"

#include <array>
#include <cstdint>

namespace dioravel::TinyFont {

namespace {

using Glyph = std::array<std::uint8_t, glyphHeight>;

// Rows top to bottom; bit 2 is the left column, bit 0 the right.
constexpr std::array<Glyph, 26> glyphs { {
    { 2, 5, 7, 5, 5 },
    { 6, 5, 6, 5, 6 },
    { 3, 4, 4, 4, 3 },
    { 6, 5, 5, 5, 6 },
    { 7, 4, 6, 4, 7 },
    { 7, 4, 6, 4, 4 },
    { 3, 4, 5, 5, 3 },
    { 5, 5, 7, 5, 5 },
    { 7, 2, 2, 2, 7 },
    { 1, 1, 1, 5, 2 },
    { 5, 5, 6, 5, 5 },
    { 4, 4, 4, 4, 7 },
    { 5, 7, 7, 5, 5 },
    { 6, 5, 5, 5, 5 },
    { 2, 5, 5, 5, 2 },
    { 6, 5, 6, 4, 4 },
    { 2, 5, 5, 6, 3 },
    { 6, 5, 6, 5, 5 },
    { 3, 4, 2, 1, 6 },
    { 7, 2, 2, 2, 2 },
    { 5, 5, 5, 5, 7 },
    { 5, 5, 5, 5, 2 },
    { 5, 5, 7, 7, 5 },
    { 5, 5, 2, 5, 5 },
    { 5, 5, 2, 2, 2 },
    { 7, 1, 2, 4, 7 },
} };

const Glyph* glyphFor(std::string_view character)
{
    // A grapheme of several bytes, such as an accented letter, fails the size test; the range test
    // then keeps the table index within 0 to 25.
    if (character.size() != 1 || character[0] < 'A' || character[0] > 'Z')
        return nullptr;
    return &glyphs[std::size_t(character[0] - 'A')];
}

void ink(Canvas& canvas, const Glyph& glyph, int left, int top, RGBA colour)
{
    for (int row = 0; row < glyphHeight; ++row) {
        for (int column = 0; column < glyphWidth; ++column) {
            // The mask runs from the high bit down: column 0 tests bit 2 and column 2 tests bit 0.
            if (glyph[std::size_t(row)] & (1u << (glyphWidth - 1 - column)))
                canvas.set(left + column, top + row, colour);
        }
    }
}

}

void draw(std::string_view text, Canvas& canvas, int x, int y, RGBA colour, std::optional<RGBA> shine)
{
    std::string upper = Text::uppercased(text);
    int left = x;
    for (std::string_view character : Text::graphemes(upper)) {
        if (const Glyph* glyph = glyphFor(character)) {
            // The shine goes first, so the letter covers it wherever the two overlap.
            if (shine)
                ink(canvas, *glyph, left + 1, y + 1, *shine);
            ink(canvas, *glyph, left, y, colour);
        }
        left += cellWidth;
    }
}

}
