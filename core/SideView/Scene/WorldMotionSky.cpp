/*
 * Turns the clock's minutes, today's sun times and the mood amounts into positions, opacities and
 * tints for nodes that already exist. One method moves and fades the sun, moon and stars; the
 * other colours the planes, cloud sprites and avatar. Both read shared members and keep no clock
 * of their own, so those must be current first.
 */
#include "core/SideView/Scene/WorldMotion.h"

#include "core/SideView/Avatar.h"
#include "core/SideView/Scene/SkyBodies.h"

#include <cmath>

// The sun, the moon and the stars on the clock, and the tints of the time of day and the mood.

namespace dioravel {

namespace {

constexpr double minutesPerDay = 1440;

}

void WorldMotion::placeSkyBodies()
{
    double m = m_clockMinutes;
    SunTimes sun = m_clock->sunTimesToday();
    double day = sun.set * 60 - sun.rise * 60;
    double sad = amount(Mood::sad);

    // The texture and size change only when the happy amount crosses 0.5, not on each call.
    bool big = amount(Mood::happy) > 0.5;
    if (big != m_sunIsBig) {
        m_sunIsBig = big;
        m_sun->setTexture(big ? m_sunBig : m_sunSmall);
        m_sun->setSize(big ? Size { 16, 16 } : Size { 12, 12 });
    }
    SkyBodies::place(*m_sun, (m - sun.rise * 60) / day, big ? 16 : 12);
    m_sun->setAlpha(1 - sad);

    // Adding a day before the remainder keeps the count positive past midnight: with sunrise at
    // 6:00 and sunset at 20:00, 2:00 gives 120 - 1200 + 1440 = 360 of 600 night minutes, so 0.6.
    double sinceSunset = std::fmod(m - sun.set * 60 + minutesPerDay, minutesPerDay);
    SkyBodies::place(*m_moon, sinceSunset / (minutesPerDay - day), 10);

    double starAlpha = (1 - sad) * m_nightAmount;
    m_stars->setAlpha(starAlpha);
    m_stars->setHidden(!(starAlpha > 0));
}

void WorldMotion::applyTints()
{
    double m = m_clockMinutes;
    SunTimes sun = m_clock->sunTimesToday();
    double sad = amount(Mood::sad);
    Tint mood = Tint::cold(0.35 * amount(Mood::icy)).over(Tint::gloom(0.3 * sad).over(Tint::neutral()));
    auto planeTint = [&](double nightFactor) { return mood.over(Tint::at(m, nightFactor, sun)); };

    auto tintStill = [](std::optional<BakedTint>& baked, SpriteNode& plane, const Tint& tint) {
        if (baked)
            baked->apply(tint);
        else
            tint.apply(plane);
    };
    // Stored before the clouds are tinted, since they build on it.
    m_skyTint = planeTint(0.55);
    tintStill(m_bakedSky, *m_planes.sky, m_skyTint);
    tintStill(m_bakedFar, *m_planes.far, planeTint(0.45));

    m_groundTint = planeTint(0.35);
    m_groundTint.apply(*m_planes.ground);
    for (const auto& sprite : m_moodLayer.groundTinted())
        m_groundTint.apply(*sprite);
    if (m_avatar)
        m_groundTint.apply(*m_avatar->node);

    Tint front = planeTint(0.45);
    front.apply(*m_planes.front);
    for (const SwayPiece& piece : m_sway)
        front.apply(*piece.node);

    // At full sadness this 0.5 gloom comes on top of the 0.3 already in the sky tint.
    Tint clouds = Tint::gloom(0.5 * sad).over(m_skyTint);
    for (const Cloud& cloud : m_clouds)
        clouds.apply(*cloud.node);
}

}
