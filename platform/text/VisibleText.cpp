#include "platform/text/VisibleText.h"

#include "platform/text/Text.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <vector>

namespace dioravel::Text {

namespace {

constexpr char32_t zeroWidthNonJoiner = 0x200C;
constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t cancelTag = 0xE007F;

struct Scalar {
    char32_t value = 0;
    // The index of the first scalar of its character (grapheme cluster).
    std::size_t clusterStart = 0;
};

bool has(char32_t scalar, UProperty property) { return u_hasBinaryProperty(UChar32(scalar), property); }

bool isPictographic(char32_t scalar) { return has(scalar, UCHAR_EXTENDED_PICTOGRAPHIC); }

bool isTag(char32_t scalar) { return scalar >= 0xE0020 && scalar <= cancelTag; }

int joiningType(char32_t scalar) { return u_getIntPropertyValue(UChar32(scalar), UCHAR_JOINING_TYPE); }

bool sameScript(char32_t a, char32_t b)
{
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode first = uscript_getScript(UChar32(a), &status);
    UScriptCode second = uscript_getScript(UChar32(b), &status);
    return U_SUCCESS(status) && first == second && first != USCRIPT_COMMON && first != USCRIPT_INHERITED;
}

bool isVirama(char32_t scalar) { return u_getCombiningClass(UChar32(scalar)) == 9; }

// Whether a scalar draws nothing, or moves or hides the text around it.
bool isHidden(char32_t scalar)
{
    auto category = u_charType(UChar32(scalar));
    if (category == U_CONTROL_CHAR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR)
        return true;
    if (category == U_FORMAT_CHAR)
        return !has(scalar, UCHAR_PREPENDED_CONCATENATION_MARK);
    if (has(scalar, UCHAR_BIDI_CONTROL))
        return true;
    // The fillers are letters that draw as blanks; ignorable marks (variation selectors) choose a
    // form of the character they follow, when it has one.
    return has(scalar, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && category != U_NON_SPACING_MARK && category != U_ENCLOSING_MARK;
}

// A variation selector or grapheme joiner after a plain ASCII letter or sign, which has no form to
// choose: "report\uFE0F.txt" would look like "report.txt". Digits, "#" and "*" are emoji bases.
bool isIgnorableMarkOnPlainText(const std::vector<Scalar>& scalars, std::size_t i)
{
    char32_t base = scalars[scalars[i].clusterStart].value;
    auto category = u_charType(UChar32(scalars[i].value));
    return i != scalars[i].clusterStart && base < 0x80 && !has(base, UCHAR_EMOJI)
        && has(scalars[i].value, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK);
}

// A hidden scalar that is part of how the text around it is meant to look.
bool belongsToItsNeighbours(const std::vector<Scalar>& scalars, std::size_t i)
{
    char32_t scalar = scalars[i].value;
    std::size_t clusterStart = scalars[i].clusterStart;
    bool emojiCluster = isPictographic(scalars[clusterStart].value);
    if (isTag(scalar)) {
        // A flag's tag sequence: an emoji, tags, and the cancel tag closing the same character.
        std::size_t last = i;
        while (last + 1 < scalars.size() && scalars[last + 1].clusterStart == clusterStart)
            ++last;
        return emojiCluster && scalars[last].value == cancelTag;
    }
    if ((scalar != zeroWidthJoiner && scalar != zeroWidthNonJoiner) || i == 0 || i + 1 == scalars.size())
        return false;
    char32_t before = scalars[i - 1].value;
    char32_t after = scalars[i + 1].value;
    if (scalar == zeroWidthJoiner && emojiCluster && scalars[i + 1].clusterStart == clusterStart && isPictographic(after))
        return true;
    // Half forms and explicit viramas of the Indic scripts.
    if ((isVirama(before) && isAlphabetic(after) && sameScript(before, after))
        || (isVirama(after) && isAlphabetic(before) && sameScript(before, after)))
        return true;
    if (scalar != zeroWidthNonJoiner)
        return false;
    // Between two letters that would join (Arabic, Persian): the non-joiner shows as their forms.
    std::size_t base = i - 1;
    while (base > 0 && joiningType(scalars[base].value) == U_JT_TRANSPARENT)
        --base;
    int left = joiningType(scalars[base].value);
    int right = joiningType(after);
    return (left == U_JT_DUAL_JOINING || left == U_JT_LEFT_JOINING) && (right == U_JT_DUAL_JOINING || right == U_JT_RIGHT_JOINING)
        && sameScript(scalars[base].value, after);
}

void appendStandIn(std::string& out, char32_t scalar)
{
    if (scalar < 0x20)
        appendUtf8(out, 0x2400 + scalar);
    else if (scalar == 0x7F)
        appendUtf8(out, 0x2421);
    else
        out += hiddenMarker;
}

bool isPrintableAscii(std::string_view text)
{
    for (char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

}

std::string withVisibleControls(std::string_view text)
{
    if (isPrintableAscii(text))
        return std::string(text);
    std::vector<Scalar> scalars;
    for (std::string_view character : graphemes(text)) {
        std::size_t clusterStart = scalars.size();
        for (char32_t value : decodeUtf8(character))
            scalars.push_back({ value, clusterStart });
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < scalars.size(); ++i) {
        if ((isHidden(scalars[i].value) && !belongsToItsNeighbours(scalars, i)) || isIgnorableMarkOnPlainText(scalars, i))
            appendStandIn(out, scalars[i].value);
        else
            appendUtf8(out, scalars[i].value);
    }
    return out;
}

std::string escaped(std::string_view text)
{
    std::string out;
    char buffer[16];
    for (std::int32_t i = 0, length = std::int32_t(text.size()); i < length;) {
        std::int32_t first = i;
        UChar32 scalar;
        U8_NEXT(text.data(), i, length, scalar);
        if (scalar < 0) {
            for (std::int32_t k = first; k < i; ++k) {
                std::snprintf(buffer, sizeof buffer, "\\x%02X", unsigned(static_cast<unsigned char>(text[std::size_t(k)])));
                out += buffer;
            }
            continue;
        }
        std::snprintf(buffer, sizeof buffer, scalar > 0xFFFF ? "\\U%08X" : "\\u%04X", unsigned(scalar));
        out += buffer;
    }
    return out;
}

}
