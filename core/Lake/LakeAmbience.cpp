#include "core/Lake/LakeAmbience.h"

#include "core/Lake/Easing.h"
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeScene.h"
#include "core/Lake/LakeSprites.h"
#include "core/World/AmbienceDial.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/ShapeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dioravel {

namespace {

using Key = AmbienceDial::PixelKey;

constexpr double shimmerSeconds = 40;
constexpr int shimmerWidth = 128;
constexpr int shimmerHeight = 40;

using LakeSprites::drawn;
using LakeSprites::rgb;

const std::vector<TexturePtr>& duckFrames()
{
    static const std::initializer_list<Key> keys { { 'g', rgb(47, 90, 58) }, { 'o', rgb(224, 154, 58) },
        { 'b', rgb(122, 90, 64) }, { 'w', rgb(216, 205, 184) }, { 'd', rgb(74, 58, 48) } };
    static const std::vector<TexturePtr> frames {
        drawn({ "......gg.", "......ggo", "..bbbbg..", ".dbwwbbb.", "..bbbbbb." }, keys),
        drawn({ ".........", "......gg.", "..bbbbggo", ".dbwwbbb.", "..bbbbbb." }, keys),
    };
    return frames;
}

const std::vector<TexturePtr>& boatFrames()
{
    static const std::initializer_list<Key> keys { { 'p', rgb(58, 48, 54) }, { 'w', rgb(107, 74, 58) },
        { 'o', rgb(154, 122, 90) } };
    static const std::vector<TexturePtr> frames {
        drawn({ "...p....", "..ppo...", "wwwwwwww", ".wwwwww." }, keys),
        drawn({ "...p....", "..pp.o..", "wwwwwwww", ".wwwwww." }, keys),
    };
    return frames;
}

const std::initializer_list<Key>& heronKeys()
{
    static const std::initializer_list<Key> keys { { 'g', rgb(138, 142, 150) }, { 'd', rgb(78, 80, 88) },
        { 'y', rgb(216, 160, 64) }, { 'w', rgb(216, 214, 208) }, { 'k', rgb(58, 56, 54) } };
    return keys;
}

const std::vector<TexturePtr>& heronStandFrames()
{
    static const std::vector<TexturePtr> frames {
        drawn({ "..dg..", "..ggyy", "..w...", "..w...", ".ggg..", "gggg..", "dggg..", ".ddg..", "..k...", "..k...",
                  "..k..." },
            heronKeys()),
        drawn({ "......", "..dg..", "..ggyy", "..w...", ".ggg..", "gggg..", "dggg..", ".ddg..", "..k...", "..k...",
                  "..k..." },
            heronKeys()),
    };
    return frames;
}

const std::vector<TexturePtr>& heronFlyFrames()
{
    static const std::vector<TexturePtr> frames {
        drawn({ "...ggg.....", "kddggggggyy", "....g......" }, heronKeys()),
        drawn({ "...........", "kddggggggyy", "...ggg.....", "....g......" }, heronKeys()),
    };
    return frames;
}

const std::vector<TexturePtr>& dragonflyFrames()
{
    static const std::initializer_list<Key> keys { { 'b', rgb(46, 127, 138) }, { 'w', rgb(232, 240, 240, 204) } };
    static const std::vector<TexturePtr> frames {
        drawn({ ".w.w.", "bbbbb" }, keys),
        drawn({ "w...w", "bbbbb" }, keys),
    };
    return frames;
}

const std::vector<TexturePtr>& lanternFrames()
{
    static const std::vector<TexturePtr> frames { drawn({ ".k.", "kkk", "kyk", "kok", "kkk" },
        { { 'k', rgb(46, 40, 38) }, { 'y', rgb(246, 200, 96) }, { 'o', rgb(216, 138, 58) } }) };
    return frames;
}

// Plays all frames forever, at one frame per `seconds`.
Action loop(const std::vector<TexturePtr>& frames, double seconds)
{
    return Action::repeatForever(Action::animate(frames, seconds));
}

}

LakeAmbience::LakeAmbience(LakeScene& scene, Services services, RandomSource& random)
    : m_scene(scene)
    , m_services(std::move(services))
    , m_random(random)
{
    m_far->zPosition = 0.3;
    m_life->zPosition = 2.2;
    m_lights->zPosition = 4.7;
    scene.addChild(m_far);
    scene.addChild(m_life);
    scene.addChild(m_lights);
}

