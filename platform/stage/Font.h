#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dioravel {

// One line of text as coverage, 0...255 a pixel, rows from the top.
struct TextRaster {
    int width = 0;
    int height = 0;
    // Rows from the top down to the baseline.
    int ascent = 0;
    std::vector<std::uint8_t> coverage;
};

// The monospace bold face of every label, loaded once from the system's fonts.
namespace Font {

inline constexpr std::string_view path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
inline constexpr int maxPixelSize = 512;
// Longer lines are cut at this width.
inline constexpr int maxWidth = 16384;

// The text (UTF-8) at pixelSize pixels per em, smoothed; its width is the advance of the line.
Result<TextRaster> draw(std::string_view text, int pixelSize);

}

}
