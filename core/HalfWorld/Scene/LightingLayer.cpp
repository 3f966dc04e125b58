#include "core/HalfWorld/Scene/LightingLayer.h"

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Lighting/Lighting.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Action.h"
#include "platform/stage/ActionState.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

constexpr double shadowLayerZ = -5001;
constexpr double rebakeDelay = 0.3;
constexpr std::string_view rebakeKey = "rebake";
// A lamp's glow and the pool it casts on the ground sit among the night lights (these are within
// that layer), so that lamps shine through the night's tint and are dark by day.
constexpr double pointGlowZ = 0.5;
constexpr double poolZ = -0.5;
constexpr double lavaGlowZ = -4000;
constexpr double sparkleZ = -4500;
constexpr double moteZ = 24000;

Lighting::Colour colourOf(const Light::Colour3& c)
{
    return { c[0], c[1], c[2] };
}

std::shared_ptr<SpriteNode> additive(const TexturePtr& texture, double alpha, Point position, double z)
{
    auto sprite = std::make_shared<SpriteNode>(texture);
    sprite->setBlendMode(BlendMode::add);
    sprite->setAlpha(alpha);
    sprite->setPosition(position);
    sprite->setZPosition(z);
    return sprite;
}

// A flicker's alpha moves in steps of this many 255ths: where a glow is brightest, a step is that
// many levels. Faded smoothly, each glow changed by about a level on every other frame and was
// drawn again, and the post effect made again all it covers; the glows over a lava lake, and the
// lamps of a world whose light mood has them, were then most of what changed from frame to frame.
constexpr double flickerLevels = 6;

// A mote fades in and out over a few seconds, by up to six levels a frame where it is brightest,
// and each change drew it again with the light it spreads: it fades in steps of this many 255ths,
// a step every few frames, and moves a pixel at a time between them.
constexpr double moteLevels = 12;

// A glint on the water brightens in this many steps and dims in as many, as a drawn sparkle does:
// fading smoothly, each of the seventy changed on every frame of its fades, about a quarter of its
// time, and drew again the light it spreads.
constexpr int glintSteps = 3;

// From one alpha to another over `duration`, in glintSteps equal steps.
Action glint(double from, double to, double duration)
{
    return Action::fadeAlphaInSteps(from, to, glintSteps, duration);
}

// A mote's life, as a first wait and then a fade in and out while it drifts, followed by a jump
// elsewhere, over and over, run on it would have it: the time a fade leaves over in a frame goes
// on to the next.
struct Mote {
    std::shared_ptr<Node> node;
    double seconds = 0;
    Point drift;
    ActionClock clock {};
    bool waiting = true;
    // The drift's progress at its last step.
    double progress = 0;

    template<typename Somewhere>
    void step(double dt, const Somewhere& somewhere)
    {
        if (waiting) {
            if (!clock.advance(dt))
                return;
            waiting = false;
            clock = { 0, std::max(0.0, seconds) };
        }
        for (;;) {
            const bool done = clock.advance(dt);
            const double elapsed = clock.elapsed;
            const double now = done ? 1 : elapsed / clock.duration;
            node->setAlpha(GlowFlickers::inSteps(0.9 * std::sin(std::numbers::pi * elapsed / seconds), moteLevels));
            const double share = now - progress;
            node->setPosition(node->position() + Point { drift.x * share, drift.y * share });
            progress = now;
            if (!done)
                return;
            node->setPosition(somewhere());
            clock = { 0, clock.duration };
            progress = 0;
        }
    }
};

using SceneNodes::tagLayer;
using SceneNodes::texture;

}

LightingLayer::LightingLayer(Node& world, const WorldSpec& spec, const WorldMap& map, const WorldJudgement& judgement,
    RandomSource& random, NightLights::NightSource night)
    : m_world(world)
    , m_spec(spec)
    , m_map(map)
    , m_judgement(judgement)
    , m_random(random)
    , m_night(std::move(night))
{
}

LightingLayer::~LightingLayer() = default;

double LightingLayer::worldHeight() const
{
    return double(m_map.tile) * m_map.rows;
}

