#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace dioravel {

// Premultiplied RGBA, 8 bits a channel, rows from the top, no padding between rows.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4

    // Transparent black.
    static Image blank(int width, int height)
    {
        return Image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0) };
    }
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) { return pixels.data() + (std::size_t(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return pixels.data() + (std::size_t(y) * width + x) * 4; }

    friend bool operator==(const Image&, const Image&) = default;
};

namespace ImageIO {

// Decoding refuses anything larger, before reading its pixels.
inline constexpr int maxSide = 16384;
inline constexpr std::int64_t maxPixels = 64ll * 1024 * 1024;

// Straight-alpha RGBA rows (top-down) to premultiplied: round(c * a / 255).
Image fromStraight(int width, int height, std::span<const std::uint8_t> rgba);
// Premultiplied to straight alpha: round(p * 255 / a), 0 where a is 0.
std::vector<std::uint8_t> toStraight(const Image& image);

// PNG or JPEG, told apart by their signatures.
Result<Image> decode(std::span<const std::uint8_t> bytes);
Result<Image> read(const std::filesystem::path& path);

Result<std::vector<std::uint8_t>> encodePng(const Image& image);
Result<std::vector<std::uint8_t>> encodeJpeg(const Image& image, int quality);
// Whole-file, atomic writes.
Result<void> writePng(const std::filesystem::path& path, const Image& image);
Result<void> writeJpeg(const std::filesystem::path& path, const Image& image, int quality);

}

}
