#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace dioravel::Text {

// A stretch of one direction in a line of UTF-8 text, as byte offsets into it.
struct BidiRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool rightToLeft = false;

    bool operator==(const BidiRun&) const = default;
};

// The line's runs in the order they are shown from left to right (the Unicode bidirectional
// algorithm, the base direction taken from the first strong character, left to right when there is
// none). Text with nothing right to left is one left-to-right run; empty text has none.
std::vector<BidiRun> bidiRuns(std::string_view line);

}
