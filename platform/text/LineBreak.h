#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace dioravel::Text {

// Where a line of the text may end, as byte offsets in increasing order, the text's end last: the
// Unicode line-breaking rules (after a space or a hyphen, between ideographs, never inside a word
// such as "report.pdf"). Empty text has none.
std::vector<std::size_t> lineBreaks(std::string_view text);

}
