#pragma once

#include <string>
#include <string_view>

namespace dioravel::Text {

// Stands in for a character that would draw nothing or reorder the text around it.
inline constexpr std::string_view hiddenMarker = "\u2B1A";

// The text with every character that a reader could not see replaced by a visible stand-in, so
// that no name can pose as another: format and bidi controls (general category Cf, the
// Bidi_Control property), other invisible default-ignorable letters such as the Hangul fillers,
// line and paragraph separators, and variation selectors after plain ASCII letters become
// `hiddenMarker`, C0 controls their control picture ("␊").
// Left as they are: the joiners and tags inside an emoji sequence, a zero width (non-)joiner that
// shapes the letters of the script on both sides of it (after a virama, or between Arabic letters
// that would join), and the prepended concatenation marks, which draw.
std::string withVisibleControls(std::string_view text);

// Every scalar escaped, "\u200B" or "\U0001F600", bytes that are not UTF-8 as "\xFF": a name
// that draws as nothing still shows what it is.
std::string escaped(std::string_view text);

}
