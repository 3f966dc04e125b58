/*
 * Runs three kinds of small flying sprites: a distant flock that crosses the view now and then,
 * butterflies by day and fireflies by night. The build methods create a fixed pool of sprites
 * once; the update methods then only move, hide and redraw them, so they must run after the build.
 * Positions are worked out afresh from the shared clock m_time and a per-sprite phase, while
 * m_density and m_night decide how much of each pool is in use.
 */
#include "core/SideView/Ambience/WorldAmbience.h"

#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

constexpr int farBirdCount = 5;
constexpr int butterflyCount = 6;
constexpr int fireflyCount = 16;
constexpr double farBirdZ = 1.05;
constexpr double butterflyZ = 4.7;
constexpr double fireflyZ = 4.8;
constexpr double farFlockSpeed = 11;
constexpr double birdSpacing = 6;

}

void WorldAmbience::buildFarBirds(Node& art)
{
    constexpr std::array<std::string_view, 3> tags { "bird_far", "far_bird", "distant" };
    auto birds = look(tags, AmbienceArt::farBird());
    m_farBirdFrames = birds.frames;
    for (int i = 0; i < farBirdCount; ++i) {
        auto sprite = makeSprite(art, birds, farBirdZ);
        sprite->setAlpha(0.7);
        // No bird shows until updateFarBirds() starts a flock.
        sprite->setHidden(true);
        m_farBirds.push_back(std::move(sprite));
    }
}

void WorldAmbience::buildButterflies(Node& art)
{
    constexpr std::array<std::string_view, 2> tags { "butterfly", "butterflies" };
    auto library = AmbienceArt::sprite(tags, m_ambience.biome, m_libraryRoot);
    auto& random = m_random;
    for (int i = 0; i < butterflyCount; ++i) {
        // A library sprite is copied for each butterfly; without one, the index picks the drawn
        // art, so the pool can hold different drawings.
        auto wings = library ? *library : AmbienceArt::drawn(AmbienceArt::butterfly(i));
        Flyer flyer;
        flyer.node = makeSprite(art, wings, butterflyZ);
        // Moved only after makeSprite() has used wings; the other way round it would be given an
        // emptied frame list.
        flyer.frames = std::move(wings.frames);
        auto home = randomAnchor();
        flyer.homeX = home.x;
        flyer.homeY = home.y + 8;
        flyer.phase = random.uniform(0, 6);
        flyer.rehome = random.uniform(6, 14);
        m_butterflies.push_back(std::move(flyer));
    }
}

void WorldAmbience::buildFireflies(Node& art)
{
    constexpr std::array<std::string_view, 2> tags { "firefly", "fireflies" };
    auto glow = look(tags, AmbienceArt::firefly());
    auto& random = m_random;
    for (int i = 0; i < fireflyCount; ++i) {
        Flyer flyer;
        flyer.node = makeSprite(art, glow, fireflyZ);
        flyer.node->setHidden(true);
        // Copied, not moved, because the remaining fireflies still need the same glow.
        flyer.frames = glow.frames;
        auto home = randomAnchor();
        flyer.homeX = home.x + random.uniform(-20, 20);
        flyer.homeY = home.y + random.uniform(4, 26);
        flyer.phase = random.uniform(0, 6);
        m_fireflies.push_back(std::move(flyer));
    }
}

