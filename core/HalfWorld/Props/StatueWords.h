#pragma once

#include <string_view>

namespace dioravel::PropLibrary {

// The 24 words that mark a statue or a statue material ("statue", "marble", "golden"...).
bool isStatueWord(std::string_view word);

// The ten of them that name a statue itself ("statue", "sculpture", "bust"...).
bool isStatueMarker(std::string_view word);

}
