#pragma once

#include "core/Primitives/RGBA.h"

#include <cstdint>

namespace dioravel {

// An opaque colour written as 0xRRGGBB, as the preset tables give them.
constexpr RGBA opaque(std::uint32_t hex) { return { std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), 255 }; }

}