void WorldAmbience::updateFarBirds(double dt)
{
    auto& random = m_random;
    if (!m_flock.active) {
        m_nextFlock -= dt;
        if (m_nextFlock > 0)
            return;
        // Drawn before the night and density test, so a refused flock waits a whole new interval
        // instead of trying again on the next update. At density 1 that is 25 to 60 s, at 0.2 or
        // less 125 to 300 s.
        m_nextFlock = random.uniform(25, 60) / std::max(0.2, m_density);
        if (m_night >= 0.5 || m_density <= 0.05)
            return;
        bool rightward = random.coin();
        m_flock.dir = rightward ? 1 : -1;
        m_flock.x = rightward ? -12 : 908;
        m_flock.y = random.uniform(300, 430);
        // Must not exceed farBirdCount, the size of the pool: 2 plus at most 3 gives 5.
        m_flock.count = 2 + int(random.uniformInt(0, 3));
        m_flock.active = true;
    }

    m_flock.x += dt * m_flock.dir * farFlockSpeed;
    for (int i = 0; i < farBirdCount; ++i) {
        auto& bird = *m_farBirds[std::size_t(i)];
        if (i >= m_flock.count) {
            bird.setHidden(true);
            continue;
        }
        // Alternately above and below the lead, spreading with distance.
        double spread = 2 * (i % 2 == 0 ? i : -i);
        // Each bird trails the one before it by 6 px against the flight direction. Flying right,
        // bird 2 is 12 px behind the lead and 4 px above it, before the 2 px bob.
        Point corner { std::round(m_flock.x - birdSpacing * i * m_flock.dir),
            std::round(m_flock.y + spread + 2 * std::sin(i + 0.8 * m_time)) };
        if (m_window.place(bird, corner))
            bird.setTexture(m_farBirdFrames[std::size_t(cycled(4 * m_time + i, m_farBirdFrames.size()))]);
    }
    // One spacing behind the last bird, so the whole flock is outside before it ends. With 3 birds
    // flying right the tail is x - 18, and the flock ends once x passes 922.
    double tail = m_flock.x - birdSpacing * m_flock.count * m_flock.dir;
    if (m_flock.dir > 0 ? tail > 904 : tail < -8) {
        m_flock.active = false;
        for (auto& bird : m_farBirds)
            bird->setHidden(true);
    }
}

void WorldAmbience::updateFlyers(double dt)
{
    auto& random = m_random;
    // The first sprites of the pool are used and the rest hidden: density 0.5 shows 3 of the 6
    // butterflies.
    auto butterflies = m_night < 0.5 ? std::size_t(std::round(butterflyCount * m_density)) : 0;
    for (std::size_t i = 0; i < m_butterflies.size(); ++i) {
        auto& flyer = m_butterflies[i];
        if (i >= butterflies) {
            flyer.node->setHidden(true);
            continue;
        }
        // Reached only by butterflies in use, so the timer of a hidden one stands still.
        flyer.rehome -= dt;
        if (flyer.rehome <= 0) {
            auto home = randomAnchor();
            flyer.homeX += (home.x - flyer.homeX) * 0.5;
            flyer.homeY = home.y + 8;
            flyer.rehome = random.uniform(6, 14);
        }
        double t = m_time + flyer.phase;
        // Two sines of different speed keep the path from looking like a plain swing; x strays at
        // most 18 px from home. The absolute sine in y adds small hops that only lift.
        double x = flyer.homeX + 14 * std::sin(0.7 * t) + 4 * std::sin(2.3 * t);
        double y = flyer.homeY + 5 * std::sin(1.1 * t) + 2 * std::abs(std::sin(6 * t));
        if (m_window.place(*flyer.node, { std::round(x), std::round(y) }))
            showFrame(flyer, cycled(8 * t, flyer.frames.size()));
    }

    // The limit is far below the 0.5 at which butterflies leave, so both can be out at dusk.
    auto fireflies = m_night > 0.05 ? std::size_t(std::round(fireflyCount * m_density)) : 0;
    for (std::size_t i = 0; i < m_fireflies.size(); ++i) {
        auto& flyer = m_fireflies[i];
        if (i >= fireflies) {
            flyer.node->setHidden(true);
            continue;
        }
        double b = 0.4 * m_time + flyer.phase;
        double x = flyer.homeX + 10 * std::sin(b) + 3 * std::sin(2.7 * b);
        double y = flyer.homeY + 6 * std::sin(0.8 * b + 1);
        // The negative half of the sine is cut to 0, which gives a pulse with a dim rest between
        // 0.25 and 1. Scaling by m_night lets the glow come up with the dark: at 0.4 it runs from
        // 0.1 to 0.4.
        if (m_window.place(*flyer.node, { std::round(x), std::round(y) }))
            flyer.node->setAlpha((std::max(0.0, std::sin(3 * flyer.phase + 1.7 * m_time)) * 0.75 + 0.25) * m_night);
    }
}

}
