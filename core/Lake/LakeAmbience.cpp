// The lake's ambience as a whole: its three layers, the life built for the scene's size, the clock
// that times rings, jumps and the heron's flights, and the lights that follow the night.
#include "core/Lake/LakeAmbience.h"

#include "core/Lake/LakeScene.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

// Hangs three empty layers in the scene; life appears only with layout().
LakeAmbience::LakeAmbience(LakeScene& scene, Services services, RandomSource& random)
    : m_scene(scene)
    , m_services(std::move(services))
    , m_random(random)
{
    m_far->setZPosition(0.3);
    m_life->setZPosition(2.2);
    m_lights->setZPosition(4.7);
    scene.addChild(m_far);
    scene.addChild(m_life);
    scene.addChild(m_lights);
}

LakeAmbience::~LakeAmbience()
{
    *m_alive = false;
    // The scene holds the layers as children, so they would stay in it if they were not taken out
    // here.
    m_far->removeFromParent();
    m_life->removeFromParent();
    m_lights->removeFromParent();
}

// The size of one painting pixel in scene points; sprite sizes are scaled by it.
double LakeAmbience::p() const { return LakeScene::artUnit * m_scene.fit(); }

Point LakeAmbience::scenePoint(Point design) const { return m_scene.design(design); }

Point LakeAmbience::randomDesignPoint(const Rect& rect)
{
    double x = m_random.uniform(rect.x, rect.x + rect.width);
    double y = m_random.uniform(rect.y, rect.y + rect.height);
    return { x, y };
}

// Draws the rectangle first, without regard to its area, then a point in it. `rects` must not be
// empty.
Point LakeAmbience::randomScenePoint(std::span<const Rect> rects)
{
    return scenePoint(randomDesignPoint(rects[m_random.index(rects.size())]));
}

// An asset without textures counts as none, and one without a positive rate plays at 8 frames per
// second. Drawn frames take their cell from the first frame, or 1 x 1 when there are none.
LakeAmbience::Creature LakeAmbience::creature(std::string_view id, std::vector<TexturePtr> frames, double drawnFps)
{
    if (m_services.asset) {
        if (auto asset = m_services.asset(id); asset && !asset->textures.empty())
            return { asset->textures, asset->fps > 0 ? asset->fps : 8, asset->cell };
    }
    Size cell = frames.empty() ? Size { 1, 1 } : frames.front()->size();
    return { std::move(frames), drawnFps, cell };
}

std::shared_ptr<SpriteNode> LakeAmbience::sprite(const Creature& creature, double factor)
{
    auto node = std::make_shared<SpriteNode>(creature.frames.empty() ? nullptr : creature.frames.front(),
        Size { creature.cell.width * p() * factor, creature.cell.height * p() * factor });
    return node;
}

void LakeAmbience::layout()
{
    for (const auto& layer : { m_far, m_life, m_lights })
        layer->removeAllChildren();
    m_ducks.clear();
    m_dragonflies.clear();
    m_fireflies.clear();
    m_shimmer.clear();
    m_boat.reset();
    m_heron.reset();
    m_lantern.reset();
    m_lanternGlow.reset();
    // Without a usable size the lake stays empty until the next layout.
    if (!(m_scene.size.width > 0) || !(m_scene.fit() > 0))
        return;
    m_night = m_services.night ? m_services.night() : 0;
    const double d = m_services.density ? m_services.density() : 0.6;
    addShimmer();
    // At a density near zero only the shimmer and the lantern are built. At 0.6 there are 3 ducks,
    // 2 dragonflies and 14 fireflies; at 1 there are 4, 3 and 20.
    if (d > 0.01) {
        addDucks(d < 0.35 ? 2 : d < 0.75 ? 3
                                         : 4);
        addBoat();
        addHeron();
        int flies = int(std::round(2 * d + 1));
        int lights = int(std::round(14 * d + 6));
        for (int i = 0; i < flies; ++i)
            addDragonfly();
        for (int i = 0; i < lights; ++i)
            addFirefly();
    }
    addLantern();
    // Comes last, because it sets the lantern's glow, the fireflies and the dragonflies just
    // built.
    applyNight(true);
}

