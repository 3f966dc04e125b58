/*
 * Compacts column spans in place: merge sorts by start, the order join needs to compare each span
 * with just the last kept.
 */
#include "platform/stage/ColumnSpans.h"

#include <algorithm>

namespace dioravel::ColumnSpans {

void merge(std::vector<ColumnSpan>& spans)
{
    std::sort(spans.begin(), spans.end(), [](const ColumnSpan& a, const ColumnSpan& b) { return a.start < b.start; });
    join(spans);
}

void join(std::vector<ColumnSpan>& spans)
{
    std::size_t merged = 0;
    for (const ColumnSpan& span : spans) {
        // A nested span must not shorten the kept one: [0, 9) then [2, 5) stays [0, 9).
        if (merged > 0 && span.start <= spans[merged - 1].end)
            spans[merged - 1].end = std::max(spans[merged - 1].end, span.end);
        else
            spans[merged++] = span;
    }
    spans.resize(merged);
}

}