LakeAmbience::~LakeAmbience()
{
    *m_alive = false;
    m_far->removeFromParent();
    m_life->removeFromParent();
    m_lights->removeFromParent();
}

double LakeAmbience::p() const { return LakeScene::artUnit * m_scene.fit(); }

Point LakeAmbience::scenePoint(Point design) const { return m_scene.design(design); }

Point LakeAmbience::randomDesignPoint(const Rect& rect)
{
    double x = m_random.uniform(rect.x, rect.x + rect.width);
    double y = m_random.uniform(rect.y, rect.y + rect.height);
    return { x, y };
}

Point LakeAmbience::randomScenePoint(std::span<const Rect> rects)
{
    return scenePoint(randomDesignPoint(rects[m_random.index(rects.size())]));
}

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
    if (!(m_scene.size.width > 0) || !(m_scene.fit() > 0))
        return;
    m_night = m_services.night ? m_services.night() : 0;
    const double d = m_services.density ? m_services.density() : 0.6;
    addShimmer();
    if (d > 0.01) {
        addDucks(d < 0.35 ? 2 : d < 0.75 ? 3 : 4);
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
    applyNight(true);
}

void LakeAmbience::update(double dt)
{
    m_clock += dt;
    const double d = m_services.density ? m_services.density() : 0.6;
    if (m_clock >= m_nextCheck) {
        m_nextCheck = m_clock + 3;
        double n = m_services.night ? m_services.night() : 0;
        if (std::abs(n - m_night) > 0.01) {
            m_night = n;
            applyNight(false);
        }
    }
    if (d <= 0.01)
        return;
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
        if (m_nextHeron > 0)
            heronFlight();
        m_nextHeron = m_clock + m_random.uniform(180, 420);
    }
}

const TexturePtr& LakeAmbience::shimmerTexture()
{
    static const TexturePtr made = [] {
        std::vector<std::uint8_t> rgba(std::size_t(2 * shimmerWidth) * shimmerHeight * 4, 0);
        auto fill = [&rgba](int x, int yUp, int length) {
            int row = shimmerHeight - 1 - yUp;
            for (int i = x; i < x + length; ++i) {
                // The pattern wraps every 128 columns; the texture holds it twice.
                for (int copy : { 0, shimmerWidth }) {
                    int column = i + copy;
                    if (column < 0 || column >= 2 * shimmerWidth)
                        continue;
                    std::uint8_t* p = &rgba[(std::size_t(row) * 2 * shimmerWidth + std::size_t(column)) * 4];
                    p[0] = 255;
                    p[1] = 230;
                    p[2] = 184;
                    p[3] = 255;
                }
            }
        };
        std::uint64_t s = 0x9E3779B97F4A7C15ull;
        auto draw = [&s] {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            return s >> 33;
        };
        for (int y = 1; y <= 37; y += 3) {
            int n = int(draw() % 3) + 2;
            for (int k = 0; k < n; ++k) {
                int length = int(draw() % std::uint64_t(y / 6 + 5)) + 3;
                int x = int(draw() % shimmerWidth);
                fill(x, y, length);
                if (x + length > shimmerWidth)
                    fill(x - shimmerWidth, y, length);
            }
        }
        return Texture::fromStraight(2 * shimmerWidth, shimmerHeight, rgba);
    }();
    return made;
}

void LakeAmbience::addShimmer()
{
    const double pixel = p();
    for (const Rect& strip : shimmerStrips) {
        Rect area = m_scene.rect(strip);
        auto node = std::make_shared<SpriteNode>(nullptr, Size { area.width, area.height });
        node->anchorPoint = { 0, 0 };
        node->position = { area.x, area.y };
        node->blendMode = BlendMode::add;
        node->alpha = 0.1;
        // The dashes slide left 128 art pixels in 40 s, then start again: a window of the doubled
        // pattern, as wide as the strip in art pixels, moves right over it.
        const double columns = std::min(double(shimmerWidth), area.width / pixel);
        auto shown = std::make_shared<int>(-1);
        auto windowAt = [columns, shown](SpriteNode& sprite, int offset) {
            if (offset == *shown)
                return;
            *shown = offset;
            double width = 2.0 * shimmerWidth;
            sprite.texture = Texture::sub(shimmerTexture(), { offset / width, 0, columns / width, 1 });
        };
        windowAt(*node, 0);
        node->run(Action::repeatForever(Action::customAction(shimmerSeconds, [windowAt](Node& n, double elapsed) {
            windowAt(static_cast<SpriteNode&>(n), std::min(shimmerWidth - 1, int(elapsed / shimmerSeconds * shimmerWidth)));
        })));
        m_life->addChild(node);
        m_shimmer.push_back(node);
    }
}

