#pragma once

#include "core/HalfWorld/CustomProps/Sketch.h"

#include <optional>
#include <string_view>

// Statues, monuments and carvings come out in stone whatever colours the reply painted them in.
namespace dioravel::StoneBias {

enum class Kind { stone,
    white };

// What a prop's description asks for: stone, white stone, or neither.
std::optional<Kind> kind(std::string_view description);
// Every pixel of an ordinary material becomes the kind's material, its darkness kept as a tone;
// light-giving, glassy, golden, metal, icy, snowy, watery and plant materials stay as drawn.
void biasToStone(Sketch& sketch, Kind kind);

}
