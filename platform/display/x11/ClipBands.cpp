#include "platform/display/x11/ClipBands.h"

#include "platform/stage/ColumnSpans.h"

#include <algorithm>

namespace dioravel::ClipBands {

void band(std::span<const PixelBox> boxes, const PixelBox& within, std::vector<PixelBox>& bands)
{
    bands.clear();
    thread_local std::vector<PixelBox> pending;
    thread_local std::vector<int> edges;
    pending.clear();
    edges.clear();
    for (const PixelBox& box : boxes) {
        PixelBox part = box.intersected(within);
        if (part.isEmpty())
            continue;
        pending.push_back(part);
        edges.push_back(part.top);
        edges.push_back(part.bottom);
    }
    std::sort(pending.begin(), pending.end(), [](const PixelBox& a, const PixelBox& b) { return a.top < b.top; });
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // The boxes that cover the band being made, and its columns, merged.
    thread_local std::vector<PixelBox> active;
    thread_local std::vector<ColumnSpan> spans;
    thread_local std::vector<ColumnSpan> lastSpans;
    active.clear();
    lastSpans.clear();
    std::size_t next = 0;
    // Where the last band's rectangles start in `bands`, and the row it ends at.
    std::size_t lastFirst = 0;
    int lastBottom = within.top - 1;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        int top = edges[e];
        int bottom = edges[e + 1];
        std::erase_if(active, [top](const PixelBox& box) { return box.bottom <= top; });
        for (; next < pending.size() && pending[next].top == top; ++next)
            active.push_back(pending[next]);
        spans.clear();
        for (const PixelBox& box : active)
            spans.push_back({ box.left, box.right });
        ColumnSpans::merge(spans);
        if (spans.empty())
            continue;
        // The same columns right below the last band: that band grows instead.
        if (lastBottom == top && spans == lastSpans) {
            for (std::size_t k = lastFirst; k < bands.size(); ++k)
                bands[k].bottom = bottom;
            lastBottom = bottom;
            continue;
        }
        lastFirst = bands.size();
        for (const ColumnSpan& span : spans)
            bands.push_back({ span.start, top, span.end, bottom });
        lastBottom = bottom;
        lastSpans.swap(spans);
    }
}

}