void LakeAmbience::addDucks(int count)
{
    Creature duck = creature("duck-paddle", duckFrames(), 1.5);
    Point start = randomDesignPoint(duckWater);
    m_duckLead = m_duckGoal = start;
    for (int i = 0; i < count; ++i) {
        auto node = sprite(duck, 1);
        node->anchorPoint = { 0.5, 0.2 };
        if (duck.frames.size() >= 2) {
            node->run(Action::repeatForever(Action::sequence({ Action::wait(m_random.uniform(2, 6)),
                Action::animate(duck.frames, 1 / std::max(duck.fps, 0.5)), Action::animate({ duck.frames.front() }, 0) })));
        }
        m_life->addChild(node);
        Point offset;
        if (i > 0) {
            double a = m_random.uniform(0, 6);
            double b = m_random.uniform(-2, 2);
            offset = { -12.0 * i - a, (i % 2 == 0 ? 5 : -5) + b };
        }
        m_ducks.push_back({ node, offset });
    }
    placeDucks(1);
}

void LakeAmbience::placeDucks(double facing)
{
    const double pixel = p();
    for (const Duck& duck : m_ducks) {
        Point s = scenePoint({ facing * duck.offset.x + m_duckLead.x, duck.offset.y + m_duckLead.y });
        double bob = 0.3 * std::sin(2 * m_clock + duck.offset.x);
        duck.sprite->position = { std::round(s.x / pixel) * pixel, std::round(s.y / pixel + bob) * pixel };
        duck.sprite->xScale = facing;
    }
}

void LakeAmbience::stepDucks(double dt)
{
    if (m_ducks.empty())
        return;
    if (m_duckPause > 0) {
        m_duckPause -= dt;
        return;
    }
    Point v = m_duckGoal - m_duckLead;
    double length = std::hypot(v.x, v.y);
    if (length >= 1) {
        double move = std::min(5 * dt, length);
        m_duckLead = { m_duckLead.x + v.x / length * move, m_duckLead.y + v.y / length * move };
        double facing = v.x < 0 ? -1 : 1;
        placeDucks(facing);
        if (m_clock >= m_nextWake) {
            m_nextWake = m_clock + 0.7;
            for (const Duck& duck : m_ducks)
                wake(duck.sprite->position, facing);
        }
        return;
    }
    m_duckGoal = randomDesignPoint(duckWater);
    m_duckPause = m_random.uniform(2, 9);
}

void LakeAmbience::wake(Point at, double facing)
{
    const double pixel = p();
    for (double side : { -1.0, 1.0 }) {
        auto streak = std::make_shared<SpriteNode>(Color { 1, 0.9, 0.76, 1 }, Size { 2 * pixel, std::max(m_scene.fit(), 1.0) });
        streak->alpha = 0.45;
        streak->position = { at.x - 3 * pixel * facing, at.y - 0.4 * pixel };
        streak->zRotation = 0.12 * facing * side;
        streak->run(Action::sequence({ Action::group({ Action::moveBy(-3 * pixel * facing, 1.2 * pixel * side, 2.2),
                                           Action::customAction(2.2,
                                               [](Node& node, double elapsed) { node.xScale = 1 + 1.2 * elapsed / 2.2; }),
                                           Action::fadeOut(2.2) }),
            Action::removeFromParent() }));
        m_life->addChild(streak);
    }
}

void LakeAmbience::addBoat()
{
    Creature boat = creature("rowboat-rowing", boatFrames(), 1.2);
    auto node = sprite(boat, 0.4);
    node->anchorPoint = { 0.5, 0.1 };
    if (boat.frames.size() >= 2)
        node->run(loop(boat.frames, 1 / std::max(boat.fps, 0.5)));
    m_boatDir = m_random.coin() ? 1 : -1;
    m_boatX = m_random.uniform(995, 1480);
    m_far->addChild(node);
    m_boat = node;
    stepBoat(0);
}

void LakeAmbience::placeBoat(double x) { m_boatX = x; }

