#pragma once

#include "core/HalfWorld/Foundation/RGBA.h"

#include <array>

// Fixed colours of the village scenery, which never reads the world palette.
namespace dioravel::Trees {

// The leaf ramp of the village trees, darkest first.
inline constexpr std::array<RGBA, 8> leaf { { { 22, 41, 12, 255 }, { 36, 70, 26, 255 }, { 49, 96, 31, 255 }, { 67, 124, 37, 255 },
    { 90, 154, 44, 255 }, { 120, 181, 58, 255 }, { 157, 206, 82, 255 }, { 196, 226, 122, 255 } } };

}
