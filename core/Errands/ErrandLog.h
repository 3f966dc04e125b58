#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dioravel {

// Where errand messages go ("errand: ...", "sort: ..."); the shell prints them under its prefix.
using ErrandLog = std::function<void(std::string_view message)>;

// A number in an errand message: truncated toward zero, no fraction.
inline std::string logNumber(double value) { return std::to_string(std::int64_t(value)); }

}
