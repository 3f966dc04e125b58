/*
 * Joins a FreeType face with the HarfBuzz font that shapes for it, and hands out glyph bitmaps as
 * plain byte arrays. setPixelSize() must succeed before metrics or glyphs are read, as it selects
 * the size in FreeType and sets the scale that ascent(), descent() and glyph() use. That scale is
 * 1 for outline fonts and may be smaller for fonts with only fixed bitmap sizes. Colour bitmaps
 * are averaged down by it, while grey and one-bit ones become one coverage byte a pixel.
 */
#include "platform/stage/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dioravel {

namespace {

// 26.6 fixed point to whole pixels, rounded up.
int ceilToPixels(FT_Pos value) { return int((value + 63) >> 6); }

// The bitmap of a colour glyph scaled by `scale` (at most 1), each pixel the mean of the source
// pixels under it, so that an emoji stays smooth at label sizes.
GlyphBitmap scaledColour(const FT_Bitmap& bitmap, int left, int top, double scale)
{
    GlyphBitmap out;
    out.colour = true;
    out.width = std::max(1, int(std::lround(bitmap.width * scale)));
    out.height = std::max(1, int(std::lround(bitmap.rows * scale)));
    out.left = int(std::lround(left * scale));
    out.top = int(std::lround(top * scale));
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
    for (int y = 0; y < out.height; ++y) {
        int y0 = int(bitmap.rows) * y / out.height;
        // Neighbouring boxes meet without gap or overlap: 5 source rows over 2 output rows give 0
        // to 2 and 2 to 5, ends excluded. Taking at least one row keeps the divisor below from
        // being zero.
        int y1 = std::max(y0 + 1, int(bitmap.rows) * (y + 1) / out.height);
        for (int x = 0; x < out.width; ++x) {
            int x0 = int(bitmap.width) * x / out.width;
            int x1 = std::max(x0 + 1, int(bitmap.width) * (x + 1) / out.width);
            unsigned sum[4] = {};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = bitmap.buffer + std::ptrdiff_t(sy) * bitmap.pitch;
                for (int sx = x0; sx < x1; ++sx) {
                    // FreeType's colour bitmaps are premultiplied BGRA.
                    sum[0] += row[sx * 4 + 2];
                    sum[1] += row[sx * 4 + 1];
                    sum[2] += row[sx * 4 + 0];
                    sum[3] += row[sx * 4 + 3];
                }
            }
            // Half the count is added before dividing, to round to nearest: a sum of 10 over 4
            // pixels gives 3.
            unsigned count = unsigned((y1 - y0) * (x1 - x0));
            std::uint8_t* pixel = out.pixels.data() + (std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4;
            for (int k = 0; k < 4; ++k)
                pixel[k] = std::uint8_t((sum[k] + count / 2) / count);
        }
    }
    return out;
}

GlyphBitmap coverageOf(const FT_Bitmap& bitmap, int left, int top)
{
    GlyphBitmap out { left, top, int(bitmap.width), int(bitmap.rows), false, {} };
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            // One-bit rows hold 8 pixels a byte, the leftmost in the highest bit: x = 10 reads bit
            // 5 of byte 1, and becomes 0 or 255.
            std::uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
            out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = value;
        }
    }
    return out;
}

}

std::unique_ptr<FontFace> FontFace::open(FT_LibraryRec_* library, const std::string& file, int index)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
        return nullptr;
    hb_font_t* shaper = hb_ft_font_create_referenced(face);
    // Hinted advances, as the glyphs are drawn hinted.
    hb_ft_font_set_load_flags(shaper, FT_LOAD_DEFAULT | FT_LOAD_COLOR);
    // The shaper took its own reference to the face, so this gives up only the one from opening.
    // From here the face lives as long as the shaper.
    FT_Done_Face(face);
    return std::unique_ptr<FontFace>(new FontFace(face, shaper));
}

FontFace::~FontFace()
{
    // Drops the last reference held here to the face too, so it must happen before the FreeType
    // library is closed.
    hb_font_destroy(m_shaper);
}

bool FontFace::setPixelSize(int pixelSize)
{
    // The size is recorded only at the end of a successful change, so a size that failed is tried
    // again on the next call.
    if (pixelSize == m_pixelSize)
        return true;
    if (FT_IS_SCALABLE(m_face)) {
        if (FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixelSize)) != 0)
            return false;
        m_scale = 1;
    } else {
        if (m_face->num_fixed_sizes < 1)
            return false;
        // The smallest size at least as large, else the largest: scaled down, never up.
        int best = 0;
        // With sizes 20, 40 and 109, asking for 32 picks 40, and asking for 128 picks 109.
        for (int k = 0; k < m_face->num_fixed_sizes; ++k) {
            int height = m_face->available_sizes[k].height;
            int bestHeight = m_face->available_sizes[best].height;
            bool fits = height >= pixelSize;
            bool bestFits = bestHeight >= pixelSize;
            if ((fits && (!bestFits || height < bestHeight)) || (!fits && !bestFits && height > bestHeight))
                best = k;
        }
        if (FT_Select_Size(m_face, best) != 0)
            return false;
        // A chosen size of 109 shown at 20 gives about 0.18; one smaller than asked for stays at
        // 1.
        m_scale = std::min(1.0, double(pixelSize) / double(m_face->size->metrics.y_ppem));
    }
    // HarfBuzz keeps its own copy of the face's scale and must be told of the change, or it would
    // go on shaping with the old size.
    hb_ft_font_changed(m_shaper);
    m_pixelSize = pixelSize;
    return true;
}

int FontFace::ascent() const
{
    return int(std::ceil(ceilToPixels(m_face->size->metrics.ascender) * m_scale));
}

int FontFace::descent() const
{
    // FreeType gives the descender as negative below the baseline; negated, it counts rows. At
    // scale 1, -200 in 26.6 becomes 4 rows.
    return int(std::ceil(ceilToPixels(-m_face->size->metrics.descender) * m_scale));
}

GlyphBitmap FontFace::glyph(std::uint32_t index) const
{
    // The same load flags as the shaper's, so that the ink agrees with the advances.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT | FT_LOAD_COLOR) != 0)
        return {};
    // FreeType reuses this slot for the next glyph loaded, which is why the pixels are copied out
    // before returning.
    FT_GlyphSlot slot = m_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return {};
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
        return scaledColour(bitmap, slot->bitmap_left, slot->bitmap_top, m_scale);
    // Any other bitmap format comes back as an empty glyph, as a failed load does.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return {};
    return coverageOf(bitmap, slot->bitmap_left, slot->bitmap_top);
}

}
