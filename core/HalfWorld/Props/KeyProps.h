#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dioravel::PropLibrary {

// The phrases of a world description that clearly name a catalog prop, lower-cased and trimmed,
// each repeated as often as the description counts it (at most 5), in description order.
std::vector<std::string> keyProps(std::string_view description);

}
