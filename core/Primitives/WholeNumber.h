#pragma once

#include <optional>

namespace dioravel {

// A setting's text read as one finite number: none when the text is missing or empty, begins
// with white space, has anything after the number, or names no finite number ("nan", "inf").
std::optional<double> wholeNumber(const char* text);

}