void LakeAmbience::stepBoat(double dt)
{
    if (!m_boat || !m_boatX)
        return;
    double x = *m_boatX + dt * m_boatDir * 3;
    if (x > 1480)
        m_boatDir = -1;
    else if (x < 995)
        m_boatDir = 1;
    m_boatX = x;
    const double fit = m_scene.fit();
    double bob = 0.6 * fit * std::sin(1.3 * m_clock);
    m_boat->position = { std::round(m_scene.size.width / 2 + fit * (x - 960)),
        std::round(m_scene.size.height / 2 - 73 * fit + bob) };
    m_boat->xScale = m_boatDir;
}

void LakeAmbience::addHeron()
{
    m_heronStand = creature("heron-stand", heronStandFrames(), 0.25);
    auto node = sprite(m_heronStand, 1);
    node->anchorPoint = { 0.5, 0 };
    node->position = scenePoint(heronHome);
    m_life->addChild(node);
    m_heron = node;
    m_heronAway = false;
    heronIdle();
    m_nextHeron = m_clock + m_random.uniform(120, 300);
}

void LakeAmbience::heronIdle()
{
    if (!m_heron || m_heronStand.frames.size() < 2)
        return;
    const auto& frames = m_heronStand.frames;
    m_heron->run(Action::repeatForever(Action::sequence({ Action::wait(4, 10, m_random),
                     Action::animate({ frames[1] }, 0.8), Action::wait(0.8), Action::animate({ frames[0] }, 0) })),
        "idle");
}

void LakeAmbience::heronFlight()
{
    if (!m_heron)
        return;
    m_heronAway = true;
    Creature fly = creature("heron-fly", heronFlyFrames(), 3);
    const double pixel = p();
    const Size standing = m_heron->size;
    const Point home = scenePoint(heronHome);
    const Point away { -30 * pixel, home.y + 60 * pixel };
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<SpriteNode> weakHeron = m_heron;
    m_heron->removeAction("idle");
    Size flying { fly.cell.width * pixel, fly.cell.height * pixel };
    auto takeOff = [weakHeron, flying, fly] {
        auto heron = weakHeron.lock();
        if (!heron)
            return;
        heron->size = flying;
        heron->anchorPoint = { 0.5, 0.3 };
        heron->xScale = -1;
        if (!fly.frames.empty())
            heron->run(loop(fly.frames, 1 / std::max(fly.fps, 1.0)), "flap");
    };
    auto land = [this, alive, weakHeron, standing] {
        auto heron = weakHeron.lock();
        if (!heron || !alive.lock() || !*alive.lock())
            return;
        heron->removeAction("flap");
        if (!m_heronStand.frames.empty())
            heron->texture = m_heronStand.frames.front();
        heron->size = standing;
        heron->anchorPoint = { 0.5, 0 };
        if (heron == m_heron) {
            m_heronAway = false;
            heronIdle();
        }
    };
    m_heron->run(Action::sequence({ Action::run(takeOff), Easing::move(home, away, 9, Easing::in),
        Action::wait(m_random.uniform(40, 100)), Action::run([weakHeron] {
            if (auto heron = weakHeron.lock())
                heron->xScale = 1;
        }),
        Action::moveTo(home, 10).withTimingMode(TimingMode::easeOut), Action::run(land) }));
}

void LakeAmbience::addDragonfly()
{
    Creature fly = creature("dragonfly", dragonflyFrames(), 14);
    auto node = sprite(fly, 0.6);
    if (fly.frames.size() >= 2)
        node->run(loop(fly.frames, 1 / std::max(fly.fps, 1.0)));
    Rect zone = banks[m_dragonflies.size() % 2];
    node->position = scenePoint(randomDesignPoint(zone));
    m_life->addChild(node);
    m_dragonflies.push_back(node);
    dart(node, zone);
}

void LakeAmbience::dart(const std::shared_ptr<SpriteNode>& fly, Rect zone)
{
    Point target = scenePoint(randomDesignPoint(zone));
    fly->xScale = fly->position.x > target.x ? -1 : 1;
    const double pixel = p();
    std::vector<Action> steps { Action::moveTo(target, m_random.uniform(0.15, 0.35)).withTimingMode(TimingMode::easeOut) };
    for (std::int64_t k = m_random.uniformInt(1, 5); k > 0; --k) {
        steps.push_back(Action::moveBy(0, 0.5 * pixel, 0.2));
        steps.push_back(Action::moveBy(0, -0.5 * pixel, 0.2));
    }
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<SpriteNode> weak = fly;
    steps.push_back(Action::run([this, alive, weak, zone] {
        auto ambience = alive.lock();
        auto sprite = weak.lock();
        if (ambience && *ambience && sprite)
            dart(sprite, zone);
    }));
    fly->run(Action::sequence(std::move(steps)));
}

