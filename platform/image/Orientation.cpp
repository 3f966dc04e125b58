/*
 * Finds the orientation number in a JPEG's bytes and rearranges decoded pixels to match it.
 * exifOrientation walks the segments up to the Exif block and hands its contents to fromTiff,
 * which looks through the first directory for the tag. Anything malformed on the way gives 1, for
 * which upright returns a plain copy, so a damaged block never stops a picture from being shown.
 */
#include "platform/image/Orientation.h"

#include <cstring>

namespace dioravel::Orientation {

namespace {

constexpr std::uint16_t orientationTag = 0x0112;
constexpr std::uint16_t shortType = 3;

// Reads integers in the byte order the block declares. u16 and u32 check nothing themselves, so
// has must have covered the range first.
struct Reader {
    std::span<const std::uint8_t> bytes;
    bool bigEndian = false;

    // Subtracts rather than adding offset and count, so a huge offset from the file can't wrap
    // round and pass.
    bool has(std::size_t offset, std::size_t count) const { return offset <= bytes.size() && count <= bytes.size() - offset; }
    std::uint16_t u16(std::size_t at) const
    {
        return bigEndian ? std::uint16_t(bytes[at] << 8 | bytes[at + 1]) : std::uint16_t(bytes[at + 1] << 8 | bytes[at]);
    }
    std::uint32_t u32(std::size_t at) const
    {
        return bigEndian ? std::uint32_t(u16(at)) << 16 | u16(at + 2) : std::uint32_t(u16(at + 2)) << 16 | u16(at);
    }
};

// The orientation entry of IFD0 in a TIFF block: "II" or "MM", 42, the IFD offset, the entries.
int fromTiff(std::span<const std::uint8_t> tiff)
{
    Reader reader { tiff };
    if (!reader.has(0, 8))
        return 1;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        reader.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    if (reader.u16(2) != 42)
        return 1;
    // Offsets count from the start of the TIFF block, not of the JPEG file.
    std::size_t ifd = reader.u32(4);
    if (!reader.has(ifd, 2))
        return 1;
    std::size_t entries = reader.u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        // An entry is 12 bytes: tag (2), type (2), count (4), value (4). The entry count comes
        // from the file, so each entry is checked before it is read.
        std::size_t entry = ifd + 2 + i * 12;
        if (!reader.has(entry, 12))
            return 1;
        if (reader.u16(entry) != orientationTag)
            continue;
        if (reader.u16(entry + 2) != shortType || reader.u32(entry + 4) != 1)
            return 1;
        // A single short sits in the first two bytes of the value field in either byte order, so
        // this is not read with u32.
        int value = reader.u16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}

int exifOrientation(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return 1;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return 1;
        std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the pixels, or the end, come before any Exif
            return 1;
        // The length is big-endian and counts its own two bytes but not the marker's. With a
        // marker at 2 and a length of 34, the payload is the 32 bytes from 6 and the next marker
        // is at 38. A length below 2 would make the payload size wrap.
        std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size())
            return 1;
        std::span<const std::uint8_t> segment = bytes.subspan(at + 4, length - 2);
        // Other data can share this marker, so a segment without the Exif prefix is stepped over
        // and the search goes on.
        if (marker == 0xE1 && segment.size() >= 6 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0)
            return fromTiff(segment.subspan(6));
        at += 2 + length;
    }
    return 1;
}

Image upright(const Image& image, int orientation)
{
    if (orientation < 2 || orientation > 8 || image.empty())
        return image;
    const int w = image.width;
    const int h = image.height;
    // From 5 up rows become columns, so x runs below h and y below w, which keeps the source
    // coordinates below in range.
    const bool swaps = orientation >= 5;
    Image out = Image::blank(swaps ? h : w, swaps ? w : h);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The source pixel shown at (x, y).
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            // For a 4x3 source the result is 3x4: its top left pixel comes from (0, 2), the
            // source's bottom left, and its top right from (0, 0).
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            }
            std::memcpy(out.pixel(x, y), image.pixel(sx, sy), 4);
        }
    }
    return out;
}

}
