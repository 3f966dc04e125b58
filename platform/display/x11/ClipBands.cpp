#include "platform/display/x11/ClipBands.h"

#include "platform/stage/ColumnSpans.h"

#include <algorithm>
#include <limits>

namespace dioravel::ClipBands {

void band(std::span<const PixelBox> boxes, const PixelBox& within, std::vector<PixelBox>& bands)
{
    bands.clear();
    thread_local std::vector<PixelBox> pending;
    pending.clear();
    for (const PixelBox& box : boxes) {
        PixelBox part = box.intersected(within);
        if (!part.isEmpty())
            pending.push_back(part);
    }
    // A frame's damage comes in the order of its tops: then there is nothing to sort.
    auto byTop = [](const PixelBox& a, const PixelBox& b) { return a.top < b.top; };
    if (!std::is_sorted(pending.begin(), pending.end(), byTop))
        std::sort(pending.begin(), pending.end(), byTop);

    // The boxes that cover the band being made, from the left, and its columns, joined.
    thread_local std::vector<PixelBox> active;
    thread_local std::vector<ColumnSpan> spans;
    thread_local std::vector<ColumnSpan> lastSpans;
    active.clear();
    lastSpans.clear();
    std::size_t next = 0;
    // Where the last band's rectangles start in `bands`, and the row it ends at.
    std::size_t lastFirst = 0;
    int lastBottom = within.top - 1;
    int top = within.top;
    while (next < pending.size() || !active.empty()) {
        if (active.empty())
            top = pending[next].top;
        for (; next < pending.size() && pending[next].top == top; ++next) {
            auto at = std::upper_bound(active.begin(), active.end(), pending[next].left,
                [](int left, const PixelBox& box) { return left < box.left; });
            active.insert(at, pending[next]);
        }
        // The band ends where a box over it ends or the next one begins.
        int bottom = next < pending.size() ? pending[next].top : std::numeric_limits<int>::max();
        spans.clear();
        for (const PixelBox& box : active) {
            bottom = std::min(bottom, box.bottom);
            spans.push_back({ box.left, box.right });
        }
        ColumnSpans::join(spans);
        // The same columns right below the last band: that band grows instead.
        if (lastBottom == top && spans == lastSpans) {
            for (std::size_t k = lastFirst; k < bands.size(); ++k)
                bands[k].bottom = bottom;
        } else {
            lastFirst = bands.size();
            for (const ColumnSpan& span : spans)
                bands.push_back({ span.start, top, span.end, bottom });
            lastSpans.swap(spans);
        }
        lastBottom = bottom;
        top = bottom;
        std::erase_if(active, [top](const PixelBox& box) { return box.bottom <= top; });
    }
}

}
