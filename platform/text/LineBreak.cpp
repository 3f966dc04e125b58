/*
 * Finds where a line of UTF-8 text may end by walking ICU's line iterator over the bytes. The
 * iterator is made once per thread and pointed at the new text on each call.
 */
#include "platform/text/LineBreak.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

namespace dioravel::Text {

namespace {

// One line iterator per thread: making one costs far more than using it.
icu::BreakIterator* lineIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

}

std::vector<std::size_t> lineBreaks(std::string_view text)
{
    if (text.empty())
        return {};
    icu::BreakIterator* iterator = lineIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), std::int64_t(text.size()), &status);
    if (iterator)
        iterator->setText(&utext, status);
    // With no iterator, or a text ICU cannot open, the end of the text is the only break offered.
    if (!iterator || U_FAILURE(status)) {
        utext_close(&utext);
        return { text.size() };
    }
    std::vector<std::size_t> breaks;
    // first() stands at 0, which ends no line, so collecting starts with next(). Positions in a
    // UTF-8 UText are byte offsets.
    iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next())
        breaks.push_back(std::size_t(end));
    utext_close(&utext);
    return breaks;
}

}
