/*
 * Blends and scales colours, and converts them to and from hexadecimal text. The arithmetic goes
 * through channel(), so out-of-range factors saturate; hex() output reads back through fromHex()
 * as the same colour.
 */
#include "core/Primitives/RGBA.h"

#include "platform/text/Text.h"

namespace dioravel {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

RGBA RGBA::mix(RGBA other, double t) const
{
    // Works in double so that a falling channel keeps its sign: 200 toward 100 at t 0.25 gives
    // 175.
    auto lerp = [t](std::uint8_t s, std::uint8_t o) { return channel(double(s) + (double(o) - double(s)) * t); };
    return { lerp(r, other.r), lerp(g, other.g), lerp(b, other.b), lerp(a, other.a) };
}

RGBA RGBA::scaled(double f) const
{
    return { channel(double(r) * f), channel(double(g) * f), channel(double(b) * f), a };
}

std::string RGBA::hex() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (std::uint8_t value : { r, g, b }) {
        text += digits[value >> 4];
        text += digits[value & 15];
    }
    if (a < 255) {
        text += digits[a >> 4];
        text += digits[a & 15];
    }
    return text;
}

std::optional<RGBA> RGBA::fromHex(std::string_view text)
{
    text = Text::trimmingWhitespace(text);
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    // Six digits leave alpha at 255.
    std::uint8_t channels[4] = { 0, 0, 0, 255 };
    // The length is even here, so i + 1 stays in range; "80" gives 8 * 16 + 0 = 128.
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = hexDigit(text[i]);
        int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[i / 2] = std::uint8_t(high * 16 + low);
    }
    return RGBA { channels[0], channels[1], channels[2], channels[3] };
}

}
