#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <array>
#include <cstdint>
#include <optional>

// The large cottage of the built-in village. Its colours are fixed: the village never reads the
// world palette, except the cold shadow of the snowy eave shade.
namespace dioravel::Buildings {

enum class Wall { plank,
    stone };

inline constexpr std::array<RGBA, 7> roofRed { { { 58, 20, 12, 255 }, { 94, 34, 20, 255 }, { 131, 50, 28, 255 }, { 165, 68, 38, 255 },
    { 196, 90, 48, 255 }, { 219, 119, 66, 255 }, { 238, 155, 98, 255 } } };
inline constexpr std::array<RGBA, 7> roofSlate { { { 28, 32, 38, 255 }, { 44, 51, 60, 255 }, { 62, 71, 82, 255 }, { 82, 92, 104, 255 },
    { 103, 114, 126, 255 }, { 128, 139, 150, 255 }, { 158, 168, 177, 255 } } };
inline constexpr std::array<RGBA, 6> plank { { { 58, 36, 20, 255 }, { 92, 58, 32, 255 }, { 124, 82, 45, 255 }, { 154, 106, 59, 255 },
    { 181, 131, 76, 255 }, { 203, 156, 98, 255 } } };
inline constexpr std::array<RGBA, 6> stone { { { 62, 58, 53, 255 }, { 94, 88, 80, 255 }, { 125, 119, 108, 255 }, { 157, 150, 138, 255 },
    { 186, 179, 165, 255 }, { 211, 204, 189, 255 } } };

// A 188 x 214 front-gabled cottage standing at (94, 199): red tiles or slate, plank or stone walls,
// window boxes in the box colour when given, a tavern sign when asked.
PropArt cottage(std::int64_t seed, Wall wall, bool slate, bool sign, std::optional<RGBA> box, const PaintContext& paint);

}
