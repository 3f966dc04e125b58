#pragma once

#include <cstddef>
#include <string_view>

namespace dioravel {

// Levenshtein distance in characters (extended grapheme clusters), canonically equivalent
// characters counting as equal: insertion, deletion and substitution cost 1 each; two swapped
// neighbours cost 2.
std::size_t editDistance(std::string_view a, std::string_view b);

}
