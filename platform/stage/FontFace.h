#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_font_t;

namespace dioravel {

// One glyph ready to lay into a line: coverage or premultiplied RGBA, in pixels from the pen's
// position on the baseline.
struct GlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool colour = false;
    // width x height bytes of coverage, or 4 bytes a pixel (R, G, B, A premultiplied) when colour.
    std::vector<std::uint8_t> pixels;
};

// One font file opened with FreeType and HarfBuzz, at one pixel size at a time. A face of fixed
// bitmap sizes only (colour emoji) is drawn from its nearest size and scaled. Not thread-safe.
class FontFace {
public:
    static std::unique_ptr<FontFace> open(FT_LibraryRec_* library, const std::string& file, int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Whether the face can be drawn at this size (it may be scaled to it).
    bool setPixelSize(int pixelSize);
    hb_font_t* shaper() const { return m_shaper; }
    // Shaped advances and offsets are in the face's own pixels, 26.6: times this, in the line's.
    double scale() const { return m_scale; }
    // In whole pixels at the size set.
    int ascent() const;
    int descent() const;
    GlyphBitmap glyph(std::uint32_t index) const;

private:
    FontFace(FT_FaceRec_* face, hb_font_t* shaper)
        : m_face(face)
        , m_shaper(shaper)
    {
    }

    FT_FaceRec_* m_face;
    hb_font_t* m_shaper;
    int m_pixelSize = 0;
    double m_scale = 1;
};

}
