#pragma once

#include "core/Primitives/Canvas.h"

#include <algorithm>

namespace dioravel::test {

// How many pixels of the canvas are exactly the colour.
inline int countColour(const Canvas& canvas, RGBA colour)
{
    return int(std::ranges::count(canvas.px, colour));
}

}
