#pragma once

#include "platform/base/Result.h"

#include <cassert>
#include <cstddef>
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
        assert(width >= 0 && height >= 0);
        return Image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0) };
    }
    bool empty() const { return width <= 0 || height <= 0; }
    // Non-negative sides and exactly four bytes a pixel.
    bool consistent() const
    {
        return width >= 0 && height >= 0 && pixels.size() == std::size_t(width) * std::size_t(height) * 4;
    }
    std::uint8_t* pixel(int x, int y) { return pixels.data() + (std::size_t(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return pixels.data() + (std::size_t(y) * width + x) * 4; }

    friend bool operator==(const Image&, const Image&) = default;
};

namespace ImageIO {

// Decoding refuses anything larger, before reading its pixels.
inline constexpr int maxSide = 16384;
inline constexpr std::int64_t maxPixels = 64ll * 1024 * 1024;
// Image files larger than this are not read.
inline constexpr std::size_t maxFileBytes = std::size_t(256) << 20;
// Decoding at a reduced size holds a row at a time; a picture that must be held whole to be
// reduced is refused above this.
inline constexpr std::int64_t maxHeldPixels = 16ll * 1024 * 1024;

// The size check every decoder makes from the header, before any pixel is read.
Result<void> checkDecodable(std::uint64_t width, std::uint64_t height);
// What every encoder asks of its image: consistent, not empty, within the decoding limits.
Result<void> checkEncodable(const Image& image);

// Straight-alpha RGBA rows (top-down) to premultiplied: round(c * a / 255).
Image fromStraight(int width, int height, std::span<const std::uint8_t> rgba);
// Premultiplied to straight alpha: round(p * 255 / a), 0 where a is 0.
std::vector<std::uint8_t> toStraight(const Image& image);

// PNG or JPEG, told apart by their signatures.
Result<Image> decode(std::span<const std::uint8_t> bytes);
Result<Image> read(const std::filesystem::path& path);
// Fitted into side x side (side at least 1) while it is decoded, with its sides in proportion,
// each pixel the mean of those it covers: the whole picture is never held.
Result<Image> decodeFitted(std::span<const std::uint8_t> bytes, int side);
Result<Image> readFitted(const std::filesystem::path& path, int side);

Result<std::vector<std::uint8_t>> encodePng(const Image& image);
// Quality 1...100. JPEG has no alpha: the colour is shown over black.
Result<std::vector<std::uint8_t>> encodeJpeg(const Image& image, int quality);
// Whole-file, atomic writes.
Result<void> writePng(const std::filesystem::path& path, const Image& image);
Result<void> writeJpeg(const std::filesystem::path& path, const Image& image, int quality);

}

}
