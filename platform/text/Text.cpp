/*
 * Decodes, encodes, maps, trims and cuts UTF-8 text with ICU, taking shorter paths for plain
 * ASCII. Splitting, counting and collecting characters all pass through forEachGrapheme, which
 * reports each grapheme cluster as a byte start and length. Case mapping and normalization of
 * other text go through a UTF-16 copy instead. Results that are string views point into the text
 * passed in, which must outlive them. Break iterators are kept per thread and pointed at a new
 * text for each use.
 */
#include "platform/text/Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cassert>
#include <memory>

namespace dioravel::Text {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61), while '@' (0x40)
// becomes 0x60, just below the range.
bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// One iterator of a kind per thread: making one costs far more than using it.
template<icu::BreakIterator* (*make)(const icu::Locale&, UErrorCode&)>
icu::BreakIterator* sharedIterator()
{
    // Each factory passed as `make` has its own iterator in each thread. A failed creation is
    // remembered as null and not tried again in that thread, so callers must test for null.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(make(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

icu::BreakIterator* characterIterator() { return sharedIterator<&icu::BreakIterator::createCharacterInstance>(); }

// Calls visit(start, length) for every character, in order, up to `limit` characters.
template<typename Visit>
void forEachGrapheme(std::string_view text, Visit&& visit, std::size_t limit = std::string_view::npos)
{
    // A start of plain ASCII needs no segmentation: there only CR LF joins two bytes, so `limit`
    // characters and the byte after them lie within 2 x limit + 1 bytes.
    std::string_view start = limit < text.size() / 2 ? text.substr(0, 2 * limit + 1) : text;
    // With limit 2 and a text of ten bytes, start is five bytes: room for two CR LF pairs and one
    // byte more. That extra byte matters because a combining mark there would extend the last
    // character; being non-ASCII, it sends the walk to ICU. The default limit fails the
    // comparison, so 2 * limit cannot overflow.
    std::size_t count = 0;
    if (isAscii(start)) {
        for (std::size_t i = 0; i < start.size() && count < limit; ++count) {
            std::size_t length = (start[i] == '\r' && i + 1 < start.size() && start[i + 1] == '\n') ? 2 : 1;
            visit(i, length);
            i += length;
        }
        return;
    }
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), std::int64_t(text.size()), &status);
    if (!iterator || U_FAILURE(status)) {
        // Without segmentation data, fall back to one character per scalar.
        for (std::int32_t i = 0, length = std::int32_t(text.size()); i < length && count < limit; ++count) {
            std::int32_t first = i;
            UChar32 scalar;
            U8_NEXT_OR_FFFD(text.data(), i, length, scalar);
            visit(std::size_t(first), std::size_t(i - first));
        }
        utext_close(&utext);
        return;
    }
    // The iterator is shared within the thread, so visit must not start another walk over
    // non-ASCII text: that would point the iterator elsewhere in the middle of this loop.
    iterator->setText(&utext, status);
    for (std::int32_t first = iterator->first(); count < limit; ++count) {
        std::int32_t end = iterator->next();
        if (end == icu::BreakIterator::DONE)
            break;
        visit(std::size_t(first), std::size_t(end - first));
        first = end;
    }
    utext_close(&utext);
}

// Cuts at every character the test accepts and drops empty pieces. For "a||b" cut at "|", the
// first bar yields "a" and moves pieceStart to 2; the second starts right there, so it adds
// nothing; "b" is added after the walk, as no separator closes it.
template<typename Test>
std::vector<std::string_view> splitWhere(std::string_view text, Test&& isSeparator)
{
    std::vector<std::string_view> pieces;
    std::size_t pieceStart = 0;
    forEachGrapheme(text, [&](std::size_t start, std::size_t length) {
        if (!isSeparator(text.substr(start, length)))
            return;
        if (start > pieceStart)
            pieces.push_back(text.substr(pieceStart, start - pieceStart));
        pieceStart = start + length;
    });
    if (pieceStart < text.size())
        pieces.push_back(text.substr(pieceStart));
    return pieces;
}

// Lets the mapping edit a UTF-16 copy in place and converts it back, so the result may differ in
// length from the input. Malformed bytes come back as U+FFFD even when the mapping changes
// nothing.
template<typename Mapping>
std::string viaUnicode(std::string_view text, Mapping&& mapping)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), std::int32_t(text.size())));
    mapping(unicode);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// Works on scalars, not on whole characters. The backward scan stops at start, so a text trimmed
