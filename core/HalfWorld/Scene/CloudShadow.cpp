/*
 * Draws the blot by testing each pixel's squared distance from (60, 32), scaled by radii 58 and
 * 30, with noise added to roughen the outline.
 */
#include "core/HalfWorld/Scene/CloudShadow.h"

#include "core/Primitives/Noise.h"

namespace dioravel::CloudShadow {

namespace {

constexpr std::int64_t noiseSeed = 77;
constexpr double noiseCell = 14;
constexpr double solidBelow = 0.75;

}

Canvas canvas(RGBA ink)
{
    Canvas cloud(width, height);
    if (ink.a == 0)
        return cloud;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double n = Noise::value(x / noiseCell, y / noiseCell, noiseSeed);
            double dx = (x - 60) / 58.0;
            double dy = (y - 32) / 30.0;
            // Noise of 0.4 adds 0.2, so there the solid part ends at a squared distance of 0.55.
            double f = dx * dx + dy * dy + 0.5 * n;
            bool fringe = f >= solidBelow && f < 1 && (x + y) % 2 == 0;
            if (f < solidBelow || fringe)
                cloud.set(x, y, ink);
        }
    }
    return cloud;
}

}
