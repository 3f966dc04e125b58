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

// The direction of a paragraph: its lines are laid out from this side.
enum class Direction {
    // From the text's first strong character, left to right when it has none.
    fromText,
    leftToRight,
    rightToLeft,
};

// The paragraph's direction from its first strong character, left to right when it has none.
Direction paragraphDirection(std::string_view paragraph);

// The line's runs in the order they are shown from left to right (the Unicode bidirectional
// algorithm in a paragraph of the given direction). Text with nothing right to left in a
// left-to-right paragraph is one left-to-right run; empty text has none. The lines of a broken
// paragraph take the paragraph's direction, not each their own.
std::vector<BidiRun> bidiRuns(std::string_view line, Direction direction = Direction::fromText);

}
