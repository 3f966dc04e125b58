/*
 * Turns an uncompressed Windows bitmap held in memory into an Image. decode checks the signature,
 * has readLayout validate the headers and gather the size, row direction and channel masks or
 * palette, then walks the rows and writes straight RGBA for ImageIO::fromStraight. The small
 * helpers that read bytes, pixels and palette indices do no bounds checks of their own: readLayout
 * checks the headers, masks and palette before reading them, and decode checks the pixel data
 * before its loop.
 */
#include "platform/image/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

namespace dioravel::BmpReader {

namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::size_t infoHeaderBytes = 40;
constexpr std::uint32_t uncompressed = 0;
constexpr std::uint32_t bitFields = 3;
constexpr std::uint32_t alphaBitFields = 6;

std::uint32_t bmpLe16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8;
}

std::uint32_t bmpLe32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bmpLe16(bytes, at) | bmpLe16(bytes, at + 2) << 16;
}

// One channel of a packed pixel: its bits, scaled to 0...255.
struct MaskChannel {
    std::uint32_t mask = 0;
    // How far the mask's lowest set bit lies above bit 0.
    int shift = 0;
    // The mask moved down to bit 0, which is the largest value the channel can hold; 0 marks an
    // absent channel.
    std::uint64_t top = 0;

    static MaskChannel of(std::uint32_t mask)
    {
        MaskChannel channel { mask };
        if (mask) {
            channel.shift = std::countr_zero(mask);
            channel.top = mask >> channel.shift;
        }
        return channel;
    }
    std::uint8_t from(std::uint32_t value) const
    {
        if (!top)
            return 0;
        // Rounds to nearest: under mask 0x7c00 top is 31, so a field of 16 gives (16 * 255 + 15) /
        // 31 = 132. The sum is done in 64 bits because a wide mask times 255 would overflow 32.
        return std::uint8_t((std::uint64_t((value & mask) >> shift) * 255 + top / 2) / top);
    }
};

struct BitmapLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::array<MaskChannel, 4> channels; // red, green, blue, alpha
    std::vector<std::array<std::uint8_t, 3>> palette; // red, green, blue
    // Counted from the start of the file, and taken as stored until decode compares it with the
    // file's length.
    std::size_t pixelsAt = 0;
};

// Returns an error at the first field it cannot accept. A packed format leaves the palette empty,
// and a palette format leaves the channels empty.
Result<BitmapLayout> readLayout(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < fileHeaderBytes + infoHeaderBytes)
        return Error { "BMP: truncated header" };
    std::uint32_t headerBytes = bmpLe32(bytes, fileHeaderBytes);
    if (headerBytes < infoHeaderBytes)
        return Error { "BMP: header of " + std::to_string(headerBytes) + " bytes is not read" };
    // Cannot wrap, as the file was found to hold at least 54 bytes. From here on the whole info
    // header, whatever its version, lies inside the file.
    if (headerBytes > bytes.size() - fileHeaderBytes)
        return Error { "BMP: truncated header" };
    const std::size_t header = fileHeaderBytes;
    BitmapLayout layout;
    layout.width = std::int32_t(bmpLe32(bytes, header + 4));
    std::int32_t height = std::int32_t(bmpLe32(bytes, header + 8));
    layout.topDown = height < 0;
    // Widened before the sign is turned, since the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    layout.height = height < 0 ? -std::int64_t(height) : height;
    layout.bitsPerPixel = int(bmpLe16(bytes, header + 14));
    std::uint32_t compression = bmpLe32(bytes, header + 16);
    std::uint32_t paletteSize = bmpLe32(bytes, header + 32);
    layout.pixelsAt = bmpLe32(bytes, 10);
    // A negative width is passed as 0, because the cast to unsigned would turn it into a huge one.
    // This comes before decode sizes its buffer from the same numbers.
    Result<void> size = ImageIO::checkDecodable(std::uint64_t(std::max<std::int64_t>(layout.width, 0)),
        std::uint64_t(layout.height));
    if (!size)
        return size.error();

    // The palette, where there is one, starts right behind the info header, whose length varies
    // with its version.
    std::size_t after = header + headerBytes;
    if (compression == bitFields || compression == alphaBitFields) {
        if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 32)
            return Error { "BMP: bit fields need 16 or 32 bits a pixel" };
        // The info header is followed by its masks; later headers hold them.
        std::size_t masksAt = header + infoHeaderBytes;
        // A header of 56 bytes reaches through a fourth mask, as 40 + 4 * 4 = 56; a shorter one
        // has an alpha mask only when the compression value asks for it.
        std::size_t count = compression == alphaBitFields || headerBytes >= 56 ? 4 : 3;
        if (headerBytes == infoHeaderBytes)
            after += count * 4;
        if (masksAt + count * 4 > bytes.size())
            return Error { "BMP: truncated masks" };
        // The masks are stored in the order of channels. When there are three, channels[3] keeps
        // its zero mask and decode writes opaque pixels.
        for (std::size_t i = 0; i < count; ++i)
            layout.channels[i] = MaskChannel::of(bmpLe32(bytes, masksAt + i * 4));
    } else if (compression != uncompressed) {
        return Error { "BMP: compression " + std::to_string(compression) + " is not read" };
    } else if (layout.bitsPerPixel == 16) {
        layout.channels = { MaskChannel::of(0x7c00), MaskChannel::of(0x03e0), MaskChannel::of(0x001f), MaskChannel {} };
    } else if (layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32) {
        // The fourth byte of an uncompressed 32-bit pixel is unused.
        layout.channels = { MaskChannel::of(0xff0000), MaskChannel::of(0xff00), MaskChannel::of(0xff), MaskChannel {} };
    } else if (layout.bitsPerPixel == 1 || layout.bitsPerPixel == 4 || layout.bitsPerPixel == 8) {
        // The most colours an index can name: 2, 16 or 256. A stored count of 0 stands for all of
        // them, and a greater count than this is refused.
        std::uint32_t most = 1u << layout.bitsPerPixel;
        std::uint32_t entries = paletteSize == 0 ? most : paletteSize;
        if (entries > most)
            return Error { "BMP: palette of " + std::to_string(entries) + " colours" };
        if (after + std::size_t(entries) * 4 > bytes.size())
            return Error { "BMP: truncated palette" };
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::size_t at = after + i * 4;
            // Entries take four bytes, stored blue, green, red and one that is dropped, so the
            // order is turned round here.
            layout.palette.push_back({ bytes[at + 2], bytes[at + 1], bytes[at] });
        }
    } else {
        return Error { "BMP: " + std::to_string(layout.bitsPerPixel) + " bits a pixel are not read" };
    }
    return layout;
}

