/*
 * Paints a wooden wheel frame by frame, picking each pixel's colour from its distance and angle
 * about the canvas centre, then outlines the frame.
 */
#include "core/HalfWorld/Buildings/WaterWheel.h"
#include "core/HalfWorld/Buildings/Cottage.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace dioravel::Buildings {

namespace {

constexpr RGBA innerRing { 124, 82, 45, 255 };
constexpr RGBA hubRim { 62, 58, 54, 255 };
constexpr RGBA hubFace { 119, 115, 106, 255 };
constexpr RGBA wheelOutline { 51, 36, 26, 255 };
constexpr int frameCount = 8;

}

std::vector<Canvas> wheelFrames(int radius)
{
    assert(radius > 0);
    const int n = 2 * radius + 8;
    const double centre = n / 2.0;
    const double r = radius;
    std::vector<Canvas> frames;
    for (int f = 0; f < frameCount; ++f) {
        // The zeros of sin(6a) lie pi / 6 apart and each frame turns an eighth of that, so a ninth
        // frame would show the paddles as in the first.
        const double rot = f * 0.125 * std::numbers::pi / 6;
        Canvas c(n, n);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const double dx = x + 0.5 - centre;
                const double dy = y + 0.5 - centre;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double a = std::atan2(dy, dx) + rot;
                const bool lit = dx < 0 && dy < 0; // the upper-left quarter
                RGBA& pixel = c.px[std::size_t(y) * std::size_t(n) + std::size_t(x)];
                // The first match wins: a spoke covers the hub's rim between 5 and 6 pixels from
                // the centre.
                if (d > r - 5 && d <= r - 1)
                    pixel = d > r - 2 ? plank[1] : (lit ? plank[4] : plank[3]);
                else if (d > 0.32 * r && d <= 0.38 * r)
                    pixel = innerRing;
                else if (d > 5 && d <= r - 5 && std::abs(std::sin(4 * a)) < 0.11)
                    pixel = lit ? plank[3] : plank[2];
                else if (d <= 6)
                    pixel = d > 4 ? hubRim : hubFace;
                // A separate test, so that paddles overpaint the rim's outermost pixel. They end
                // at r + 3 while the canvas reaches r + 4, which leaves a pixel for the outline.
                if (d > r - 2 && d <= r + 3 && std::abs(std::sin(6 * a)) < 0.2)
                    pixel = lit ? plank[4] : plank[2]; // paddles stand out over the rim
            }
        }
        c.outline(wheelOutline);
        frames.push_back(std::move(c));
    }
    return frames;
}

}
