/*
 * Cuts a UTF-8 line into runs of one direction with ICU's bidi algorithm, and finds a paragraph's
 * base direction. Both entry points first scan for a scalar that could turn text right to left,
 * and a left-to-right or undecided text without one is answered without a bidi pass. Otherwise the
 * text is converted to UTF-16 for ICU, with a table that leads every unit back to its byte, so the
 * offsets handed out fit the caller's text. When ICU fails, the whole text gets a single
 * direction.
 */
#include "platform/text/BidiRun.h"

#include <unicode/ubidi.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <memory>
#include <string>
#include <vector>

namespace dioravel::Text {

namespace {

struct BidiCloser {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// Whether any scalar could be shown right to left: most names need no bidi pass at all.
bool mayHaveRightToLeft(std::string_view line)
{
    for (std::int32_t i = 0, length = std::int32_t(line.size()); i < length;) {
        UChar32 scalar;
        // The macro moves i past what it reads, malformed bytes included, so the loop always
        // advances.
        U8_NEXT_OR_FFFD(line.data(), i, length, scalar);
        UCharDirection direction = u_charDirection(scalar);
        if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_RIGHT_TO_LEFT_EMBEDDING
            || direction == U_RIGHT_TO_LEFT_OVERRIDE || direction == U_RIGHT_TO_LEFT_ISOLATE)
            return true;
    }
    return false;
}

// The line in UTF-16 for ICU, with the byte offset of every unit (and of the end) to map back.
struct Utf16Line {
    std::u16string units;
    std::vector<std::size_t> byteOf;

    explicit Utf16Line(std::string_view line)
    {
        for (std::int32_t i = 0, length = std::int32_t(line.size()); i < length;) {
            std::int32_t first = i;
            UChar32 scalar;
            U8_NEXT_OR_FFFD(line.data(), i, length, scalar);
            char16_t pair[2];
            std::int32_t count = 0;
            U16_APPEND_UNSAFE(pair, count, scalar);
            // Both halves of a surrogate pair get the offset of the scalar's first byte: "a" and
            // U+1F600 give 0, 1, 1, and then 5 for the end.
            for (std::int32_t k = 0; k < count; ++k) {
                units.push_back(pair[k]);
                byteOf.push_back(std::size_t(first));
            }
        }
        byteOf.push_back(line.size());
    }
};

using Bidi = std::unique_ptr<UBiDi, BidiCloser>;

// The bidirectional algorithm run over the line, which must outlive it; null when ICU fails.
Bidi resolved(const Utf16Line& line, UBiDiLevel level)
{
    UErrorCode status = U_ZERO_ERROR;
    Bidi bidi(ubidi_openSized(std::int32_t(line.units.size()), 0, &status));
    if (U_SUCCESS(status))
        ubidi_setPara(bidi.get(), line.units.data(), std::int32_t(line.units.size()), level, nullptr, &status);
    return U_SUCCESS(status) ? std::move(bidi) : nullptr;
}

}

Direction paragraphDirection(std::string_view paragraph)
{
    if (!mayHaveRightToLeft(paragraph))
        return Direction::leftToRight;
    // Declared before the bidi object, so it is destroyed after it: ICU keeps a pointer to these
    // units, not a copy.
    Utf16Line units(paragraph);
    Bidi bidi = resolved(units, UBIDI_DEFAULT_LTR);
    // Odd embedding levels run right to left, even ones left to right.
    return bidi && (ubidi_getParaLevel(bidi.get()) & 1) ? Direction::rightToLeft : Direction::leftToRight;
}

std::vector<BidiRun> bidiRuns(std::string_view line, Direction direction)
{
    if (line.empty())
        return {};
    // A right-to-left paragraph cannot take this shortcut, since it reorders even Latin text: the
    // full stop of "abc." is shown to the left of the letters.
    if (direction != Direction::rightToLeft && !mayHaveRightToLeft(line))
        return { { 0, line.size(), false } };
    Utf16Line units(line);
    UBiDiLevel level = direction == Direction::fromText ? UBIDI_DEFAULT_LTR : direction == Direction::rightToLeft ? 1
                                                                                                                  : 0;
    Bidi bidi = resolved(units, level);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t count = bidi ? ubidi_countRuns(bidi.get(), &status) : 0;
    if (!bidi || U_FAILURE(status))
        return { { 0, line.size(), direction == Direction::rightToLeft } };
    std::vector<BidiRun> runs;
    runs.reserve(std::size_t(count));
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t start = 0;
        std::int32_t length = 0;
        // k counts runs from the left as shown, while start and length are UTF-16 positions in
        // reading order. For a run that reaches the end, start + length is the number of units,
        // which the extra last entry of byteOf answers.
        UBiDiDirection runDirection = ubidi_getVisualRun(bidi.get(), k, &start, &length);
        runs.push_back({ units.byteOf[std::size_t(start)], units.byteOf[std::size_t(start + length)], runDirection == UBIDI_RTL });
    }
    return runs;
}

}
