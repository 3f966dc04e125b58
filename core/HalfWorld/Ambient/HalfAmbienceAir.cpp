/*
 * Runs the airborne side of the ambience: drifting dust, bands of heat shimmer, a rolling
 * tumbleweed and short gust streaks. Dust and shimmer are built by their add methods and then
 * moved through the nodes kept in m_dust and m_shimmer, while tumbleweeds and gusts are spawned by
 * timers inside their own updates. m_density scales amounts and waits, and 0.6 is the level at
 * which its factor is 1. Dust, shimmer and gusts use coordinates centred on the view; the
 * tumbleweed lives in map coordinates and goes through scenePoint.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "platform/runloop/RandomSource.h"

#include <cmath>

namespace dioravel {

namespace {

constexpr double moteZ = 20400;
constexpr double gustZ = 20500;
constexpr double shimmerZ = 20600;
constexpr double weedShadowAlpha = 0.2;
constexpr Color moteColour { 0.93, 0.84, 0.66, 1 };

}

void HalfAmbience::addDust()
{
    if (!m_host->world())
        return;
    const Size view = m_host->viewSize();
    // Density 0.6 gives 18 motes and 0.3 gives nine; below 0.2 there are still six.
    const int count = std::max(6, int(std::round(18 * m_density / 0.6)));
    for (int i = 0; i < count; ++i) {
        auto mote = std::make_shared<SpriteNode>(moteColour, Size { 1, 1 });
        mote->setAlpha(uniform(0.25, 0.6));
        mote->setZPosition(moteZ);
        double x = uniform(-view.width / 2, view.width / 2);
        double y = uniform(-view.height / 2, view.height / 2);
        mote->setPosition({ std::round(x), std::round(y) });
        add(mote, true, "effects");
        double speed = uniform(10, 24);
        m_dust.push_back({ mote, speed, uniform(0, 6) });
    }
}

void HalfAmbience::updateDust(double dt)
{
    if (!m_host->world())
        return;
    const Size view = m_host->viewSize();
    for (Mote& mote : m_dust) {
        double x = mote.node->position().x + mote.speed * dt;
        // A mote leaves 2 past the right edge and re-enters 2 past the left one, so the jump is
        // out of sight; the new random height keeps it from repeating its old track.
        if (x > view.width / 2 + 2)
            mote.node->setPosition({ -(view.width / 2 + 2), uniform(-view.height / 2, view.height / 2) });
        else
            mote.node->setPosition({ x, mote.node->position().y + 4 * std::sin(0.9 * m_time + mote.phase) * dt });
    }
}

void HalfAmbience::addShimmer()
{
    if (!m_host->world())
        return;
    const Size view = m_host->viewSize();
    const TexturePtr& texture = m_art.frames("heat-shimmer", [] { return std::vector<Canvas> { shimmerCanvas() }; }).front();
    for (int a = 0; a < 3; ++a) {
        auto band = std::make_shared<SpriteNode>(texture, Size { view.width + 16, 3 });
        band->setBlendMode(BlendMode::add);
        band->setAlpha(0);
        band->setZPosition(shimmerZ);
        add(band, true, "effects");
        m_shimmer.push_back({ band, -(0.05 + 0.14 * a) * view.height, 2.1 * a });
    }
}

void HalfAmbience::updateShimmer()
{
    const double t = m_time;
    for (Band& band : m_shimmer) {
        // Three factors multiply: a slow pulse from 0 to 1 shifted by the band's phase, a peak of
        // 0.09 reached at density 0.6, and a night factor that hits zero at nightness 2/3, since 1
        // - 1.5 * 2/3 = 0.
        band.node->setAlpha((0.5 + 0.5 * std::sin(0.5 * t + band.phase)) * 0.09 * std::min(1.0, m_density / 0.6)
            * std::max(0.0, 1 - 1.5 * m_nightness));
        // The cast drops the fraction before the remainder, so x steps through -1, 0 and 1, seven
        // steps a second; the 16 of extra band width hides the ends during that shake.
        double x = double((long long)(3 * band.phase + 7 * t) % 3) - 1;
        band.node->setPosition({ x, std::round(band.y + 3 * std::sin(band.phase + 0.3 * t)) });
    }
}

void HalfAmbience::updateTumbleweed(double dt, Rect view)
{
    const double k = m_k;
    if (!m_weed) {
        m_weedTimer -= dt;
        if (m_weedTimer > 0)
            return;
        // Drawn before the search for a spot, so a failed search costs a whole wait and is not
        // repeated every frame. Density 0.6 gives 14 to 30 seconds, and the 0.2 floor caps the
        // stretch at five times that.
        m_weedTimer = uniform(14, 30) / std::max(m_density / 0.6, 0.2);
        const Rect strip { view.minX(), view.minY(), 24 * k, view.height };
        std::optional<Point> p = spot(strip, 2, 40, [&](Point q) { return standable(q, 4 * k); });
        if (!p || !m_host->world())
            return;
        Weed weed;
        weed.node = std::make_shared<SpriteNode>(m_art.frames("tumbleweed", [] { return std::vector<Canvas> { tumbleweedCanvas() }; }).front());
        weed.node->setAnchorPoint({ 0.5, 0 });
        weed.node->setScale(sc("tumbleweed"));
        weed.shadow = std::make_shared<SpriteNode>(shadowTexture(8, 2));
        weed.shadow->setScale(k);
        weed.shadow->setAlpha(weedShadowAlpha);
        weed.shadow->setZPosition(creatureShadowZ);
        add(weed.node, false, "creatures");
        add(weed.shadow, false, "creatures");
        weed.p = *p;
        weed.v = k * uniform(26, 40);
        m_weed = std::move(weed);
    }
    Weed& weed = *m_weed;
    weed.t += dt;
    weed.p.x += weed.v * dt;
    weed.p.y += 2 * k * std::sin(0.7 * weed.t) * dt;
    if (!standable(weed.p, 4 * k) || weed.p.x > view.maxX() + 20 * k) {
        const Action retire = Action::sequence({ Action::fadeOut(0.5), Action::removeFromParent() });
        weed.node->run(retire);
        weed.shadow->run(retire);
        // The nodes fade and leave the scene by their own actions, so m_weed can be emptied at
        // once; the return must follow because weed refers into it.
        m_weed.reset();
        return;
    }
    if (m_host->world()) {
        weed.node->setPosition(scenePoint({ weed.p.x, weed.p.y - 4 * k - 5 * k * std::abs(std::sin(4.5 * weed.t)) }));
        weed.shadow->setPosition(scenePoint(weed.p));
    }
    // Rolling without slipping turns by distance over radius: at speed 30k one second gives 30 /
    // 4.5, about 6.7 radians, negative for a clockwise roll to the right.
    weed.node->setZRotation(weed.node->zRotation() + (-(weed.v * dt) / (4.5 * k)));
    weed.node->setZPosition(weed.p.y);
}

void HalfAmbience::updateGusts(double dt)
{
    m_gustTimer -= dt;
    if (m_gustTimer > 0 || !m_host->world())
        return;
    m_gustTimer = uniform(2.5, 6) / std::max(m_density / 0.6, 0.2);
    const Size view = m_host->viewSize();
    const double baseY = uniform(-0.45 * view.height, 0.25 * view.height);
    const long long count = 3 + random().uniformInt(0, 3);
    for (long long i = 0; i < count; ++i) {
        const double width = double(4 + random().uniformInt(0, 5));
        auto streak = std::make_shared<SpriteNode>(Color::white(), Size { width, 1 });
        streak->setAlpha(0);
        streak->setZPosition(gustZ);
        double x = uniform(-view.width / 2, 0.3 * view.width / 2);
        double y = baseY + uniform(-10, 10);
        streak->setPosition({ std::round(x), std::round(y) });
        const double d = uniform(0.8, 1.4);
        const double dx = uniform(80, 130);
        const double dy = -uniform(0, 8);
        // The fades take 0.3d and 0.7d, together as long as the move, so a streak is invisible
        // when it is removed.
        streak->run(Action::sequence({
            Action::group({ Action::moveBy(dx, dy, d), Action::sequence({ Action::fadeAlphaTo(0.55, 0.3 * d), Action::fadeOut(0.7 * d) }) }),
            Action::removeFromParent(),
        }));
        add(streak, true, "effects");
    }
    pruneOwned();
}

}
