/*
 * Turns one line of UTF-8 text into a raster, or into its width alone. Both entry points take the
 * shared lock and call layOut, which cuts the text into runs of one direction, then into segments
 * of one font, and shapes each segment onto a Line in 26.6 pixels. The raster step then fetches
 * each glyph's bitmap and composes it into a coverage plane or a colour plane. The opened faces
 * are shared by all calls and remember their current pixel size, so layout and drawing must stay
 * under one hold of the lock.
 */
#include "platform/stage/Font.h"

#include "platform/stage/FontFace.h"
#include "platform/stage/FontFallback.h"
#include "platform/text/BidiRun.h"
#include "platform/text/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dioravel::Font {

namespace {

// Fontconfig's caches, freed after the fallback lists that use them (members go last to first).
struct FontconfigSession {
    FontconfigSession() { FcInit(); }
    ~FontconfigSession() { FcFini(); }
    FontconfigSession(const FontconfigSession&) = delete;
    FontconfigSession& operator=(const FontconfigSession&) = delete;
};

struct Fonts {
    FontconfigSession session;
    FT_Library library = nullptr;
    std::mutex lock;
    FontFallback monoBold { "DejaVu Sans Mono:bold" };
    FontFallback sans { "DejaVu Sans" };
    std::map<FontFile, std::unique_ptr<FontFace>> faces;

    // A library that fails to start leaves the pointer null, which layOut reports as an error.
    Fonts() { FT_Init_FreeType(&library); }
    ~Fonts()
    {
        // The faces must go while the library still lives. Left to the members' own destruction,
        // they would go after this body, when FT_Done_FreeType has already run.
        faces.clear();
        if (library)
            FT_Done_FreeType(library);
    }

    FontFallback& fallback(Style style) { return style == Style::sans ? sans : monoBold; }

