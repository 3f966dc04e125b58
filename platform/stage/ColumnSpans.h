#pragma once

#include <vector>

namespace dioravel {

// Columns [start, end) of one row or band of rows.
struct ColumnSpan {
    int start = 0;
    int end = 0;

    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

namespace ColumnSpans {

// Puts the spans in order from the left, joining those that overlap or touch.
void merge(std::vector<ColumnSpan>& spans);
// The same for spans already in order from the left.
void join(std::vector<ColumnSpan>& spans);

}

}
