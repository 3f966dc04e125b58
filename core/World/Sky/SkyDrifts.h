#pragma once

#include "platform/stage/Geometry.h"

#include <optional>

namespace dioravel {
class RandomSource;
}

// The rules of the sky's moving layers that need no sprite: how many clouds show, how strong the
// fog is, where a point lands on the sky's pixel grid, and when a shooting star flies.
namespace dioravel::SkyDrifts {

// Cloud slots shown: the base count plus 4.5 x overcast (halves away from zero), at most slots.
int shownClouds(int baseClouds, double overcast, int slots);

// The fog of the banks, 0...1: the world's own fog or, with the world-shadows part on, the
// weather's, whichever is stronger. Banks show above 0.01, at 0.8 x this alpha.
double fogStrength(double worldFog, double weatherFog, bool worldShadows);
inline constexpr double fogShownAbove = 0.01;
inline constexpr double fogBankAlpha = 0.8;

// A point put on the band's grid of whole art pixels.
Point snap(Point p, Rect band, double pixel);

struct ShooterFlight {
    Point start;
    // Across the band to the left; the star falls 0.45 of it.
    double dx = 0;
};

// The countdown to the next shooting star, which runs only on clear, dark nights.
class ShootingStars {
public:
    // The first star comes 120 ... 600 s after the sky is made.
    explicit ShootingStars(RandomSource& random);

    // A flight when the countdown runs out this step; the next comes 600 ... 1300 s later.
    std::optional<ShooterFlight> step(double dt, double night, double overcast, Rect band, double pixel);
    double remaining() const { return m_next; }

private:
    RandomSource& m_random;
    double m_next;
};

}
