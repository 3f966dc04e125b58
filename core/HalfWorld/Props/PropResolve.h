#pragma once

#include "core/HalfWorld/Props/PropRequest.h"
#include "core/Primitives/RGBA.h"

#include <optional>
#include <string_view>

namespace dioravel::PropLibrary {

// The colour a material word stands for ("golden", "marble", "iron"...).
std::optional<RGBA> materialColor(std::string_view word);
// The colour a colour word stands for ("red", "grey", "neon"...).
std::optional<RGBA> colorWord(std::string_view word);

// A phrase as a request: the best kind, the head noun, the statue flag and the colours of its
// first material and colour words.
Request resolve(std::string_view phrase);

}