void LakeAmbience::addFirefly()
{
    const double pixel = p();
    auto fly = std::make_shared<SpriteNode>(Color { 1, 0.95, 0.55, 1 }, Size { 0.6 * pixel, 0.6 * pixel });
    fly->blendMode = BlendMode::add;
    Rect zone = banks[m_random.index(banks.size())];
    fly->position = scenePoint(randomDesignPoint(zone));
    auto halo = std::make_shared<SpriteNode>(AmbienceDial::glow(), Size { 4 * pixel, 4 * pixel });
    halo->color = { 1, 0.85, 0.4, 1 };
    halo->colorBlendFactor = 1;
    halo->alpha = 0.35;
    halo->blendMode = BlendMode::add;
    fly->addChild(halo);
    fly->alpha = 0;
    m_lights->addChild(fly);
    m_fireflies.push_back(fly);
    double w1 = m_random.uniform(0.5, 4);
    double w2 = m_random.uniform(0.3, 1.2);
    fly->run(Action::repeatForever(Action::sequence(
                 { Action::wait(w1), Action::fadeAlphaTo(1, 0.6), Action::wait(w2), Action::fadeAlphaTo(0, 0.9) })),
        "blink");
    drift(fly, zone);
}

void LakeAmbience::drift(const std::shared_ptr<SpriteNode>& fly, Rect zone)
{
    Point target = scenePoint(randomDesignPoint(zone));
    double distance = std::hypot(target.x - fly->position.x, target.y - fly->position.y);
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<SpriteNode> weak = fly;
    fly->run(Action::sequence({ Easing::move(fly->position, target, distance / (3 * p()) + 1, Easing::inOut),
        Action::run([this, alive, weak, zone] {
            auto ambience = alive.lock();
            auto sprite = weak.lock();
            if (ambience && *ambience && sprite)
                drift(sprite, zone);
        }) }));
}

void LakeAmbience::addLantern()
{
    const bool standing = m_services.asset && m_services.asset("lantern-small").has_value();
    m_lanternHangs = !standing;
    Creature lantern = creature("lantern-small", lanternFrames(), 1);
    auto node = sprite(lantern, 1);
    node->anchorPoint = { 0.5, m_lanternHangs ? 1.0 : 0.0 };
    node->position = scenePoint(lanternPoint);
    m_life->addChild(node);
    if (lantern.frames.size() >= 2)
        node->run(loop(lantern.frames, 1 / std::max(lantern.fps, 1.0)));
    m_lantern = node;
    const double pixel = p();
    auto light = std::make_shared<SpriteNode>(AmbienceDial::glow(), Size { 26 * pixel, 26 * pixel });
    light->color = { 1, 0.7, 0.35, 1 };
    light->colorBlendFactor = 1;
    light->blendMode = BlendMode::add;
    light->position = { node->position.x, node->position.y + node->size.height * (m_lanternHangs ? -0.6 : 0.5) };
    light->alpha = 0;
    m_lights->addChild(light);
    m_lanternGlow = light;
}

void LakeAmbience::applyNight(bool instant)
{
    const double level = std::clamp((m_night - 0.25) * 2, 0.0, 1.0);
    if (m_lanternGlow) {
        m_lanternGlow->removeAllActions();
        if (level > 0.01) {
            double g = 0.55 * level;
            if (instant)
                m_lanternGlow->alpha = g;
            double low = g * m_random.uniform(0.75, 0.9);
            double t1 = m_random.uniform(0.08, 0.2);
            double t2 = m_random.uniform(0.1, 0.3);
            double t3 = m_random.uniform(0.05, 0.4);
            m_lanternGlow->run(Action::repeatForever(
                Action::sequence({ Action::fadeAlphaTo(low, t1), Action::fadeAlphaTo(g, t2), Action::wait(t3) })));
        } else if (instant) {
            m_lanternGlow->alpha = 0;
        } else {
            m_lanternGlow->run(Action::fadeAlphaTo(0, 2));
        }
    }
    m_lights->isHidden = level < 0.01 && !(m_lanternGlow && m_lanternGlow->hasActions());
    const double n = m_fireflies.size() < 2 ? 1 : double(m_fireflies.size());
    for (std::size_t i = 0; i < m_fireflies.size(); ++i) {
        m_fireflies[i]->speed = 1;
        m_fireflies[i]->isHidden = level < 0.05 || level < double(i) / n;
    }
    for (const auto& fly : m_dragonflies) {
        double alpha = m_night > 0.5 ? 0 : 1;
        fly->removeAction("night");
        if (instant)
            fly->alpha = alpha;
        else
            fly->run(Action::fadeAlphaTo(alpha, 3), "night");
    }
}

