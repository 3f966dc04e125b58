#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Reading model replies: lines, and numbers as the drawing formats write them. Replies are
// hostile input: only their first maxBytes are read.
namespace dioravel::ReplyText {

inline constexpr std::size_t maxBytes = std::size_t(256) << 10;

// The pieces between line breaks (U+000A to U+000D, U+0085, U+2028, U+2029), so CR LF gives an
// empty line between; a text beyond maxBytes is cut first.
std::vector<std::string_view> lines(std::string_view text);
// A whole token as a floating-point number (sign, fraction, exponent, inf, nan and hexadecimal
// forms); none for anything else, a token led by white space included.
std::optional<double> number(std::string_view token);
// An optional sign and decimal digits within the 64-bit range.
std::optional<long long> integer(std::string_view token);

}
