#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Unicode text as the whole program sees it. Texts are UTF-8; a "character" is an extended
// grapheme cluster; case mappings are the Unicode default full mappings, independent of locale.
// Malformed UTF-8 reads as U+FFFD. Pure ASCII takes a fast path with identical results.
namespace dioravel::Text {

std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view scalars);
void appendUtf8(std::string& out, char32_t scalar);
// The first scalar of a text; U+FFFD for malformed input, 0 for an empty text.
char32_t firstScalar(std::string_view text);

bool isAscii(std::string_view text);

// Full mappings: "ß" upper-cases to "SS", a final sigma lower-cases to "ς".
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Canonical composition (NFC): "e" followed by U+0301 becomes "é", so that texts that are
// canonically equivalent come out byte for byte the same.
std::string composed(std::string_view text);

// The characters of a text, as views into it; at most the first `limit`, found without reading
// further than they and the one after them reach.
std::vector<std::string_view> graphemes(std::string_view text, std::size_t limit = std::string_view::npos);
std::size_t graphemeCount(std::string_view text);
// Calls visit(character) for every character, in order, keeping none of them.
void visitGraphemes(std::string_view text, const std::function<void(std::string_view)>& visit);

// Where a line of the text may end, as byte offsets in increasing order, the text's end last: the
// Unicode line-breaking rules (after a space or a hyphen, between ideographs, never inside a word
// such as "report.pdf"). Empty text has none.
std::vector<std::size_t> lineBreaks(std::string_view text);

// Scalar properties.
bool isAlphabetic(char32_t scalar);
// Any numeric type: decimal digits, other digits, numeric letters and fractions.
bool isNumeric(char32_t scalar);
// General category Zs, or the tab.
bool isWhitespace(char32_t scalar);
// U+000A...U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char32_t scalar);
// Whether a character is shown as a colour emoji: an emoji by default, or asked to be one by
// U+FE0F or a skin tone, flag or joiner sequence.
bool isEmojiCharacter(std::string_view character);

// Character tests: a character is a letter (a number) when its first scalar is alphabetic (numeric).
bool isLetter(std::string_view character);
bool isNumber(std::string_view character);

// Trims scalars at both ends: spaces and tabs; or spaces, tabs and line breaks.
std::string_view trimmingWhitespace(std::string_view text);
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);

// The pieces between separator characters, empty pieces dropped, in order.
using CharacterTest = bool (*)(std::string_view character);
std::vector<std::string_view> split(std::string_view text, CharacterTest isSeparator);
// Split at one separator character, such as " " or "|"; empty pieces dropped.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);

// A word seen as its characters, for suffix rules such as plurals. Views into the word, which
// must outlive it.
class WordEnding {
public:
    explicit WordEnding(std::string_view word);

    std::size_t length() const { return m_characters.size(); }
    // Whether the last characters are exactly those of an ASCII suffix, one character per letter.
    bool endsWith(std::string_view asciiSuffix) const;
    // The word without its last `count` characters (count <= length()).
    std::string dropping(std::size_t count) const;

private:
    std::string_view m_word;
    std::vector<std::string_view> m_characters;
};

// The maximal runs of letters of the lower-cased text: how every subsystem cuts prose into words.
std::vector<std::string> letterWords(std::string_view text);

}
