/*
 * Cuts a reply into lines and converts single tokens to numbers, giving none instead of a partial
 * value. The lines are views into the caller's text, which must outlive them. The number readers
 * copy their token because the C functions need a terminating zero.
 */
#include "core/HalfWorld/CustomProps/ReplyText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace dioravel {

std::vector<std::string_view> ReplyText::lines(std::string_view text)
{
    text = text.substr(0, maxBytes);
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t breakLength = 0;
        if (c >= 0x0A && c <= 0x0D)
            breakLength = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'))
            breakLength = 3;
        if (!breakLength) {
            ++i;
            continue;
        }
        out.push_back(text.substr(start, i - start));
        i += breakLength;
        start = i;
    }
    // The rest after the last break counts even when empty: "a\n" gives "a" and "", and an empty
    // text gives one empty line.
    out.push_back(text.substr(start));
    return out;
}

std::optional<double> ReplyText::number(std::string_view token)
{
    // strtod would skip leading white space and accept the token.
    if (token.empty() || std::isspace(static_cast<unsigned char>(token.front())))
        return std::nullopt;
    const std::string text(token);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // "3px" stops after the 3 and is refused.
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

std::optional<long long> ReplyText::integer(std::string_view token)
{
    std::size_t digits = token.starts_with('+') || token.starts_with('-') ? 1 : 0;
    if (digits == token.size())
        return std::nullopt;
    for (std::size_t i = digits; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9')
            return std::nullopt;
    }
    const std::string text(token);
    // strtoll reports overflow through errno but never clears it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return std::nullopt;
    return value;
}

}
