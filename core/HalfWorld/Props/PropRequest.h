#pragma once

#include "core/HalfWorld/Props/PropKind.h"
#include "core/Primitives/RGBA.h"

#include <optional>
#include <string>
#include <string_view>

namespace dioravel::PropLibrary {

// The noun of a phrase without content words.
inline constexpr std::string_view nounOfNothing = "thing";

// What a phrase asks the library to draw; made by resolve().
struct Request {
    std::optional<Kind> kind;
    // The phrase's head noun, lower case and singular; "thing" for a phrase without words.
    std::string noun;
    // The animal named is to be drawn as a statue.
    bool statue = false;
    std::optional<RGBA> material;
    std::optional<RGBA> color;
    // The phrase holds one of the statue markers.
    bool statueWord = false;

    friend bool operator==(const Request&, const Request&) = default;
};

}
