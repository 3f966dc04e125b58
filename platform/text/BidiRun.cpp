#include "platform/text/BidiRun.h"

#include <unicode/ubidi.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <memory>
#include <string>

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
        U8_NEXT_OR_FFFD(line.data(), i, length, scalar);
        UCharDirection direction = u_charDirection(scalar);
        if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_RIGHT_TO_LEFT_EMBEDDING
            || direction == U_RIGHT_TO_LEFT_OVERRIDE || direction == U_RIGHT_TO_LEFT_ISOLATE)
            return true;
    }
    return false;
}

}

std::vector<BidiRun> bidiRuns(std::string_view line)
{
    if (line.empty())
        return {};
    if (!mayHaveRightToLeft(line))
        return { { 0, line.size(), false } };

    // UTF-16 for ICU, with the byte offset of every unit to map runs back.
    std::u16string units;
    std::vector<std::size_t> byteOf;
    for (std::int32_t i = 0, length = std::int32_t(line.size()); i < length;) {
        std::int32_t first = i;
        UChar32 scalar;
        U8_NEXT_OR_FFFD(line.data(), i, length, scalar);
        char16_t pair[2];
        std::int32_t count = 0;
        U16_APPEND_UNSAFE(pair, count, scalar);
        for (std::int32_t k = 0; k < count; ++k) {
            units.push_back(pair[k]);
            byteOf.push_back(std::size_t(first));
        }
    }
    byteOf.push_back(line.size());

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(std::int32_t(units.size()), 0, &status));
    if (U_SUCCESS(status))
        ubidi_setPara(bidi.get(), units.data(), std::int32_t(units.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    std::int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
    if (U_FAILURE(status))
        return { { 0, line.size(), false } };
    std::vector<BidiRun> runs;
    runs.reserve(std::size_t(count));
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t start = 0;
        std::int32_t length = 0;
        UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), k, &start, &length);
        runs.push_back({ byteOf[std::size_t(start)], byteOf[std::size_t(start + length)], direction == UBIDI_RTL });
    }
    return runs;
}

}
