/*
 * Drops one water ring each time m_rippleTimer runs out, at a duck or on open water. The ring then
 * needs no updates, since its own actions grow it, fade it and remove it.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "platform/runloop/RandomSource.h"

namespace dioravel {

namespace {

constexpr double ringZ = -4400;
constexpr double ringAlpha = 0.55;
constexpr double ringSeconds = 1.8;

}

void HalfAmbience::updateRipples(double dt, Rect view)
{
    m_rippleTimer -= dt;
    if (m_rippleTimer > 0)
        return;
    // A density of 0.6 keeps the 0.5 to 1.6 wait and 1.2 halves it. The floor of 0.2 prevents a
    // division by zero and limits the stretch to five times.
    m_rippleTimer = uniform(0.5, 1.6) / std::max(m_density / 0.6, 0.2);
    std::vector<Point> ducks;
    for (const Critter& critter : m_critters) {
        if (critter.kind == Kind::duck && !critter.fading)
            ducks.push_back(critter.p);
    }
    std::optional<Point> site;
    if (!ducks.empty()) {
        Point duck = ducks[random().index(ducks.size())];
        // Even with ducks about, half of the rings go to random open water.
        if (random().coin())
            site = duck;
    }
    if (!site)
        site = spot(view, 12, 12, [this](Point p) { return openWater(p); });
    if (!site)
        return;
    const double s = sc("ripple");
    auto ring = std::make_shared<SpriteNode>(m_art.frames("ripple", [] { return std::vector<Canvas> { ringCanvas() }; }).front());
    ring->setPosition(scenePoint(*site));
    ring->setZPosition(ringZ);
    ring->setScale(s * 0.6);
    ring->setAlpha(ringAlpha);
    ring->run(Action::sequence({ Action::group({ Action::scaleTo(2 * s, ringSeconds), Action::fadeOut(ringSeconds) }), Action::removeFromParent() }));
    add(ring, false, "effects");
    pruneOwned();
}

}
