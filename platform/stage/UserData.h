#pragma once

#include <map>
#include <string>
#include <variant>

namespace dioravel {

// What a node may carry for its scene, keyed by text (for example "layer" -> "props").
using UserValue = std::variant<std::string, double, bool>;
using UserData = std::map<std::string, UserValue, std::less<>>;

}
