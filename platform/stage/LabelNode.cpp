/*
 * Turns a line of text into a textured quad on demand. The setters only mark the node; quad()
 * compares text, size and colour with those last drawn and rasterizes again when one differs.
 * Alignment is applied afterwards, so changing it reuses the texture.
 */
#include "platform/stage/LabelNode.h"

#include "platform/base/Log.h"
#include "platform/stage/Font.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/SameBits.h"
#include "platform/text/VisibleText.h"

#include <cmath>

namespace dioravel {

void LabelNode::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    mark(Change::drawn);
}

std::optional<Quad> LabelNode::quad() const
{
    if (m_text.empty())
        return std::nullopt;
    if (m_drawn.text != m_text || !sameBits(m_drawn.fontSize, m_fontSize) || !sameBits(m_drawn.fontColor, m_fontColor)) {
        // The inputs are stored with a null texture before drawing, so a failure is remembered:
        // later calls with the same inputs return no quad without trying or logging again.
        m_drawn = { m_text, m_fontSize, m_fontColor, nullptr, {} };
        // Whole pixels per em, rounded half away from zero; the font refuses sizes out of range.
        // File names reach labels: what would hide or reorder text shows instead.
        auto raster = Font::draw(Text::withVisibleControls(m_text), clampToInt(std::round(m_fontSize), 0, Font::maxPixelSize + 1));
        if (!raster) {
            Log::topic("stage", "label not drawn: " + raster.error().message);
            return std::nullopt;
        }
        Pixel ink = m_fontColor.premultiplied();
        Image image = Image::blank(raster->width, raster->height);
        for (std::size_t i = 0; i < raster->coverage.size(); ++i) {
            unsigned cover = raster->coverage[i];
            std::uint8_t* out = image.pixels.data() + i * 4;
            out[0] = std::uint8_t(PixelMath::div255(ink.r * cover));
            out[1] = std::uint8_t(PixelMath::div255(ink.g * cover));
            out[2] = std::uint8_t(PixelMath::div255(ink.b * cover));
            out[3] = std::uint8_t(PixelMath::div255(ink.a * cover));
            if (raster->colour.empty())
                continue;
            // Colour glyphs (emoji) keep their own colours, faded by the label's alpha.
            const std::uint8_t* colour = raster->colour.data() + i * 4;
            unsigned fade = ink.a;
            // Source-over blending on premultiplied values: an opaque glyph pixel under label
            // alpha 128 adds 128 and keeps 127/255 of what is beneath.
            unsigned keep = 255u - PixelMath::div255(colour[3] * fade);
            for (int k = 0; k < 4; ++k)
                out[k] = std::uint8_t(PixelMath::div255(colour[k] * fade) + PixelMath::div255(out[k] * keep));
        }
        m_drawn.texture = Texture::make(std::move(image));
        // Puts the baseline at y 0: ascent 30 and height 40 give a bottom edge at -10.
        m_drawn.rect = { 0, double(raster->ascent - raster->height), double(raster->width), double(raster->height) };
    }
    if (!m_drawn.texture || m_drawn.texture->empty())
        return std::nullopt;
    Quad quad;
    quad.rect = m_drawn.rect;
    // A width of 50 starts at -25 when centred and -50 when right-aligned; left keeps 0.
    if (m_horizontalAlignmentMode == HorizontalAlignment::center)
        quad.rect.x = -quad.rect.width / 2;
    else if (m_horizontalAlignmentMode == HorizontalAlignment::right)
        quad.rect.x = -quad.rect.width;
    // The quad borrows the texture, which m_drawn holds only until the next redraw.
    quad.texture = m_drawn.texture.get();
    return quad;
}

}
