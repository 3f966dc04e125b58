#include "core/Campus/KestrowMapMotion.h"

#include "platform/stage/Scene.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

KestrowMapMotion::KestrowMapMotion(double mapHeight, KestrowAmbience::Services life, KestrowAmbienceLoader& loader,
    Services services)
    : m_ambience(std::make_shared<KestrowAmbience>(mapHeight, false, std::move(life)))
    , m_loader(loader)
    , m_services(std::move(services))
{
}

void KestrowMapMotion::layout(Scene& scene, const std::shared_ptr<SpriteNode>& map, Size mapSize, double scale, Size view)
{
    m_map = map;
    m_base = map->position();
    if (!m_ambience->parent()) {
        m_ambience->setZPosition(1);
        scene.addChild(m_ambience);
    }
    // One map pixel becomes `scale` points; the node's origin lies on the picture's bottom-left corner.
    m_ambience->setScale(scale);
    m_ambience->setPosition(m_base);
    m_ambience->boost = std::max(1.0, std::round(1.6 / std::max(0.01, scale)));
    m_ambience->pointsPerMapPixel = scale;
    m_ambience->viewRect = { 0, 0, mapSize.width, mapSize.height };
    auto reach = [](double drawn, double shown) { return std::min(std::max((drawn - shown) / 2, 0.0), maxReach); };
    m_reach = { reach(map->size().width, view.width), reach(map->size().height, view.height) };
    if (!m_started) {
        m_started = true;
        m_ambience->start(m_loader);
    }
}

void KestrowMapMotion::update(double time)
{
    const double dt = m_lastTime ? std::clamp(time - *m_lastTime, 0.0, maxStep) : 0;
    m_lastTime = time;
    m_clock += dt;
    m_ambience->tick(time);
    std::shared_ptr<SpriteNode> map = m_map.lock();
    if (!map)
        return;
    if (m_clock >= m_nextCheck) {
        m_nextCheck = m_clock + checkInterval;
        m_panWanted = (!m_services.panAllowed || m_services.panAllowed()) && !(m_services.foldersPlaced && m_services.foldersPlaced());
    }
    const double target = m_panWanted ? 1 : 0;
    const double most = easePerSecond * dt;
    m_amount += std::clamp(target - m_amount, -most, most);
    Point p = m_base;
    if (m_amount > 0.001) {
        const double k = m_amount * m_amount * (3 - 2 * m_amount);
        // Whole points, so that a slow drift does not move the picture on every frame: the picture
        // is drawn a pixel a point, and a half point would redraw the screen to show the same pixels.
        auto whole = [](double v) { return std::round(v); };
        p = { whole(m_base.x + k * std::sin(m_clock / 20) * m_reach.width), whole(m_base.y + k * std::sin(m_clock / 40) * m_reach.height) };
    } else {
        m_amount = 0;
    }
    if (p != map->position()) {
        map->setPosition(p);
        m_ambience->setPosition(p);
    }
}

}
