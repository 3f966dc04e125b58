#pragma once

#include "platform/text/BidiRun.h"

#include <string>
#include <string_view>
#include <vector>

namespace dioravel::IconLabel {

// A name as its label shows it.
struct Label {
    // At most two, each at most the width asked for in the Desktop's face.
    std::vector<std::string> lines;
    // The name's direction, from its first strong character: every line is laid out in it.
    Text::Direction direction = Text::Direction::leftToRight;
};

// The label of a name at `pixelSize`, its lines at most `maxWidth` pixels wide. Characters a
// reader could not see show a visible stand-in, and a name that draws as nothing shows its scalars
// escaped ("\u200B"), so that no name can pose as another. The first line ends where the Unicode
// line-breaking rules allow (after a space or a hyphen, between ideographs) near the width, else
// after as many characters as fit, never inside the extension; a name longer than two lines ends
// the second with an ellipsis and the extension ("holiday-pho….jpg"). Lines break between
// characters (grapheme clusters), never inside one.
Label layOut(std::string_view name, int pixelSize, int maxWidth);

}
