/*
 * Turns the sky's eased weather and its band into plain numbers for the moving layers; the one
 * thing kept between calls is the countdown in ShootingStars.
 */
#include "core/World/Sky/SkyDrifts.h"

#include "core/Primitives/RoundHalfAway.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace dioravel::SkyDrifts {

int shownClouds(int baseClouds, double overcast, int slots)
{
    return std::min(baseClouds + int(std::round(4.5 * overcast)), slots);
}

double fogStrength(double worldFog, double weatherFog, bool worldShadows)
{
    return std::min(std::max(worldFog, worldShadows ? weatherFog : 0.0), 1.0);
}

Point snap(Point p, Rect band, double pixel)
{
    return { band.x + roundHalfAway((p.x - band.x) / pixel) * pixel, band.y + roundHalfAway((p.y - band.y) / pixel) * pixel };
}

ShootingStars::ShootingStars(RandomSource& random)
    : m_random(random)
    , m_next(random.uniform(120, 600))
{
}

std::optional<ShooterFlight> ShootingStars::step(double dt, double night, double overcast, Rect band, double pixel)
{
    // Under light or cloud the countdown is held, not reset, so it goes on from the same value
    // once the sky clears.
    if (!(night > 0.85 && overcast < 0.4))
        return std::nullopt;
    m_next -= dt;
    if (m_next > 0)
        return std::nullopt;
    // Separate statements fix the order of the draws, which as arguments of one call would be left
    // to the compiler.
    m_next = m_random.uniform(600, 1300);
    double a = m_random.uniform(0.25, 0.95);
    double b = m_random.uniform(0.65, 0.95);
    double c = m_random.uniform(0.12, 0.22);
    return ShooterFlight { snap({ band.x + band.width * a, band.y + band.height * b }, band, pixel), -band.width * c };
}

}