void LakeAmbience::update(double dt)
{
    m_clock += dt;
    const double d = m_services.density ? m_services.density() : 0.6;
    if (m_clock >= m_nextCheck) {
        m_nextCheck = m_clock + 3;
        double n = m_services.night ? m_services.night() : 0;
        // Small changes are passed over, as each applyNight starts the flicker anew.
        if (std::abs(n - m_night) > 0.01) {
            m_night = n;
            applyNight(false);
        }
    }
    // The clock has already moved on, so rings and jumps that fell due meanwhile come at once when
    // the density rises again.
    if (d <= 0.01)
        return;
    // A busier lake waits less: at 0.6 the divisor is 0.9, which gives a ring every 1.3 to 3.9 s
    // and a jump every 28 to 67 s.
    const double r = 0.3 + d;
    if (m_clock >= m_nextRing) {
        m_nextRing = m_clock + m_random.uniform(1.2, 3.5) / r;
        // One draw after the other, in the same order whichever compiler builds this.
        double scale = m_random.uniform(0.7, 1.2);
        ring(randomScenePoint(water), scale);
    }
    if (m_clock >= m_nextJump) {
        m_nextJump = m_clock + m_random.uniform(25, 60) / r;
        fishJump();
    }
    stepDucks(dt);
    stepBoat(dt);
    if (m_clock >= m_nextHeron && !m_heronAway && m_heron) {
        // The first pass finds zero and only sets a time, so the heron does not fly off as soon as
        // the lake appears.
        if (m_nextHeron > 0)
            heronFlight();
        m_nextHeron = m_clock + m_random.uniform(180, 420);
    }
}

void LakeAmbience::applyNight(bool instant)
{
    // Nothing is lit up to a night of 0.25, everything from 0.75; 0.5 gives 0.5.
    const double level = std::clamp((m_night - 0.25) * 2, 0.0, 1.0);
    if (m_lanternGlow) {
        // Ends the old flicker or fade, which would otherwise work against the new one.
        m_lanternGlow->removeAllActions();
        if (level > 0.01) {
            double g = 0.55 * level;
            if (instant)
                m_lanternGlow->setAlpha(g);
            // The depth and times are drawn once and repeat until the night next changes.
            double low = g * m_random.uniform(0.75, 0.9);
            double t1 = m_random.uniform(0.08, 0.2);
            double t2 = m_random.uniform(0.1, 0.3);
            double t3 = m_random.uniform(0.05, 0.4);
            m_lanternGlow->run(Action::repeatForever(
                Action::sequence({ Action::fadeAlphaTo(low, t1), Action::fadeAlphaTo(g, t2), Action::wait(t3) })));
        } else if (instant) {
            m_lanternGlow->setAlpha(0);
        } else {
            m_lanternGlow->run(Action::fadeAlphaTo(0, 2));
        }
    }
    // A glow still fading out keeps the layer visible, or the fade would not be seen.
    m_lights->setHidden(level < 0.01 && !(m_lanternGlow && m_lanternGlow->hasActions()));
    const double n = m_fireflies.size() < 2 ? 1 : double(m_fireflies.size());
    for (std::size_t i = 0; i < m_fireflies.size(); ++i) {
        m_fireflies[i]->speed = 1;
        // The fireflies come out one after the other: of 14 at level 0.5, those numbered 0 to 7
        // show.
        m_fireflies[i]->setHidden(level < 0.05 || level < double(i) / n);
    }
    for (const auto& fly : m_dragonflies) {
        double alpha = m_night > 0.5 ? 0 : 1;
        // Only the fade under this key is replaced; a dragonfly's other actions run on.
        fly->removeAction("night");
        if (instant)
            fly->setAlpha(alpha);
        else
            fly->run(Action::fadeAlphaTo(alpha, 3), "night");
    }
}

}
