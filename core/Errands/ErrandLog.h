#pragma once

#include <functional>
#include <string_view>

namespace dioravel {

// Where errand messages go ("errand: ...", "sort: ..."); the shell prints them under its prefix.
using ErrandLog = std::function<void(std::string_view message)>;

}