// away entirely gives an empty view; "  a " gives start 2 and end 3.
template<typename Test>
std::string_view trimScalars(std::string_view text, Test&& trimmed)
{
    std::int32_t length = std::int32_t(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 scalar;
        U8_NEXT_OR_FFFD(text.data(), next, length, scalar);
        if (!trimmed(char32_t(scalar)))
            break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 scalar;
        U8_PREV_OR_FFFD(text.data(), start, previous, scalar);
        if (!trimmed(char32_t(scalar)))
            break;
        end = previous;
    }
    return text.substr(std::size_t(start), std::size_t(end - start));
}

}

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string scalars;
    // A scalar takes at least one byte, so the byte count is enough room for all of them.
    scalars.reserve(text.size());
    for (std::int32_t i = 0, length = std::int32_t(text.size()); i < length;) {
        UChar32 scalar;
        U8_NEXT_OR_FFFD(text.data(), i, length, scalar);
        scalars.push_back(char32_t(scalar));
    }
    return scalars;
}

void appendUtf8(std::string& out, char32_t scalar)
{
    // Surrogates and values past U+10FFFF have no UTF-8 form and must be replaced here, because
    // U8_APPEND_UNSAFE checks nothing.
    if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
        scalar = replacementCharacter;
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, scalar);
    out.append(bytes, std::size_t(length));
}

std::string encodeUtf8(std::u32string_view scalars)
{
    std::string out;
    out.reserve(scalars.size());
    for (char32_t scalar : scalars)
        appendUtf8(out, scalar);
    return out;
}

char32_t firstScalar(std::string_view text)
{
    // 0 is neither alphabetic nor numeric, so isLetter and isNumber answer false for an empty
    // character.
    if (text.empty())
        return 0;
    std::int32_t i = 0;
    UChar32 scalar;
    U8_NEXT_OR_FFFD(text.data(), i, std::int32_t(text.size()), scalar);
    return char32_t(scalar);
}

bool isAscii(std::string_view text)
{
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string lowercased(std::string_view text)
{
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out)
            c = (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
        return out;
    }
    // The root locale keeps language rules out, such as the Turkish dotless i, so "I" becomes "i"
    // here just as on the ASCII path.
    return viaUnicode(text, [](icu::UnicodeString& unicode) { unicode.toLower(icu::Locale::getRoot()); });
}

std::string uppercased(std::string_view text)
{
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out)
            c = (c >= 'a' && c <= 'z') ? char(c & ~0x20) : c;
        return out;
    }
    return viaUnicode(text, [](icu::UnicodeString& unicode) { unicode.toUpper(icu::Locale::getRoot()); });
}

std::string composed(std::string_view text)
{
    // ASCII is already in composed form.
    if (isAscii(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    return viaUnicode(text, [nfc](icu::UnicodeString& unicode) {
        UErrorCode normalizing = U_ZERO_ERROR;
        icu::UnicodeString normal = nfc->normalize(unicode, normalizing);
        // If normalizing fails, the text stays as it was instead of coming out empty or partial.
        if (U_SUCCESS(normalizing))
            unicode = std::move(normal);
    });
}

std::vector<std::string_view> graphemes(std::string_view text, std::size_t limit)
{
    std::vector<std::string_view> characters;
    forEachGrapheme(
        text, [&](std::size_t start, std::size_t length) { characters.push_back(text.substr(start, length)); }, limit);
    return characters;
}

void visitGraphemes(std::string_view text, const std::function<void(std::string_view)>& visit)
{
    forEachGrapheme(text, [&](std::size_t start, std::size_t length) { visit(text.substr(start, length)); });
}

std::vector<std::size_t> lineBreaks(std::string_view text)
{
    if (text.empty())
        return {};
    icu::BreakIterator* iterator = sharedIterator<&icu::BreakIterator::createLineInstance>();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), std::int64_t(text.size()), &status);
    if (iterator)
        iterator->setText(&utext, status);
    std::vector<std::size_t> breaks;
    if (iterator && U_SUCCESS(status)) {
        // The start of the text is skipped, as it ends no line; the last value from next() is the
        // text's end, the same single break the fallback gives.
        iterator->first();
        for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next())
            breaks.push_back(std::size_t(end));
    } else {
        breaks.push_back(text.size());
    }
    utext_close(&utext);
    return breaks;
}

