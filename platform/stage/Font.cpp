#include "platform/stage/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <string>

namespace dioravel::Font {

namespace {

struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string failure;
    std::mutex lock;

    Face()
    {
        if (FT_Init_FreeType(&library) != 0) {
            failure = "FreeType did not start";
            return;
        }
        if (FT_New_Face(library, std::string(path).c_str(), 0, &face) != 0)
            failure = "cannot read the label font " + std::string(path);
    }
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

Face& shared()
{
    static Face face;
    return face;
}

// The code points of UTF-8 text; a broken sequence gives U+FFFD and moves on by one byte.
std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool whole = length > 0 && i + std::size_t(length) <= text.size();
        char32_t point = whole ? (length == 1 ? lead : lead & (0xFF >> (length + 1))) : 0;
        for (int k = 1; whole && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            whole = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(whole ? point : U'\uFFFD');
        i += whole ? std::size_t(length) : 1;
    }
    return points;
}

// 26.6 fixed point to whole pixels, rounded up.
int ceilPixels(FT_Pos value) { return int((value + 63) >> 6); }

}

Result<TextRaster> draw(std::string_view text, int pixelSize)
{
    if (pixelSize < 1 || pixelSize > maxPixelSize)
        return Error { "label size " + std::to_string(pixelSize) + " is outside 1..." + std::to_string(maxPixelSize) };
    Face& font = shared();
    if (!font.face)
        return Error { font.failure };
    std::lock_guard guard(font.lock);
    FT_Face face = font.face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0)
        return Error { "the label font has no size " + std::to_string(pixelSize) };

    auto points = codePoints(text);
    TextRaster raster;
    raster.ascent = ceilPixels(face->size->metrics.ascender);
    raster.height = raster.ascent + ceilPixels(-face->size->metrics.descender);
    FT_Pos advance = 0;
    for (char32_t point : points) {
        if (FT_Load_Char(face, point, FT_LOAD_DEFAULT) == 0)
            advance += face->glyph->advance.x;
    }
    raster.width = std::min(ceilPixels(advance), maxWidth);
    raster.coverage.assign(std::size_t(raster.width) * std::size_t(raster.height), 0);

    FT_Pos pen = 0;
    for (char32_t point : points) {
        if ((pen >> 6) > raster.width)
            break;
        if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        int left = int(pen >> 6) + glyph->bitmap_left;
        int top = raster.ascent - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = top + int(row);
            if (y < 0 || y >= raster.height)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int x = left + int(column);
                if (x < 0 || x >= raster.width)
                    continue;
                std::uint8_t value = bitmap.buffer[std::ptrdiff_t(row) * bitmap.pitch + column];
                std::uint8_t& cell = raster.coverage[std::size_t(y) * std::size_t(raster.width) + std::size_t(x)];
                cell = std::max(cell, value);
            }
        }
        pen += glyph->advance.x;
    }
    return raster;
}

}
