#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The seed and the title a world build takes from its description; the keyword ideas use both.
namespace dioravel::WorldBuild {

// FNV-1a 64 of the lower-cased words (cut at every character that is not a letter, a digit or
// "#") joined by single blanks, top bit cleared, 0 made 1. Case, spacing and punctuation do not
// change it.
std::uint64_t stableSeed(std::string_view text);

// Up to three capitalised words of the description, after leading articles and before the first
// connector word ("by", "with", "in", ...); empty when no word is taken.
std::string title(std::string_view text);

}