std::size_t graphemeCount(std::string_view text)
{
    std::size_t count = 0;
    forEachGrapheme(text, [&](std::size_t, std::size_t) { ++count; });
    return count;
}

bool isAlphabetic(char32_t scalar)
{
    if (scalar < 0x80)
        return isAsciiLetter(static_cast<unsigned char>(scalar));
    return u_hasBinaryProperty(UChar32(scalar), UCHAR_ALPHABETIC);
}

bool isNumeric(char32_t scalar)
{
    if (scalar < 0x80)
        return scalar >= '0' && scalar <= '9';
    return u_getIntPropertyValue(UChar32(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhitespace(char32_t scalar)
{
    // The tab is a control character by category, so it has to be named here. Line feeds are left
    // to isNewline; a no-break space is a space separator and counts below.
    if (scalar < 0x80)
        return scalar == ' ' || scalar == '\t';
    return u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
}

bool isNewline(char32_t scalar)
{
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool isEmojiCharacter(std::string_view character)
{
    std::u32string scalars = decodeUtf8(character);
    // Digits, "#" and "*" have the Emoji property too, so without this test "1" followed by U+FE0F
    // would pass below.
    if (scalars.empty() || scalars.front() < 0x80)
        return false;
    if (u_hasBinaryProperty(UChar32(scalars.front()), UCHAR_EMOJI_PRESENTATION))
        return true;
    // A base shown as text by default needs a second scalar that asks for the emoji form: U+2764
    // alone is false, U+2764 U+FE0F is true. Flags have passed already, since regional indicators
    // are emoji by default.
    return scalars.size() > 1 && u_hasBinaryProperty(UChar32(scalars.front()), UCHAR_EMOJI)
        && (scalars[1] == 0xFE0F || scalars[1] == 0x200D || u_hasBinaryProperty(UChar32(scalars[1]), UCHAR_EMOJI_MODIFIER));
}

bool isLetter(std::string_view character) { return isAlphabetic(firstScalar(character)); }

bool isNumber(std::string_view character) { return isNumeric(firstScalar(character)); }

std::string_view trimmingWhitespace(std::string_view text)
{
    return trimScalars(text, [](char32_t scalar) { return isWhitespace(scalar); });
}

std::string_view trimmingWhitespaceAndNewlines(std::string_view text)
{
    return trimScalars(text, [](char32_t scalar) { return isWhitespace(scalar) || isNewline(scalar); });
}

std::vector<std::string_view> split(std::string_view text, CharacterTest isSeparator)
{
    return splitWhere(text, isSeparator);
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    // The separator is compared with a whole grapheme cluster, so one longer than a single
    // character never matches, and "\n" does not match a CR LF pair.
    return splitWhere(text, [separator](std::string_view character) { return character == separator; });
}

WordEnding::WordEnding(std::string_view word)
    : m_word(word)
    , m_characters(graphemes(word))
{
}

bool WordEnding::endsWith(std::string_view asciiSuffix) const
{
    if (m_characters.size() < asciiSuffix.size())
        return false;
    std::size_t start = m_characters.size() - asciiSuffix.size();
    for (std::size_t i = 0; i < asciiSuffix.size(); ++i) {
        // A whole character is compared with one byte, so an "e" that carries a combining accent
        // does not match a plain "e".
        if (m_characters[start + i] != asciiSuffix.substr(i, 1))
            return false;
    }
    return true;
}

std::string WordEnding::dropping(std::size_t count) const
{
    assert(count <= m_characters.size());
    // Needed because the lookup below would index one past the last character for a count of 0.
    if (count == 0)
        return std::string(m_word);
    // The word is cut where the first dropped character begins: for "boxes" and 2 that is
    // character 3, at byte 3, leaving "box". The subtraction works because the characters are
    // views into the same storage as m_word.
    return std::string(m_word.substr(0, std::size_t(m_characters[m_characters.size() - count].data() - m_word.data())));
}

std::vector<std::string> letterWords(std::string_view text)
{
    std::string lower = lowercased(text);
    std::vector<std::string> words;
    // The pieces point into the local `lower`, so they are copied into strings before it goes
    // away. An apostrophe is no letter: "Don't" gives "don" and "t".
    for (std::string_view piece : split(lower, [](std::string_view character) { return !isLetter(character); }))
        words.emplace_back(piece);
    return words;
}

}