Canvas LightingLayer::litCanvas(const PropArt& art, double x, double y) const
{
    auto tile = m_map.tileAt(int(x / m_map.tile), int(y / m_map.tile));
    return Lighting::litProp(art, x >= 0 && tile == Tile::water);
}

NightLights& LightingLayer::nightLights()
{
    if (!m_nightLights) {
        // The layer is the scene's child, so its action never runs without the scene.
        m_nightLights = std::make_unique<NightLights>(m_world, colourOf(m_judgement.look.glowColour), m_night);
    }
    return *m_nightLights;
}

void LightingLayer::add(const std::vector<PlacedItem>& items, CameraNode& camera, Size view)
{
    const Light::Look& look = m_judgement.look;
    m_items = items;
    m_glows.assign(items.size(), {});
    m_shadows = std::make_shared<SpriteNode>(shadowTexture());
    m_shadows->setAnchorPoint({ 0, 0 });
    m_shadows->setZPosition(shadowLayerZ);
    m_world.addChild(tagLayer(m_shadows, "props"));
    for (std::size_t i = 0; i < items.size(); ++i) {
        addGlows(look, i);
        nightLights().addProp(items[i].art, items[i].x, items[i].y, worldHeight(), true);
    }
    if (m_judgement.liquid == Liquids::Kind::lava && !m_spec.frozenSea)
        addLavaGlow();
    addMotes(look, camera, view);
    addWaterSparkles(look);
}

TexturePtr LightingLayer::shadowTexture() const
{
    const Light::Look& look = m_judgement.look;
    return texture(Lighting::shadowLayer(m_map, m_items, look.shadowStrength, look.shadowLength, look.shadowSide, PaintContext::of(m_spec)));
}

std::optional<Point> LightingLayer::footOf(std::size_t index) const
{
    if (index >= m_items.size())
        return std::nullopt;
    return Point { m_items[index].x, m_items[index].y };
}

void LightingLayer::replaceArt(std::size_t index, const PropArt& art, bool final)
{
    if (index >= m_items.size())
        return;
    m_items[index].art = art;
    // Every change within the wait is in the one bake that follows it.
    if (m_shadows && !m_shadows->hasAction(rebakeKey)) {
        m_shadows->run(Action::sequence({ Action::wait(rebakeDelay), Action::run([this] {
                                             m_shadows->setTexture(shadowTexture());
                                         }) }),
            rebakeKey);
    }
    if (final)
        addGlows(m_judgement.look, index);
}

void LightingLayer::addGlows(const Light::Look& look, std::size_t index)
{
    if (!(look.glow > 0))
        return;
    for (const std::shared_ptr<Node>& old : m_glows[index])
        old->removeFromParent();
    m_glows[index].clear();
    const PlacedItem& item = m_items[index];
    if (!m_glowTextures) {
        Lighting::Colour colour = colourOf(look.glowColour);
        m_glowTextures = { texture(Lighting::glowTexture(12, colour, 1, 2.2)), texture(Lighting::glowTexture(28, colour, 0.5, 1.3)) };
    }
    const double height = worldHeight();
    const double left = item.x - item.art.footX;
    const double top = item.y - item.art.footY;
    Node& night = *nightLights().layer();
    bool first = true;
    for (PropArt::Point p : Lighting::lightPoints(item.art)) {
        double x = std::round(p.x + left);
        auto glow = additive(m_glowTextures->first, 0.3 * look.glow, { x, height - std::round(p.y + top) }, pointGlowZ);
        night.addChild(tagLayer(glow, "effects"));
        flicker(glow, 0.8 * glow->alpha(), glow->alpha(), m_random.uniform(0.8, 1.6));
        m_glows[index].push_back(glow);
        if (first) {
            auto pool = additive(m_glowTextures->second, 0.75 * look.glow, { x, height - std::round(item.y + 2) }, poolZ);
            night.addChild(tagLayer(pool, "effects"));
            m_glows[index].push_back(pool);
        }
        first = false;
    }
}

