/*
 * Paints the sky's pictures pixel by pixel and sets a body on a half-sine arc across the star
 * field's width. The pictures depend only on their arguments and constants, so they come out the
 * same each time.
 */
#include "core/SideView/Scene/SkyBodies.h"

#include "core/Primitives/SeededRNG.h"
#include "core/SideView/ArtMath.h"
#include "core/SideView/ArtPainter.h"
#include "platform/stage/Node.h"

#include <cmath>
#include <numbers>

namespace dioravel {

namespace SkyBodies {

namespace {

constexpr int starFieldWidth = 896;
constexpr int starFieldHeight = 512;
constexpr int starBandBottom = 180;
constexpr int starBandHeight = 332;
constexpr RGBA brightStar { 255, 255, 255, 255 };
constexpr RGBA paleStar { 200, 208, 240, 255 };
constexpr std::uint64_t starSeed = 42;

constexpr double arcLeftY = 60;
constexpr double arcRise = 380;

}

Image disc(int size, RGBA fill, RGBA rim, std::span<const Spot> spots)
{
    ArtPainter painter(size, size);
    double centre = (size - 1) / 2.0;
    double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // With size 9 the centre is 4 and the radius 4.5: pixel (4, 0) has d2 16, within 20.25
            // but beyond the fill's 9, so it is rim.
            double d2 = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            if (d2 <= radius * radius)
                painter.fill(x, y, 1, 1, d2 <= (radius - 1.5) * (radius - 1.5) ? fill : rim);
        }
    }
    for (Spot spot : spots)
        painter.fill(spot.x, spot.y, 1, 1, rim);
    return std::move(painter).image();
}

Image stars()
{
    ArtPainter painter(starFieldWidth, starFieldHeight);
    // The fixed state and the order of draws, x before y, decide the picture; changing either
    // moves the stars.
    SeededRNG generator = SeededRNG::fromState(starSeed);
    for (int k = 0; k < starCount; ++k) {
        int x = int(generator.below(starFieldWidth));
        int y = starBandBottom + int(generator.below(starBandHeight));
        painter.fill(x, y, 1, 1, k % 3 == 0 ? brightStar : paleStar);
    }
    return std::move(painter).image();
}

void place(Node& body, double fraction, int size)
{
    // Written as a negated range test so that NaN, which fails both comparisons, hides the body
    // too.
    if (!(fraction >= 0 && fraction <= 1)) {
        body.setHidden(true);
        return;
    }
    body.setHidden(false);
    // Half the size turns the arc's point into the lower-left corner: at fraction 0.5 the middle
    // is at (448, 440).
    int half = size / 2;
    body.setPosition({ double(ArtMath::rounded(starFieldWidth * fraction) - half),
        double(ArtMath::rounded(arcLeftY + arcRise * std::sin(std::numbers::pi * fraction)) - half) });
}

}

}
