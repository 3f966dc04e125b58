#pragma once

#include "core/Primitives/RGBA.h"

#include <cstdint>
#include <optional>

// The colours of the animal tables: one a row may leave out, and opaque ones by channel.
namespace dioravel::PropLibrary::RowColours {

inline constexpr std::optional<RGBA> none;

constexpr std::optional<RGBA> rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return RGBA { r, g, b, 255 }; }

}
