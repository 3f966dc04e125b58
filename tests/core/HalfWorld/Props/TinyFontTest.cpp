/*
 * Draws short texts onto small canvases and compares the pixels with glyph patterns written as
 * digits. Glyphs are 3 x 5 pixels in cells 4 wide, so one empty column separates neighbours. The
 * tests also cover characters without a glyph, the second colour beneath the letters, clipping and
 * blending.
 */
#include "core/HalfWorld/Props/TinyFont.h"
#include "core/Primitives/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace dioravel {
namespace {

// Both colours are opaque, so drawn pixels keep these exact values and pixels can find them by
// equality.
constexpr RGBA ink { 200, 10, 10, 255 };
constexpr RGBA shine { 10, 200, 10, 255 };

// The inked pixels of a canvas region as rows of '1' and '0'.
std::string pixels(const Canvas& canvas, int x, int y, int w, int h, RGBA colour = ink)
{
    std::string rows;
    for (int r = y; r < y + h; ++r) {
        if (r > y)
            rows += ' ';
        for (int c = x; c < x + w; ++c)
            rows += canvas.get(c, r) == colour ? '1' : '0';
    }
    return rows;
}

TEST(TinyFont, EveryLetterHasItsGlyph)
{
    const char* glyphs[26] = {
        "010 101 111 101 101",
        "110 101 110 101 110",
        "011 100 100 100 011",
        "110 101 101 101 110",
        "111 100 110 100 111",
        "111 100 110 100 100",
        "011 100 101 101 011",
        "101 101 111 101 101",
        "111 010 010 010 111",
        "001 001 001 101 010",
        "101 101 110 101 101",
        "100 100 100 100 111",
        "101 111 111 101 101",
        "110 101 101 101 101",
        "010 101 101 101 010",
        "110 101 110 100 100",
        "010 101 101 110 011",
        "110 101 110 101 101",
        "011 100 010 001 110",
        "111 010 010 010 010",
        "101 101 101 101 111",
        "101 101 101 101 010",
        "101 101 111 111 101",
        "101 101 010 101 101",
        "101 101 010 010 010",
        "111 001 010 100 111",
    };
    for (int k = 0; k < 26; ++k) {
        Canvas canvas(5, 7);
        std::string letter(1, char('A' + k));
        TinyFont::draw(letter, canvas, 1, 1, ink);
        // The one-pixel border around the glyph makes stray ink visible: the second check counts
        // ink on the whole canvas, which must equal the glyph's own.
        EXPECT_EQ(pixels(canvas, 1, 1, 3, 5), glyphs[k]) << letter;
        // Nothing outside the glyph's 3 x 5 box.
        std::string all = pixels(canvas, 0, 0, 5, 7);
        std::string glyph = glyphs[k];
        EXPECT_EQ(std::count(all.begin(), all.end(), '1'), std::count(glyph.begin(), glyph.end(), '1')) << letter;
    }
}

TEST(TinyFont, EveryCharacterTakesOneCell)
{
    struct Case {
        const char* text;
        const char* inked; // one column per pixel column over 4 cells, 'x' where the column has ink
    };
    // Lower case is drawn as capitals, and a character without a glyph leaves its cell blank. An e
    // followed by a combining accent counts as one character, like the single accented letter, so
    // the A stays in the second cell.
    const Case cases[] = {
        { "HI", "xxx.xxx........." },
        { "a b", "xxx.....xxx....." },
        { "A1B", "xxx.....xxx....." },
        { "\u00e9A", "....xxx........." },
        { "e\u0301A", "....xxx........." },
        { "\u00df", "xxx.xxx........." }, // sharp s upper-cases to SS
        { "", "................" },
    };
    for (const Case& c : cases) {
        Canvas canvas(16, 5);
        TinyFont::draw(c.text, canvas, 0, 0, ink);
        std::string columns;
        for (int x = 0; x < 16; ++x) {
            bool any = false;
            for (int y = 0; y < 5; ++y)
                any = any || canvas.get(x, y).a != 0;
            columns += any ? 'x' : '.';
        }
        EXPECT_EQ(columns, c.inked) << c.text;
    }
}

TEST(TinyFont, ShineLiesUnderTheGlyph)
{
    Canvas canvas(5, 7);
    // The shine is the same glyph moved one pixel right and down and drawn first. It therefore
    // reaches column 3 and row 5, which is why the compared region is 4 x 6.
    TinyFont::draw("I", canvas, 0, 0, ink, shine);
    EXPECT_EQ(pixels(canvas, 0, 0, 4, 6), "1110 0100 0100 0100 1110 0000");
    // The glyph covers its own shine at (1, 1) and (2, 4).
    EXPECT_EQ(pixels(canvas, 0, 0, 4, 6, shine), "0000 0011 0010 0010 0000 0111");
}

TEST(TinyFont, ClipsAtTheCanvasEdges)
{
    Canvas left(6, 5);
    TinyFont::draw("HI", left, -2, 0, ink);
    EXPECT_EQ(pixels(left, 0, 0, 6, 5), "101110 100100 100100 100100 101110");

    Canvas bottom(4, 3);
    TinyFont::draw("T", bottom, 0, 2, ink);
    EXPECT_EQ(pixels(bottom, 0, 0, 4, 3), "0000 0000 1110");
}

TEST(TinyFont, ColoursBlendLikeCanvasSet)
{
    Canvas clear(4, 5, { 100, 100, 100, 255 });
    TinyFont::draw("I", clear, 0, 0, { 1, 2, 3, 0 });
    EXPECT_EQ(clear, Canvas(4, 5, { 100, 100, 100, 255 }));

    Canvas canvas(4, 5, { 255, 255, 255, 255 });
    TinyFont::draw("I", canvas, 0, 0, { 10, 20, 30, 100 });
    EXPECT_EQ(canvas.get(1, 1), (RGBA { 159, 163, 167, 255 }));
    EXPECT_EQ(canvas.get(0, 1), (RGBA { 255, 255, 255, 255 }));
}

}
}
