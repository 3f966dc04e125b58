/*
 * Turns a base64 text into a checked picture or an error message naming the file. The size is
 * first judged from the text's length, then the text is decoded, measured exactly and matched
 * against the two signatures. The bytes alone decide the type; the name is used for messages only.
 */
#include "core/Studio/PhotoUpload.h"

#include <array>
#include <cstdint>

namespace dioravel {

namespace {

constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::string_view jpegSignature = "\xff\xd8\xff";
constexpr std::size_t shownNameBytes = 120;

// Maps each byte to its six-bit value, or -1 for a byte outside the alphabet. '=' is -1 too, so
// padding in a wrong place is refused by the same test.
constexpr std::array<std::int8_t, 256> alphabet = [] {
    std::array<std::int8_t, 256> values {};
    values.fill(-1);
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < letters.size(); ++i)
        values[static_cast<unsigned char>(letters[i])] = std::int8_t(i);
    return values;
}();

// Standard padded base64 and nothing else: no line breaks, padding only at the end.
bool decode(std::string_view text, std::string& out)
{
    if (text.size() % 4 != 0)
        return false;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            // Padding fits only the last two places of the last group. "TWE=" gives the group
            // 0x4D6100 with one padding, so two bytes, 0x4D and 0x61, are written.
            if (c == '=' && last && i >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            const std::int8_t value = alphabet[static_cast<unsigned char>(c)];
            if (value < 0 || padding > 0)
                return false;
            group = group << 6 | std::uint32_t(value);
        }
        out.push_back(char(group >> 16 & 0xff));
        if (padding < 2)
            out.push_back(char(group >> 8 & 0xff));
        if (padding < 1)
            out.push_back(char(group & 0xff));
    }
    return true;
}

// The name as a message shows it: not overly long, whatever the page sent.
std::string shown(std::string_view name)
{
    if (name.empty())
        return "The photo";
    if (name.size() <= shownNameBytes)
        return std::string(name);
    std::size_t cut = shownNameBytes;
    // Steps back over UTF-8 continuation bytes so no character is split: if a two-byte character
    // fills bytes 119 and 120, the cut moves to 119.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
        --cut;
    return std::string(name.substr(0, cut)) + "\u2026";
}

}

Result<PhotoUpload> PhotoUpload::read(std::string_view name, std::string_view base64)
{
    // Refuses an oversized text before memory is spent on decoding. Padding can make this estimate
    // up to two bytes too high, hence the allowance.
    if (base64.size() / 4 * 3 > maxBytes + 2)
        return Error { shown(name) + " is larger than 5 MB" };
    PhotoUpload photo;
    if (!decode(base64, photo.bytes))
        return Error { shown(name) + " did not arrive whole" };
    // The estimate lets a text of 5,242,881 real bytes through, one above the limit, so the
    // decoded size is checked as well.
    if (photo.bytes.size() > maxBytes)
        return Error { shown(name) + " is larger than 5 MB" };
    if (photo.bytes.starts_with(pngSignature))
        photo.extension = "png";
    else if (photo.bytes.starts_with(jpegSignature))
        photo.extension = "jpg";
    else
        return Error { shown(name) + " is not a PNG or JPEG picture" };
    return photo;
}

}