void LightingLayer::flicker(const std::shared_ptr<Node>& glow, double low, double high, double duration)
{
    // The flickers' node sits among the glows, which it steps at their speed.
    if (!m_flickers.node()->parent())
        m_world.addChild(tagLayer(m_flickers.node(), "effects"));
    m_flickers.add(glow, low, high, duration, flickerLevels);
}

void LightingLayer::addLavaGlow()
{
    TexturePtr glow = texture(Lighting::glowTexture(40, { 1.0f, 0.45f, 0.15f }, 0.6, 1.2));
    const int tile = m_map.tile;
    const double height = worldHeight();
    for (PropArt::Point t : Lighting::lavaGlowTiles(m_map)) {
        Point at { double(t.x * tile + tile / 2), height - (t.y * tile + tile / 2) };
        auto sprite = additive(glow, 0.32, at, lavaGlowZ);
        m_world.addChild(tagLayer(sprite, "effects"));
        flicker(sprite, 0.22, 0.34, m_random.uniform(1.25, 2.25));
        nightLights().addLava(at);
    }
}

void LightingLayer::addMotes(const Light::Look& look, CameraNode& camera, Size view)
{
    if (look.motes <= 0)
        return;
    TexturePtr mote = texture(Lighting::glowTexture(2, colourOf(look.moteColour), 1, 2.2));
    auto somewhere = [this, view] {
        return Point { std::round(m_random.uniform(-view.width / 2, view.width / 2)), std::round(m_random.uniform(-view.height / 2, view.height / 2)) };
    };
    // One action steps every mote, rather than one on each: a mote's nested actions cost a frame
    // several times its fade and drift. It runs where the first mote's own would have, in the
    // scene's order of actions, so that the motes draw from the random source in the same turn.
    auto motes = std::make_shared<std::vector<Mote>>();
    auto drifting = std::make_shared<Node>();
    drifting->run(Action::everyFrame([motes, somewhere](Node& owner, double dt) {
        for (Mote& one : *motes) {
            // A mote taken away by anything else is left to it.
            if (one.node->parent() == owner.parent())
                one.step(dt, somewhere);
        }
    }));
    camera.addChild(drifting);
    for (int i = 0; i < look.motes; ++i) {
        auto sprite = additive(mote, 0, somewhere(), moteZ);
        double d = m_random.uniform(4, 8);
        double dx = m_random.uniform(-24, 24), dy = m_random.uniform(6, 26);
        double wait = m_random.uniform(0, 4);
        motes->push_back({ sprite, d, { dx, dy }, { 0, std::max(0.0, wait) } });
        camera.addChild(tagLayer(sprite, "effects"));
    }
}

void LightingLayer::addWaterSparkles(const Light::Look& look)
{
    // Sea and pond only: lava, ice and swamps do not sparkle.
    const Liquids::Kind liquid = m_judgement.liquid;
    if (m_spec.frozenSea || (liquid != Liquids::Kind::sea && liquid != Liquids::Kind::pond))
        return;
    auto spots = Lighting::openWaterSpots(m_map);
    if (spots.empty())
        return;
    Lighting::Colour colour = look.glow >= 1 ? colourOf(look.glowColour) : Lighting::Colour { 1.0f, 0.97f, 0.85f };
    TexturePtr sparkle = texture(Lighting::sparkleTexture(colour));
    const double height = worldHeight();
    std::size_t count = Lighting::sparkleCount(spots.size());
    for (std::size_t g = 0; g < count; ++g) {
        PropArt::Point spot = spots[(g * 7919) % spots.size()];
        auto sprite = additive(sparkle, 0, {}, sparkleZ);
        std::weak_ptr<SpriteNode> weak = sprite;
        Action relocate = Action::run([this, weak, spot, height] {
            if (auto node = weak.lock())
                node->setPosition({ std::round(spot.x + m_random.uniform(-24, 24)), height - std::round(spot.y + m_random.uniform(-24, 24)) });
        });
        sprite->run(Action::repeatForever(Action::sequence({ relocate, Action::wait(m_random.uniform(0.2, 3.5)),
            glint(0, 0.9, 0.25), glint(0.9, 0, 0.45) })));
        m_world.addChild(tagLayer(sprite, "effects"));
    }
}

}
