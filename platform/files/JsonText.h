#pragma once

#include "platform/base/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <string_view>

// The one way the programs parse JSON text they read: nesting is limited before the parser sees
// the text (deep nesting would exhaust the stack of whatever walks the value later), and a
// failure is one plain sentence with its line and column.
namespace dioravel::JsonText {

inline constexpr int maxDepth = 128;

// Any JSON value. Errors read "nested deeper than 128 levels at line 1, column 129" or
// "not valid JSON at line 3, column 7: unexpected end of input".
Result<nlohmann::json> parse(std::string_view text);

}
