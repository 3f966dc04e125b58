#include "core/World/Sky/Sky.h"

#include "core/Primitives/Noise.h"
#include "core/Primitives/RoundHalfAway.h"
#include "core/World/Sky/SkyPictures.h"
#include "platform/stage/Action.h"

#include <algorithm>
#include <cmath>

// What moves every frame: the weather easing toward the mood, the clouds, the cloud shadows and
// fog banks, and the shooting star.
namespace dioravel {

namespace {

// Art pixels a second downward.
constexpr double shadowFall = 2;
constexpr double fogFall = 0.5;

}

void Sky::frame(double elapsed)
{
    double dt = std::clamp(elapsed - m_lastElapsed, 0.0, maxStep);
    m_lastElapsed = elapsed;

    if (std::optional<ChatMood> mood = weatherMood()) {
        m_target = SkyConditions::of(*mood);
    } else if ((m_moodPoll -= dt) <= 0) {
        m_moodPoll = moodPollSeconds;
        if (std::optional<ChatMood> news = moodNews())
            m_target = SkyConditions::of(*news);
    }
    m_conditions = m_conditions.easedToward(m_target, dt);

    m_tickTimer -= dt;
    if (m_tickTimer <= 0)
        tick(false);

    moveClouds(dt);
    moveShadows(dt);
    if (has(shootingStars))
        shoot(dt);
}

void Sky::moveClouds(double dt)
{
    if (m_clouds.empty())
        return;
    int shown = SkyDrifts::shownClouds(m_baseClouds, m_conditions.overcast, int(m_clouds.size()));
    double bandWidth = m_band.width / m_pixel;
    for (std::size_t i = 0; i < m_clouds.size(); ++i) {
        Drift& cloud = m_clouds[i];
        bool hidden = int(i) >= shown;
        cloud.node->setHidden(hidden);
        if (hidden)
            continue;
        double path = 2 * cloud.width + bandWidth;
        cloud.x += cloud.speed * (1 + m_conditions.dark) * dt / path;
        if (cloud.x > 1)
            cloud.x -= 1;
        // A high cloud stays whole below the top of the band and of the view.
        double top = std::min(m_band.maxY(), m_cover.maxY()) - (cloud.node->size().height + 1) * m_pixel / 2;
        cloud.node->setPosition(SkyDrifts::snap(
            { m_band.x + (cloud.x * path - cloud.width) * m_pixel, std::min(m_band.y + m_band.height * cloud.y, top) }, m_band, m_pixel));
    }
}

void Sky::drift(std::vector<Drift>& drifts, double dt, double fall)
{
    if (drifts.empty())
        return;
    Rect rect = m_world.value_or(m_cover);
    Point camera;
    if (!m_world) {
        if (auto node = m_camera.lock())
            camera = node->position();
    }
    const double texel = driftScale * m_pixel;
    for (Drift& record : drifts) {
        double onScreen = record.width * m_pixel * driftScale;
        double periodX = 2 * onScreen + rect.width;
        double periodY = onScreen + rect.height;
        record.x += m_pixel * record.speed * dt / periodX;
        record.y -= m_pixel * fall * dt / periodY;
        double px = std::fmod(periodX * record.x - camera.x, periodX);
        if (px < 0)
            px += periodX;
        double py = std::fmod(periodY * record.y - camera.y, periodY);
        if (py < 0)
            py += periodY;
        // On the drift's own texel grid: a shadow steps a whole texel at a time and damages the
        // picture only then, a few times a second.
        Point stepped { rect.x + texel * roundHalfAway((px - onScreen) / texel), rect.y + texel * roundHalfAway((py - onScreen / 2) / texel) };
        const Point shown = record.node->position();
        // Over a world, where the camera does not move it, a drift going down several times slower
        // than across takes its step down with its next step across, within a texel, so that the
        // picture changes once there rather than twice; a wrap or a first place is taken at once.
        bool across = stepped.x != shown.x;
        bool behind = !(std::abs(stepped.y - shown.y) <= texel);
        record.node->setPosition({ stepped.x, !m_world || across || behind ? stepped.y : shown.y });
    }
}

void Sky::moveShadows(double dt)
{
    drift(m_shadows, dt, shadowFall);
    applyFog();
    if (!m_fogBanks.empty() && !m_fogBanks.front().node->isHidden())
        drift(m_fogBanks, dt, fogFall);
}

void Sky::applyFog()
{
    double strength = SkyDrifts::fogStrength(m_fog, m_conditions.fog, has(worldShadows));
    bool shown = strength > SkyDrifts::fogShownAbove;
    if (shown)
        buildFog();
    for (Drift& bank : m_fogBanks) {
        bank.node->setHidden(!shown);
        bank.node->setAlpha(SkyDrifts::fogBankAlpha * strength);
    }
}

void Sky::buildFog()
{
    if (!m_fogBanks.empty())
        return;
    const std::vector<TexturePtr>& art = SkyPictures::fogBanks();
    int count = SkyLook::driftCount(m_world, m_pixel, { 160, 48 }, 0.6, 5);
    Node& parent = m_world ? *m_worldOverlay : *m_overlay;
    for (int i = 0; i < count; ++i) {
        const TexturePtr& texture = art[std::size_t(i) % art.size()];
        auto sprite = std::make_shared<SpriteNode>(texture);
        sprite->setScale(driftScale * m_pixel);
        sprite->setZPosition(0.5);
        parent.addChild(sprite);
        m_fogBanks.push_back({ std::move(sprite), Noise::hash(i, 3, 617), Noise::hash(i, 4, 619), 3.0 + 2 * (i % 2), 1,
            double(texture->width()) });
    }
}

void Sky::shoot(double dt)
{
    std::optional<SkyDrifts::ShooterFlight> flight
        = m_shootingStars->step(dt, m_night, m_conditions.overcast, m_band, m_pixel);
    if (!flight)
        return;
    constexpr double flightSeconds = 0.7;
    m_shooter->removeAllActions();
    m_shooter->setPosition(flight->start);
    m_shooter->setAlpha(0);
    m_shooter->run(Action::group({ Action::moveBy(flight->dx, 0.45 * flight->dx, flightSeconds),
        Action::sequence({ Action::fadeAlphaTo(1, 0.08), Action::wait(0.35), Action::fadeAlphaTo(0, 0.27) }) }));
}

}
