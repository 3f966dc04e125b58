#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dioravel::IconLabel {

// A name as the lines of its label, at most two, each at most `maxWidth` pixels wide in the
// Desktop's face at `pixelSize`: the first line breaks after a space or punctuation where one is
// near, else at any character; a name longer than two lines ends the second with an ellipsis and
// the name's extension ("holiday-pho….jpg"). Lines break between characters (grapheme clusters),
// never inside one.
std::vector<std::string> lines(std::string_view name, int pixelSize, int maxWidth);

}
