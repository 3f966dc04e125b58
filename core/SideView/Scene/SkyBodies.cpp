#include "core/SideView/Scene/SkyBodies.h"

#include "core/SideView/ArtMath.h"
#include "core/SideView/ArtPainter.h"
#include "platform/stage/Node.h"

#include <cmath>
#include <numbers>

namespace dioravel {

std::uint64_t SplitMix64::next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t SplitMix64::below(std::uint64_t bound)
{
    // 2^64 mod bound, in wrapping arithmetic.
    std::uint64_t threshold = (0 - bound) % bound;
    while (true) {
        unsigned __int128 product = (unsigned __int128)next() * bound;
        if (std::uint64_t(product) >= threshold)
            return std::uint64_t(product >> 64);
    }
}

namespace SkyBodies {

namespace {

constexpr int starFieldWidth = 896;
constexpr int starFieldHeight = 512;
constexpr int starBandBottom = 180;
constexpr int starBandHeight = 332;
constexpr PaletteColor brightStar { 255, 255, 255 };
constexpr PaletteColor paleStar { 200, 208, 240 };
constexpr std::uint64_t starSeed = 42;

constexpr double arcLeftY = 60;
constexpr double arcRise = 380;

}

Image disc(int size, PaletteColor fill, PaletteColor rim, std::span<const Spot> spots)
{
    ArtPainter painter(size, size);
    double centre = (size - 1) / 2.0;
    double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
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
    SplitMix64 generator(starSeed);
    for (int k = 0; k < starCount; ++k) {
        int x = int(generator.below(starFieldWidth));
        int y = starBandBottom + int(generator.below(starBandHeight));
        painter.fill(x, y, 1, 1, k % 3 == 0 ? brightStar : paleStar);
    }
    return std::move(painter).image();
}

void place(Node& body, double fraction, int size)
{
    if (!(fraction >= 0 && fraction <= 1)) {
        body.isHidden = true;
        return;
    }
    body.isHidden = false;
    int half = size / 2;
    body.position = { double(ArtMath::rounded(starFieldWidth * fraction) - half),
        double(ArtMath::rounded(arcLeftY + arcRise * std::sin(std::numbers::pi * fraction)) - half) };
}

}

}
