/*
 * Runs the header's per-channel conversions over whole RGBA buffers in place, through one shared
 * loop that leaves each alpha byte as it was.
 */
#include "platform/image/Alpha.h"

#include <cassert>

namespace dioravel::Alpha {

namespace {

// Opaque pixels are left as they are: both conversions are the identity there.
template<typename Convert>
void convertColour(std::span<std::uint8_t> rgba, Convert convert)
{
    assert(rgba.size() % 4 == 0);
    // Stopping at i + 3 leaves a trailing partial pixel untouched where the assert is compiled
    // out.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::uint8_t a = rgba[i + 3];
        if (a == 255)
            continue;
        rgba[i] = convert(rgba[i], a);
        rgba[i + 1] = convert(rgba[i + 1], a);
        rgba[i + 2] = convert(rgba[i + 2], a);
    }
}

}

void premultiplyPixels(std::span<std::uint8_t> rgba) { convertColour(rgba, premultiply); }

void unpremultiplyPixels(std::span<std::uint8_t> rgba) { convertColour(rgba, unpremultiply); }

}