void LakeAmbience::ring(Point at, double scale)
{
    const double pixel = p();
    if (m_services.asset) {
        if (auto asset = m_services.asset("ripple-ring"); asset && !asset->textures.empty()) {
            auto node = std::make_shared<SpriteNode>(asset->textures.front(),
                Size { asset->cell.width * pixel * 0.7 * scale, asset->cell.height * pixel * 0.7 * scale });
            node->position = at;
            node->alpha = 0.8;
            node->run(Action::sequence({ Action::animate(asset->textures, 1.8 / double(asset->textures.size())),
                Action::removeFromParent() }));
            m_life->addChild(node);
            return;
        }
    }
    double w = 3 * pixel * scale, h = 0.9 * pixel * scale;
    auto shape = ShapeNode::ellipse({ -w / 2, -h / 2, w, h });
    shape->strokeColor = { 1, 0.88, 0.72, 0.45 };
    shape->lineWidth = std::max(m_scene.fit(), 1.0);
    shape->position = at;
    shape->run(Action::sequence({ Action::group({ Action::scaleTo(3.2, 2), Action::fadeOut(2) }), Action::removeFromParent() }));
    m_life->addChild(shape);
}

void LakeAmbience::fishJump()
{
    const double pixel = p();
    Point s = randomScenePoint(jumps);
    std::optional<Frames> asset = m_services.asset ? m_services.asset("fish-splash") : std::nullopt;
    if (asset && !asset->textures.empty()) {
        auto node = std::make_shared<SpriteNode>(asset->textures.front(),
            Size { asset->cell.width * pixel * 0.5, asset->cell.height * pixel * 0.5 });
        node->anchorPoint = { 0.5, 0.25 };
        node->position = s;
        double fps = asset->fps > 0 ? asset->fps : 8;
        node->run(Action::sequence({ Action::animate(asset->textures, 1 / std::max(fps, 1.0)), Action::removeFromParent() }));
        m_life->addChild(node);
    } else {
        const auto& fish = LakeArt::fish();
        auto node = std::make_shared<SpriteNode>(fish[m_random.index(fish.size())], Size { 6 * pixel, 3 * pixel });
        double f = m_random.coin() ? 1 : -1;
        node->xScale = f;
        node->position = s;
        node->zRotation = 0.9 * f;
        std::weak_ptr<bool> alive = m_alive;
        auto turn = [](double from, double to) {
            return Action::customAction(0.35, [from, to](Node& n, double elapsed) { n.zRotation = from + (to - from) * elapsed / 0.35; });
        };
        node->run(Action::sequence({ Action::group({ Action::moveBy(3 * pixel * f, 6 * pixel, 0.35).withTimingMode(TimingMode::easeOut),
                                         turn(0.9 * f, 0) }),
            Action::group({ Easing::move({ s.x + 3 * pixel * f, s.y + 6 * pixel }, { s.x + 6 * pixel * f, s.y }, 0.35, Easing::in),
                turn(0, -0.9 * f) }),
            Action::run([this, alive, s, pixel, f] {
                if (auto ambience = alive.lock(); ambience && *ambience)
                    splash({ s.x + 6 * pixel * f, s.y });
            }),
            Action::removeFromParent() }));
        m_life->addChild(node);
    }
    ring(s, 1.3);
}

void LakeAmbience::splash(Point at)
{
    const double pixel = p();
    for (int i = 0; i < 5; ++i) {
        auto drop = std::make_shared<SpriteNode>(Color { 1, 0.93, 0.82, 1 }, Size { 0.7 * pixel, 0.7 * pixel });
        drop->alpha = 0.8;
        drop->position = at;
        double dx = pixel * m_random.uniform(-3, 3);
        double h = pixel * m_random.uniform(2, 4);
        drop->run(Action::sequence({ Action::moveBy(dx / 2, h, 0.25).withTimingMode(TimingMode::easeOut),
            Action::group({ Easing::move({ at.x + dx / 2, at.y + h }, { at.x + dx, at.y }, 0.25, Easing::in), Action::fadeOut(0.25) }),
            Action::removeFromParent() }));
        m_life->addChild(drop);
    }
    ring(at, 1);
}

}