    // Opened once; null when the file does not open.
    FontFace* face(const FontFile& file)
    {
        auto found = faces.find(file);
        // A null face is stored as well, so a file that fails to open is not tried again for each
        // character.
        if (found == faces.end())
            found = faces.emplace(file, FontFace::open(library, file.path, file.index)).first;
        return found->second.get();
    }
};

Fonts& shared()
{
    // Built on first use; the language makes that safe across threads, so the lock inside can be
    // reached without another one.
    static Fonts fonts;
    return fonts;
}

// A glyph placed on the line, its pen position in 26.6 pixels.
struct Placed {
    FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    long x = 0;
    long y = 0;
};

struct Line {
    std::vector<Placed> glyphs;
    // The pen position after the glyphs so far, in 26.6 pixels; once the line is shaped, it is the
    // line's whole width.
    long advance = 0;
    int ascent = 0;
    int descent = 0;
    int missing = 0;
};

// Stretches of one font within one run of one direction, as byte offsets into the line.
struct Segment {
    std::size_t begin = 0;
    std::size_t end = 0;
    FontFace* face = nullptr;
};

// Picks a font for each whole grapheme, so a base letter and its marks are never split between
// fonts, and joins neighbours that share a face. Characters without a face form segments too, with
// a null face, which layOut passes over.
std::vector<Segment> segmentsOf(Fonts& fonts, FontFallback& fallback, std::string_view line, const Text::BidiRun& run)
{
    std::vector<Segment> segments;
    std::string_view text = line.substr(run.begin, run.end - run.begin);
    Text::visitGraphemes(text, [&](std::string_view character) {
        auto file = fallback.fontFor(character);
        FontFace* face = file ? fonts.face(*file) : nullptr;
        // The character is a view into the run's text, so the pointer difference is its offset
        // there; adding run.begin makes it an offset into the line.
        std::size_t begin = run.begin + std::size_t(character.data() - text.data());
        if (!segments.empty() && segments.back().face == face)
            segments.back().end = begin + character.size();
        else
            segments.push_back({ begin, begin + character.size(), face });
    });
    // Segments are gathered in reading order, but shape() lays them from left to right. In a
    // right-to-left run the last one read must therefore come first.
    if (run.rightToLeft)
        std::reverse(segments.begin(), segments.end());
    return segments;
}

// Appends the segment's glyphs at the line's current advance. HarfBuzz returns them in visual
// order for either direction, so the pen simply moves on. The face must already have its pixel
// size, since both the positions and the scale depend on it.
void shape(Line& out, std::string_view line, const Segment& segment, bool rightToLeft)
{
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole line as context, so that letters join across a change of font.
    hb_buffer_add_utf8(buffer, line.data(), int(line.size()), unsigned(segment.begin), int(segment.end - segment.begin));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Fills in only what is still unset, such as the script, and so keeps the direction given
    // above.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(segment.face->shaper(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    double scale = segment.face->scale();
    for (unsigned k = 0; k < count; ++k) {
        // After shaping, codepoint holds a glyph index, not a character. The scale brings a
        // fixed-size face's positions to the size asked for: an advance of 640 at scale 0.5
        // becomes 320, or 5 pixels.
        out.glyphs.push_back({ segment.face, infos[k].codepoint, out.advance + std::lround(positions[k].x_offset * scale),
            std::lround(positions[k].y_offset * scale) });
        // Glyph 0 is the font's box for a character it lacks.
        out.missing += infos[k].codepoint == 0 ? 1 : 0;
        out.advance += std::lround(positions[k].x_advance * scale);
    }
    hb_buffer_destroy(buffer);
}

// The caller must hold the shared lock. The line's ascent and descent come from the primary face
// alone, so a fallback font never changes the height of a label; raster() cuts off what reaches
// past it.
Result<Line> layOut(std::string_view text, int pixelSize, Style style, Text::Direction direction)
{
    if (pixelSize < 1 || pixelSize > maxPixelSize)
        return Error { "label size " + std::to_string(pixelSize) + " is outside 1..." + std::to_string(maxPixelSize) };
    Fonts& fonts = shared();
    FontFallback& fallback = fonts.fallback(style);
    auto primaryFile = fallback.primary();
    FontFace* primary = primaryFile ? fonts.face(*primaryFile) : nullptr;
    if (!fonts.library || !primary)
        return Error { "no label font: fontconfig finds no font that FreeType reads" };
    if (!primary->setPixelSize(pixelSize))
        return Error { "the label font has no size " + std::to_string(pixelSize) };
    Line line;
    line.ascent = primary->ascent();
    line.descent = primary->descent();
    for (const Text::BidiRun& run : Text::bidiRuns(text, direction)) {
        for (const Segment& segment : segmentsOf(fonts, fallback, text, run)) {
            // A face may still have the size of an earlier call, so it is set before each shaping.
            // A segment whose face is null or refuses the size adds nothing to the line.
            if (segment.face && segment.face->setPixelSize(pixelSize))
                shape(line, text, segment, run.rightToLeft);
        }
    }
    return line;
}

// 26.6 fixed point rounded up: 64 gives 1 pixel, 65 gives 2.
int ceilPixels(long value) { return int((value + 63) >> 6); }

// Colour over what the line holds there, premultiplied.
void layColour(std::vector<std::uint8_t>& colour, std::size_t cell, const std::uint8_t* source)
{
    std::uint8_t* pixel = colour.data() + cell * 4;
    // The share of the old pixel that shows through. With source alpha 128 it is 127, so an old
    // value of 200 adds 100. Premultiplied channels do not exceed their alpha, so the sum stays
    // within 255.
    unsigned keep = 255u - source[3];
    for (int k = 0; k < 4; ++k)
        pixel[k] = std::uint8_t(source[k] + (pixel[k] * keep + 127) / 255);
}

TextRaster raster(const Line& line)
{
    TextRaster raster;
    raster.ascent = line.ascent;
    raster.height = line.ascent + line.descent;
    raster.width = std::min(ceilPixels(line.advance), maxWidth);
    raster.missingGlyphs = line.missing;
    auto cells = std::size_t(raster.width) * std::size_t(raster.height);
    raster.coverage.assign(cells, 0);
    for (const Placed& placed : line.glyphs) {
        // Once a pen lies past the right edge, drawing stops. On a line cut at maxWidth the glyphs
        // beyond are thus not counted as inked, whereas missingGlyphs covers the whole line.
        if ((placed.x >> 6) > raster.width)
            break;
        GlyphBitmap glyph = placed.face->glyph(placed.glyph);
        bool inked = placed.glyph != 0 && std::any_of(glyph.pixels.begin(), glyph.pixels.end(), [](std::uint8_t v) { return v > 0; });
        raster.inkedGlyphs += inked ? 1 : 0;
        // The colour plane is made at the first colour glyph, so a line without any leaves it
        // empty.
        if (glyph.colour && raster.colour.empty())
            raster.colour.assign(cells * 4, 0);
        int left = int(placed.x >> 6) + glyph.left;
        // Glyph tops and y offsets count up from the baseline, rows count down from the top: with
        // ascent 12, a glyph top of 9 and no offset, the bitmap starts at row 3.
        int top = raster.ascent - glyph.top - int(placed.y >> 6);
        for (int row = 0; row < glyph.height; ++row) {
            int y = top + row;
            if (y < 0 || y >= raster.height)
                continue;
            for (int column = 0; column < glyph.width; ++column) {
                int x = left + column;
                if (x < 0 || x >= raster.width)
                    continue;
                std::size_t cell = std::size_t(y) * std::size_t(raster.width) + std::size_t(x);
                std::size_t from = std::size_t(row) * std::size_t(glyph.width) + std::size_t(column);
                if (glyph.colour) {
                    layColour(raster.colour, cell, glyph.pixels.data() + from * 4);
                    continue;
                }
                // Where glyphs overlap the stronger coverage wins; a sum could pass 255 and wrap.
                raster.coverage[cell] = std::max(raster.coverage[cell], glyph.pixels[from]);
            }
        }
    }
    return raster;
}

}

Result<TextRaster> draw(std::string_view text, int pixelSize, Style style, Text::Direction direction)
{
    // Held until the raster is done, because drawing reads the sizes that layout set on the shared
    // faces.
    std::lock_guard guard(shared().lock);
    auto line = layOut(text, pixelSize, style, direction);
    if (!line)
        return line.error();
    return raster(*line);
}

int width(std::string_view text, int pixelSize, Style style, Text::Direction direction)
{
    std::lock_guard guard(shared().lock);
    auto line = layOut(text, pixelSize, style, direction);
    // Rounded and capped just as raster() does it, so that both report the same width.
    return line ? std::min(ceilPixels(line->advance), maxWidth) : 0;
}

}