std::uint32_t packedPixel(std::span<const std::uint8_t> row, std::int64_t x, int bits)
{
    // Reached only with 16, 24 or 32 bits, so a pixel always starts on a whole byte.
    std::size_t at = std::size_t(x) * std::size_t(bits / 8);
    if (bits == 16)
        return bmpLe16(row, at);
    if (bits == 24)
        return std::uint32_t(row[at]) | std::uint32_t(row[at + 1]) << 8 | std::uint32_t(row[at + 2]) << 16;
    return bmpLe32(row, at);
}

std::size_t paletteIndex(std::span<const std::uint8_t> row, std::int64_t x, int bits)
{
    // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at bit 12,
    // so it is in byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
    std::size_t bit = std::size_t(x) * std::size_t(bits);
    int shift = 8 - bits - int(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

}

bool hasSignature(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return Error { "not a BMP image" };
    Result<BitmapLayout> read = readLayout(bytes);
    if (!read)
        return read.error();
    const BitmapLayout& layout = *read;
    // Rows are padded to whole four-byte words.
    std::size_t rowBytes = (std::size_t(layout.width) * std::size_t(layout.bitsPerPixel) + 31) / 32 * 4;
    // Three pixels of 24 bits are 72 bits and make a row of 12 bytes. Dividing the bytes left by
    // the row size avoids a product that could overflow, and testing pixelsAt first keeps the
    // subtraction from wrapping. The last row must have its padding too.
    if (layout.pixelsAt > bytes.size() || std::size_t(layout.height) > (bytes.size() - layout.pixelsAt) / rowBytes)
        return Error { "BMP: truncated pixel data" };
    const bool hasAlpha = layout.channels[3].mask != 0;
    // Filled with zeros, which the palette branch relies on: an index without an entry leaves its
    // colour bytes as they are.
    std::vector<std::uint8_t> rgba(std::size_t(layout.width) * std::size_t(layout.height) * 4);
    for (std::int64_t y = 0; y < layout.height; ++y) {
        // Rows are stored bottom first unless the height was negative: in a picture 10 high,
        // output row 0 is stored row 9.
        std::int64_t stored = layout.topDown ? y : layout.height - 1 - y;
        std::span<const std::uint8_t> row = bytes.subspan(layout.pixelsAt + std::size_t(stored) * rowBytes, rowBytes);
        std::uint8_t* out = rgba.data() + std::size_t(y) * std::size_t(layout.width) * 4;
        for (std::int64_t x = 0; x < layout.width; ++x, out += 4) {
            if (layout.bitsPerPixel <= 8) {
                std::size_t index = paletteIndex(row, x, layout.bitsPerPixel);
                // An index past a short palette is black, as Windows shows it.
                if (index < layout.palette.size()) {
                    out[0] = layout.palette[index][0];
                    out[1] = layout.palette[index][1];
                    out[2] = layout.palette[index][2];
                }
                out[3] = 255;
                continue;
            }
            std::uint32_t value = packedPixel(row, x, layout.bitsPerPixel);
            for (std::size_t channel = 0; channel < 3; ++channel)
                out[channel] = layout.channels[channel].from(value);
            out[3] = hasAlpha ? layout.channels[3].from(value) : 255;
        }
    }
    return ImageIO::fromStraight(int(layout.width), int(layout.height), rgba);
}

}
