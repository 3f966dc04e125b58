#pragma once

#include <string>
#include <string_view>
#include <vector>

// The shared word normaliser: a phrase becomes its content words, lower case, letters only,
// stop words removed, each in the singular. Characters are extended grapheme clusters.
namespace dioravel::PropLibrary {

std::vector<std::string> words(std::string_view phrase);
// The singular of one lower-case word; lookups and suffix tests are case-sensitive.
std::string singular(std::string_view word);

bool isStopWord(std::string_view word);

}
