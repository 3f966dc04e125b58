/*
 * Keeps flocks of birds, a circling hawk and chimney smoke moving over the map. updateBirds counts
 * a timer down, asks spawnFlock for a new flock, then steers the flocks in m_flocks and drops
 * those that have left the view. addHawk must have filled m_hawk before updateHawk runs, and
 * findChimneys collects the smoke points from which updateSmoke sends up puffs. Flock, hawk and
 * chimney positions are map coordinates that scenePoint converts, and shadows are separate sprites
 * set well away from their creature to suggest height.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "platform/runloop/RandomSource.h"

#include <cmath>

namespace dioravel {

namespace {

constexpr double birdZ = 18500;
constexpr double hawkZ = 18600;
constexpr double puffZ = 16000;
constexpr double birdShadowAlpha = 0.16;
constexpr double hawkShadowAlpha = 0.14;
constexpr double puffSeconds = 3.2;
constexpr std::size_t mostFlocks = 2;
// No flock sets out once the night is this deep.
constexpr double flockNight = 0.6;

std::shared_ptr<SpriteNode> sprite(const TexturePtr& texture, double scale, double alpha, double z)
{
    auto node = std::make_shared<SpriteNode>(texture);
    node->setScale(scale);
    node->setAlpha(alpha);
    node->setZPosition(z);
    return node;
}

}

const std::vector<TexturePtr>& HalfAmbience::birdFrames()
{
    return m_art.frames("bird", birdCanvases);
}

const std::vector<TexturePtr>& HalfAmbience::hawkFrames()
{
    return m_art.frames("hawk", hawkCanvases);
}

const TexturePtr& HalfAmbience::puff()
{
    return m_art.frames("smoke", puffCanvases).front();
}

const TexturePtr& HalfAmbience::shadowTexture(int width, int height)
{
    // The size is part of the key, as in shadow4x2, so shadows of different sizes do not share a
    // picture.
    std::string kind = "shadow" + std::to_string(width) + "x" + std::to_string(height);
    return m_art.frames(kind, [&] { return std::vector<Canvas> { shadowCanvas(width, height) }; }).front();
}

void HalfAmbience::updateBirds(double dt, Rect view)
{
    m_flockTimer -= dt;
    if (m_flockTimer <= 0) {
        double m = m_recipes.contains(Recipe::snowGusts) ? 3 : 1;
        // Restarted even when the cap or the night stops a flock, so the next chance comes a full
        // wait later. Density 0.6 gives 9 to 22 seconds, or 27 to 66 with snowGusts.
        m_flockTimer = m * uniform(9, 22) / std::max(m_density / 0.6, 0.2);
        if (m_flocks.size() < mostFlocks && m_nightness < flockNight)
            spawnFlock(view);
    }
    if (m_flocks.empty())
        return;
    const std::vector<TexturePtr>& frames = birdFrames();
    const double k = m_k;
    const double t = m_time;
    // Walked from the back, because erasing a flock shifts only those after it, which have had
    // their turn.
    for (std::size_t f = m_flocks.size(); f-- > 0;) {
        Flock& flock = m_flocks[f];
        flock.p = { flock.p.x + flock.v.x * dt, flock.p.y + flock.v.y * dt };
        for (Bird& bird : flock.birds) {
            Point at { bird.offset.x + flock.p.x + std::sin(0.7 * t + bird.phase) * 1.5 * k,
                bird.offset.y + flock.p.y + std::sin(1.3 * bird.phase + 1.1 * t) * 1.5 * k };
            bird.node->setPosition(scenePoint(at));
            bool gliding = std::sin(0.8 * t + bird.phase) > 0.45;
            bird.node->setTexture(gliding ? frames[1 % frames.size()] : pick(frames, (long long)(bird.phase + 8 * t)));
            bird.shadow->setPosition(scenePoint({ at.x + 17.6 * k, at.y + 44 * k }));
        }
        // flock.p is the leader's place, so the 80k gives the birds trailing behind it room to
        // clear the edge before they vanish.
        bool gone = flock.v.x > 0 ? flock.p.x > view.maxX() + 80 * k : flock.p.x < view.minX() - 80 * k;
        if (gone) {
            for (Bird& bird : flock.birds) {
                bird.node->removeFromParent();
                bird.shadow->removeFromParent();
            }
            m_flocks.erase(m_flocks.begin() + std::ptrdiff_t(f));
        }
    }
}

void HalfAmbience::spawnFlock(Rect view)
{
    const double k = m_k;
    const double direction = random().coin() ? -1 : 1;
    const double startX = direction < 0 ? view.maxX() + 30 * k : view.minX() - 30 * k;
    const long long extra = m_density <= 0.01 ? 0 : std::max(0LL, (long long)std::round(4 * m_density / 0.6));
    const long long count = 3 + random().uniformInt(0, extra);
    const std::vector<TexturePtr>& frames = birdFrames();
    const double scale = sc("bird");
    Flock flock;
    for (long long i = 0; i < count; ++i) {
        // Integer division pairs the birds: i = 0 has rank 0 and leads, 1 and 2 have rank 1, 3 and
        // 4 rank 2. Flying right, bird 1 sits at (-8, -5) and bird 2 at (-8, 5) before jitter,
        // which opens a V behind the leader.
        const double rank = double((i + 1) / 2);
        Point place { -direction * 8 * rank, (i % 2 == 0 ? 5 : -5) * rank };
        double jitterX = uniform(-2, 2);
        double jitterY = uniform(-1, 1);
        Bird bird;
        bird.offset = { (place.x + jitterX) * k, (place.y + jitterY) * k };
        bird.node = sprite(frames[0], scale, 1, birdZ);
        bird.node->setXScale(scale * direction);
        bird.shadow = sprite(shadowTexture(4, 2), k, birdShadowAlpha, creatureShadowZ);
        add(bird.node, false, "creatures");
        add(bird.shadow, false, "creatures");
        bird.phase = uniform(0, 6);
        flock.birds.push_back(std::move(bird));
    }
    flock.p = { startX, view.minY() + view.height * uniform(0.08, 0.6) };
    double speed = uniform(30, 44);
    flock.v = { direction * k * speed, k * uniform(-5, 5) };
    m_flocks.push_back(std::move(flock));
}

void HalfAmbience::addHawk()
{
    if (!m_host->world())
        return;
    const Rect view = viewRect();
    const double k = m_k;
    const double alpha = std::max(0.0, 1 - 1.5 * m_nightness);
    Hawk hawk;
    hawk.node = sprite(hawkFrames()[0], sc("hawk"), alpha, hawkZ);
    hawk.shadow = sprite(shadowTexture(7, 2), k, hawkShadowAlpha * alpha, creatureShadowZ);
    add(hawk.node, false, "creatures");
    add(hawk.shadow, false, "creatures");
    hawk.centre = { view.midX() + view.width * uniform(-0.2, 0.2), view.minY() + 0.35 * view.height };
    hawk.angle = uniform(0, 6);
    hawk.radius = std::min(70 * k, 0.22 * view.width);
    m_hawk = std::move(hawk);
}

void HalfAmbience::updateHawk(double dt, Rect view)
{
    Hawk& hawk = *m_hawk;
    const double k = m_k;
    constexpr double margin = 40;
    bool near = hawk.centre.x >= view.minX() - margin && hawk.centre.x <= view.maxX() + margin && hawk.centre.y >= view.minY() - margin
        && hawk.centre.y <= view.maxY() + margin;
    // A view that moves away would leave the hawk behind, so its centre jumps back to the middle,
    // 35 percent down.
    if (!near)
        hawk.centre = { view.midX(), view.minY() + 0.35 * view.height };
    // At 0.35 radians a second a lap takes about 18 seconds; the halved sine below flattens the
    // circle into an ellipse.
    hawk.angle += 0.35 * dt;
    hawk.centre.x += std::sin(0.05 * m_time) * 3 * k * dt;
    Point at { hawk.centre.x + std::cos(hawk.angle) * hawk.radius, hawk.centre.y + std::sin(hawk.angle) * hawk.radius * 0.5 };
    hawk.node->setPosition(scenePoint(at));
    const double scale = sc("hawk");
    // The x speed goes with -sin(angle), so a sine at or below zero means flying right and the
    // picture stays unmirrored.
    hawk.node->setXScale(std::sin(hawk.angle) <= 0 ? scale : -scale);
    const std::vector<TexturePtr>& frames = hawkFrames();
    // Wings beat for the first 0.9 of every 7 seconds; otherwise frame 0, the gliding picture, is
    // held.
    hawk.node->setTexture(std::fmod(m_time, 7.0) < 0.9 ? pick(frames, (long long)(6 * m_time)) : frames[0]);
    hawk.shadow->setPosition(scenePoint({ at.x + 30 * k, at.y + 70 * k }));
    const double alpha = std::max(0.0, 1 - 1.5 * m_nightness);
    hawk.node->setAlpha(alpha);
    hawk.shadow->setAlpha(hawkShadowAlpha * alpha);
}

void HalfAmbience::findChimneys()
{
    for (const PlacedItem& item : m_items) {
        // Smoke points are in the art's own pixels, so the item's foot is subtracted to reach the
        // map: an item at x 100 with footX 8 and smoke.x 12 smokes at 104. The random first timer
        // keeps chimneys from puffing together. Points are appended, so a second call would add
        // them again.
        for (PropArt::Point smoke : item.art.smoke)
            m_chimneys.push_back({ { item.x - item.art.footX + smoke.x, item.y - item.art.footY + smoke.y }, uniform(0, 1) });
    }
}

void HalfAmbience::updateSmoke(double dt, Rect view)
{
    const double k = m_k;
    // Reaches past the view so that puffs started just outside can still drift in: they climb 22k
    // to 32k while moving 7k to 13k to the right.
    const Rect area { view.x - 30 * k, view.y - 60 * k, view.width + 60 * k, view.height + 120 * k };
    const double rate = std::max(m_density / 0.6, 0.25);
    const double scale = sc("smoke");
    for (Chimney& chimney : m_chimneys) {
        chimney.timer -= dt;
        if (chimney.timer > 0)
            continue;
        chimney.timer = uniform(0.5, 1) / rate;
        Point p = chimney.p;
        if (!(p.x >= area.minX() && p.x <= area.maxX() && p.y >= area.minY() && p.y <= area.maxY()))
            continue;
        auto node = sprite(puff(), scale * 0.3, 0.7 - 0.25 * m_nightness, puffZ);
        node->setPosition(scenePoint(p));
        double dx = uniform(7, 13);
        double dy = uniform(22, 32);
        node->run(Action::sequence({
            Action::group({ Action::moveBy(dx * k, dy * k, puffSeconds).withTimingMode(TimingMode::easeOut),
                Action::scaleTo(scale * 1.2, puffSeconds), Action::fadeOut(puffSeconds) }),
            Action::removeFromParent(),
        }));
        add(node, false, "effects");
    }
    pruneOwned();
}

}
