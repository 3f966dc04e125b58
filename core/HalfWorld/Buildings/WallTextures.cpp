/*
 * Fills rectangles with stone courses or mottled plaster, choosing a ramp shade for each pixel.
 * Both functions start from shade 3, nudge it by position hashes and pass it through clamped(), so
 * the nudges can add up freely. The ranges exclude x1 and bottom, and the same seed and position
 * repeat the same pattern.
 */
#include "core/HalfWorld/Buildings/WallTextures.h"

#include "core/Primitives/Noise.h"

#include <algorithm>

namespace dioravel::Houses {

namespace {

const RGBA& clamped(const Ramp& ramp, int index)
{
    return ramp[std::size_t(std::clamp(index, 0, int(ramp.size()) - 1))];
}

}

void masonry(Canvas& c, const Ramp& stone, int x0, int x1, int top, int bottom, int courseHeight, std::int64_t seed)
{
    for (int y = top; y < bottom; ++y) {
        // Courses are counted from the bottom, so a height that does not divide evenly cuts the
        // top course: 12 rows at a course height of 5 give two full courses and two rows of a
        // third. courseHeight must not be zero.
        const int k = bottom - 1 - y;
        const int course = k / courseHeight;
        const int r = k % courseHeight;
        const int length = 6 + int(5 * Noise::hash(course, 0, seed));
        // Shifts each course by less than one stone so that the head joints do not line up. With
        // length 8 and offset 4, the first joint falls at x0 + 3.
        const int offset = int(length * Noise::hash(course, 1, seed));
        for (int x = x0; x < x1; ++x) {
            const int along = (x - x0) + offset;
            const int index = along / length;
            const int place = along % length;
            int shade = 3;
            if (Noise::hash(index, course, seed + 2) < 0.35)
                ++shade;
            if (Noise::hash(index, course, seed + 3) < 0.2)
                --shade;
            if (r == 0 || place == length - 1) {
                shade = 1; // bed and head joints
            } else {
                if (r == courseHeight - 1)
                    ++shade;
                if (place == 0)
                    ++shade;
            }
            if (Noise::hash(x, y, seed + 4) < 0.05)
                --shade;
            c.set(x, y, clamped(stone, shade));
        }
    }
}

void plaster(Canvas& c, const Ramp& plaster, int x0, int x1, int top, int bottom, std::int64_t seed)
{
    for (int y = top; y < bottom; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double n = Noise::value(x / 5.0, y * 0.25, seed);
            int shade = n > 0.72 ? 2 : n < 0.22 ? 4
                                                : 3;
            // One hash serves both tests, so a pixel is never darkened and lightened by the same
            // speck.
            const double speck = Noise::hash(x, y, seed + 1);
            if (speck < 0.07)
                --shade;
            if (speck > 0.97)
                ++shade;
            if (y >= bottom - 2)
                --shade;
            c.set(x, y, clamped(plaster, shade));
        }
    }
}

}
