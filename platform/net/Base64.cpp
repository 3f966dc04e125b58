/*
 * Turns bytes into base64 text, three bytes to four characters, with a padded group for any
 * remainder.
 */
#include "platform/net/Base64.h"

namespace dioravel::Base64 {

std::string encode(std::span<const std::uint8_t> bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift : { 18, 12, 6, 0 })
            text += alphabet[(v >> shift) & 63];
    }
    std::size_t left = bytes.size() - i;
    if (left > 0) {
        // Absent bytes count as zero bits: the single byte 0x4D gives indices 19 and 16, so
        // "TQ==".
        std::uint32_t v = std::uint32_t(bytes[i]) << 16 | (left == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
        text += alphabet[(v >> 18) & 63];
        text += alphabet[(v >> 12) & 63];
        text += left == 2 ? alphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

}
