#pragma once

#include "core/Primitives/Canvas.h"

#include <vector>

namespace dioravel::test {

// Which pixels are painted at all: the shape of a picture, whatever its colours.
inline std::vector<bool> opaqueMask(const Canvas& c)
{
    std::vector<bool> mask;
    mask.reserve(c.px.size());
    for (RGBA p : c.px)
        mask.push_back(p.a > 0);
    return mask;
}

}
