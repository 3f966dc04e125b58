#include "core/HalfWorld/Village/VillageScene.h"

#include "core/HalfWorld/Buildings/WaterWheel.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/LifeClock.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Village/VillageTiles.h"
#include "core/HalfWorld/Village/VillageProps.h"
#include "core/Primitives/RoundHalfAway.h"
#include "platform/stage/ActionState.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace dioravel::VillageScene {

namespace {

constexpr double waterfallZ = -9000;
constexpr double glintZ = -8000;
constexpr double shadowZ = -5000;
constexpr double butterflyZ = 14000;
constexpr double chimneyZ = 16000;
constexpr double dustZ = 27000;
constexpr double shaftZ = 28000;
constexpr double vignetteZ = 29000;

constexpr double dustRate = 9; // motes a second
constexpr double dustLifetime = 7, dustLifetimeRange = 3;
constexpr double dustSpeed = 9, dustSpeedRange = 6;
constexpr double dustAngle = 0.6, dustAngleRange = 1.2;
constexpr double dustPeak = 0.85;
constexpr double dustWarmUp = 6;

constexpr double shaftDrift = 30; // pixels
// A shaft is faint and soft: a step of one pixel changes it by about a level, so it steps three,
// which changes no pixel by more than a few levels.
constexpr double shaftStep = 3; // pixels
constexpr double shaftDim = 0.03, shaftBright = 0.09;

constexpr double waterfallFrameTime = 0.1;
constexpr double wheelFrameTime = 0.09;
constexpr int wheelRadius = 38;
constexpr double treeSway = 0.42;
constexpr int tallSprite = 151;

struct Butterfly {
    std::shared_ptr<SpriteNode> node;
    Point home; // world pixels
    double phase;
    std::array<TexturePtr, 2> frames; // open, closed
};

constexpr Point butterflyHomes[] = { { 896, 288 }, { 544, 896 }, { 1504, 1088 }, { 1120, 960 }, { 1888, 384 } };
constexpr std::pair<RGBA, RGBA> butterflyWings[] = {
    { { 244, 241, 226, 255 }, { 201, 194, 168, 255 } },
    { { 242, 198, 74, 255 }, { 200, 150, 42, 255 } },
    { { 240, 169, 201, 255 }, { 192, 102, 143, 255 } },
    { { 157, 200, 234, 255 }, { 94, 142, 190, 255 } },
};
constexpr RGBA butterflyBody { 58, 46, 38, 255 };

// A glint on the water brightens to glintPeak over glintRise seconds, then dims to nothing over
// glintFall and leaves, as a fade in, a fade out and a removal run in turn on it would: the time a
// fade leaves over in a frame goes on to the next.
constexpr double glintPeak = 0.9;
constexpr double glintRise = 0.5;
constexpr double glintFall = 0.8;

struct Glint {
    std::shared_ptr<Node> node;
    // Of the fade it is in.
    ActionClock clock { 0, glintRise };
    bool dimming = false;
    FirstStep first {};
    // Spawned by the scene's update, never by a block: its first step comes in the same frame.
    bool bornThisFrame = false;

    // Whether the glint is over after dt more seconds.
    bool step(double dt)
    {
        first.take(dt);
        if (!dimming) {
            if (!clock.advance(dt)) {
                node->alpha = glintPeak * (clock.elapsed / glintRise);
                return false;
            }
            dimming = true;
            clock = { 0, glintFall };
        }
        if (clock.advance(dt)) {
            node->alpha = 0;
            return true;
        }
        node->alpha = glintPeak - glintPeak * (clock.elapsed / glintFall);
        return false;
    }
};

// What the village adds to one scene and steps every frame; it lives as long as the scene's tree.
class VillageLife final : public Node {
public:
    static constexpr std::string_view nodeName = "village-life";

    std::vector<Butterfly> butterflies;
    std::vector<Point> waterSpots; // world pixels
    // The glints shown now, shared with the one action on the scene that fades them all.
    std::shared_ptr<std::vector<Glint>> glints = std::make_shared<std::vector<Glint>>();
    double glintTimer = 0;
    double clock = 0;
};

// Held on the camera, whose children are few: looked for every frame among the scene's
// hundreds, it cost a cold read of each one's name.
std::shared_ptr<VillageLife> life(HalfWorldScene& scene)
{
    Node& holder = *scene.sceneCamera().node;
    for (const auto& child : holder.children()) {
        if (child->name == VillageLife::nodeName)
            return std::static_pointer_cast<VillageLife>(child);
    }
    auto made = std::make_shared<VillageLife>();
    made->name = std::string(VillageLife::nodeName);
    holder.addChild(made);
    return made;
}

template<typename N>
std::shared_ptr<N> tagged(std::shared_ptr<N> node, std::string_view layer)
{
    return SceneNodes::tagLayer(std::move(node), layer);
}

// The texture of a sprite's canvas, made once per canvas; every canvas that reaches here is held by
// the item list's sprite cache, so an identity never returns for another canvas.
TexturePtr spriteTexture(const PropArt& art)
{
    static std::mutex lock;
    static std::map<const Canvas*, TexturePtr> cache;
    std::lock_guard guard(lock);
    auto [entry, added] = cache.try_emplace(art.canvas.get());
    if (added)
        entry->second = SceneNodes::texture(*art.canvas);
    return entry->second;
}

const std::vector<TexturePtr>& wheelTextures()
{
    static const std::vector<TexturePtr> textures = [] {
        std::vector<TexturePtr> made;
        for (const Canvas& frame : Buildings::wheelFrames(wheelRadius))
            made.push_back(SceneNodes::texture(frame));
        return made;
    }();
    return textures;
}

constexpr int puffSide = 14;

// A chimney puff's rise: up and aside, slowing to a stop (1 - (1 - f)^2), growing from 0.6 to
// 2.4 times its size and fading from 0.75 to nothing, linearly, over 3.4 s.
struct PuffRise {
    static constexpr double seconds = 3.4;
    static constexpr double firstScale = 0.6, lastScale = 2.4;
    static constexpr double firstAlpha = 0.75;

    Point start;
    double dx = 0;
    double dy = 0;

    Point positionAt(double elapsed) const
    {
        double f = std::clamp(elapsed / seconds, 0.0, 1.0);
        double eased = 1 - (1 - f) * (1 - f);
        return { start.x + dx * eased, start.y + dy * eased };
    }
    double scaleAt(double elapsed) const
    {
        return firstScale + (lastScale - firstScale) * std::clamp(elapsed / seconds, 0.0, 1.0);
    }
    void place(Node& node, double elapsed) const
    {
        node.position = positionAt(elapsed);
        node.setScale(scaleAt(elapsed));
        node.alpha = firstAlpha * (1 - std::clamp(elapsed / seconds, 0.0, 1.0));
    }
    // The puff changes when it reaches another whole pixel or grows by one, taking its fade
    // along then: in between it would only fade by a level or two.
    void step(Node& node, double elapsed) const
    {
        Point was = node.position;
        Point now = positionAt(elapsed);
        bool moved = roundHalfAway(was.x) != roundHalfAway(now.x) || roundHalfAway(was.y) != roundHalfAway(now.y);
        bool grew = roundHalfAway(puffSide * node.xScale) != roundHalfAway(puffSide * scaleAt(elapsed));
        if (moved || grew)
            place(node, elapsed);
    }
};

const TexturePtr& puffTexture()
{
    static const TexturePtr texture = [] {
        Canvas puff(puffSide, puffSide);
        for (int y = 0; y < puffSide; ++y) {
            for (int x = 0; x < puffSide; ++x) {
                double dx = x - 6.5;
                double dy = y - 6.5;
                double ratio = std::sqrt(dx * dx + dy * dy) / 6.5;
                if (!(ratio < 1))
                    continue;
                std::uint8_t alpha = ratio < 0.7 ? 230 : (x + y) % 2 == 0 ? 160 : 0;
                RGBA colour = dx + dy < -2 ? RGBA { 246, 244, 238, alpha } : RGBA { 216, 214, 208, alpha };
                puff.set(x, y, colour);
            }
        }
        return SceneNodes::texture(puff);
    }();
    return texture;
}

double mapHeight(const HalfWorldScene& scene)
{
    return double(scene.map->tile) * scene.map->rows;
}

// A lamp's glow flickers: it takes a brightness drawn at random and holds it for a time drawn at
// random, over and over, as such a sequence run forever on it would.
struct Lamp {
    static constexpr double dimmest = 0.55, brightest = 0.85;
    static constexpr double shortest = 0.04, longest = 0.20;

    std::shared_ptr<Node> node;
    ActionClock held {};
    FirstStep first {};

    void flicker(RandomSource& random)
    {
        node->alpha = random.uniform(dimmest, brightest);
        held = { 0, std::max(0.0, random.uniform(shortest, longest)) };
    }
    void step(RandomSource& random, double dt)
    {
        if (first.take(dt))
            flicker(random);
        while (held.advance(dt))
            flicker(random);
    }
};

// One action flickers every lamp of the scene, rather than one on each; it runs where the first
// lamp's own would have, in the scene's order of actions, so that the lamps draw from the random
// source in the same turn as before.
void addGlow(HalfWorldScene& scene, std::shared_ptr<std::vector<Lamp>>& lamps, Point at, double z)
{
    static const TexturePtr glow = [] {
        Canvas canvas(52, 52);
        for (int y = 0; y < 52; ++y) {
            for (int x = 0; x < 52; ++x) {
                double d = std::hypot(x + 0.5 - 26, y + 0.5 - 26) / 26;
                std::uint8_t alpha = d < 0.3 ? 110 : d < 0.6 ? 60 : (d < 1 && (x + y) % 2 == 0) ? 34 : 0;
                canvas.set(x, y, { 255, 200, 106, alpha });
            }
        }
        return SceneNodes::texture(canvas);
    }();
    auto sprite = std::make_shared<SpriteNode>(glow);
    sprite->blendMode = BlendMode::add;
    sprite->position = { at.x, mapHeight(scene) - at.y };
    sprite->zPosition = z;
    sprite->alpha = 0.7;
    if (!lamps) {
        lamps = std::make_shared<std::vector<Lamp>>();
        RandomSource& random = RandomSource::shared();
        auto flickering = std::make_shared<Node>();
        flickering->run(Action::everyFrame([lamps = lamps, &random](Node&, double dt) {
            for (Lamp& lamp : *lamps)
                lamp.step(random, dt);
        }));
        scene.addChild(tagged(flickering, "effects"));
    }
    lamps->push_back({ sprite });
    scene.addChild(tagged(sprite, "effects"));
}

void addSmoke(HalfWorldScene& scene, Point at)
{
    RandomSource& random = RandomSource::shared();
    double height = mapHeight(scene);
    struct Puff {
        std::shared_ptr<Node> node;
        PuffRise rise;
        LifeClock clock { PuffRise::seconds };
        bool bornThisFrame = true;

        bool step(double dt)
        {
            bool done = clock.advance(dt);
            rise.step(*node, clock.elapsed());
            return done;
        }
    };
    // The chimney's puffs, each a child of the scene, risen on by one action.
    auto puffs = std::make_shared<std::vector<Puff>>();
    std::weak_ptr<Node> weakScene = scene.shared_from_this();
    auto spawn = [weakScene, puffs, at, height, &random] {
        auto owner = weakScene.lock();
        if (!owner)
            return;
        auto puff = std::make_shared<SpriteNode>(puffTexture());
        puff->zPosition = chimneyZ;
        double dx = random.uniform(14, 26);
        double dy = random.uniform(46, 64);
        PuffRise rise { { at.x, height - at.y }, dx, dy };
        rise.place(*puff, 0);
        puffs->push_back({ puff, rise });
        owner->addChild(tagged(puff, "effects"));
    };
    scene.run(Action::repeatForever(Action::sequence({ Action::run(spawn), Action::wait(0.4, 0.7, random) })));
    scene.run(Action::everyFrame([puffs](Node& owner, double dt) { stepParticles(*puffs, owner, dt); }));
}

// A puff of spray from the mill wheel, over and over: after its delay it fades in to sprayPeak
// over sprayRise seconds while it grows to sprayLargest times its size over sprayGrow, fades out
// over sprayFall and shrinks back to spraySmallest at once, as that sequence of timed actions run
// forever on it would: each change goes from what the node shows when it begins, and the time a
// change leaves over in a frame goes on to the next.
struct SprayPuff {
    static constexpr double sprayPeak = 0.8, sprayRise = 0.15;
    static constexpr double sprayLargest = 1.4, sprayGrow = 0.5;
    static constexpr double sprayFall = 0.35;
    static constexpr double spraySmallest = 0.6;
    enum class Phase { waiting, rising, fading };

    std::shared_ptr<Node> node;
    double delay = 0;
    Phase phase = Phase::waiting;
    ActionClock clock {};
    ActionClock growth {};
    bool fadingIn = false;
    bool growing = false;
    double alphaFrom = 0;
    Point scaleFrom {};
    FirstStep first {};

    // A linear change's progress on its clock.
    static double progress(bool done, const ActionClock& clock) { return done ? 1 : clock.elapsed / clock.duration; }

    void step(double dt)
    {
        if (first.take(dt))
            clock = { 0, delay };
        for (;;) {
            switch (phase) {
            case Phase::waiting:
                if (!clock.advance(dt))
                    return;
                phase = Phase::rising;
                clock = { 0, sprayRise };
                growth = { 0, sprayGrow };
                fadingIn = growing = true;
                alphaFrom = node->alpha;
                scaleFrom = { node->xScale, node->yScale };
                break;
            case Phase::rising: {
                // Both changes take the frame's whole time; the rise ends with the later, with
                // the less time left over.
                double left = dt;
                if (fadingIn) {
                    double time = dt;
                    bool done = clock.advance(time);
                    node->alpha = timedValue(alphaFrom, sprayPeak, progress(done, clock));
                    fadingIn = !done;
                    if (done)
                        left = std::min(left, time);
                }
                if (growing) {
                    double time = dt;
                    bool done = growth.advance(time);
                    double grown = progress(done, growth);
                    node->xScale = timedValue(scaleFrom.x, sprayLargest, grown);
                    node->yScale = timedValue(scaleFrom.y, sprayLargest, grown);
                    growing = !done;
                    if (done)
                        left = std::min(left, time);
                }
                if (fadingIn || growing)
                    return;
                dt = left;
                phase = Phase::fading;
                clock = { 0, sprayFall };
                alphaFrom = node->alpha;
                break;
            }
            case Phase::fading: {
                bool done = clock.advance(dt);
                node->alpha = timedValue(alphaFrom, 0, progress(done, clock));
                if (!done)
                    return;
                node->setScale(spraySmallest);
                phase = Phase::waiting;
                clock = { 0, delay };
                break;
            }
            }
        }
    }
};

void addMillWheel(HalfWorldScene& scene, Point at)
{
    double height = mapHeight(scene);
    const std::vector<TexturePtr>& frames = wheelTextures();
    auto wheel = std::make_shared<SpriteNode>(frames.front());
    wheel->position = { std::round(at.x), height - std::round(at.y) };
    wheel->zPosition = at.y + 30;
    wheel->run(Action::repeatForever(Action::animate(frames, wheelFrameTime)));
    scene.addChild(tagged(wheel, "props"));
    // One action puffs the three, rather than one on each.
    auto spray = std::make_shared<std::vector<SprayPuff>>();
    auto spraying = std::make_shared<Node>();
    spraying->run(Action::everyFrame([spray](Node&, double dt) {
        for (SprayPuff& puff : *spray)
            puff.step(dt);
    }));
    scene.addChild(tagged(spraying, "effects"));
    for (int k = 0; k < 3; ++k) {
        auto puff = std::make_shared<SpriteNode>(puffTexture());
        puff->position = { at.x - 22 + 18 * k, height - at.y - 34 };
        puff->zPosition = at.y + 31;
        puff->alpha = 0;
        spray->push_back({ puff, 0.2 * k });
        scene.addChild(tagged(puff, "effects"));
    }
}

void addWaterfall(HalfWorldScene& scene, VillageLife& village)
{
    const WorldMap& map = *scene.map;
    if (std::optional<TileBounds> box = TileBounds::of(map, Tile::waterfall)) {
        auto [minC, maxC, minR, maxR] = *box;
        std::vector<TexturePtr> frames;
        for (const Canvas& frame : VillageProps::waterfallFrames((maxC - minC + 1) * map.tile, (maxR - minR + 1) * map.tile))
            frames.push_back(SceneNodes::texture(frame));
        auto fall = std::make_shared<SpriteNode>(frames.front());
        fall->anchorPoint = { 0, 1 };
        fall->position = { double(minC * map.tile), double(map.rows * map.tile - minR * map.tile) };
        fall->zPosition = waterfallZ;
        fall->run(Action::repeatForever(Action::animate(std::move(frames), waterfallFrameTime)));
        scene.addChild(tagged(fall, "ground"));
    }

    // Glints only on open water: every neighbour inside the map is water, waterfall or bridge.
    auto wetOrOff = [&](int c, int r) {
        std::optional<Tile> kind = map.tileAt(c, r);
        return !kind || isWet(*kind);
    };
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (map.tiles[std::size_t(r)][std::size_t(c)] != Tile::water)
                continue;
            if (wetOrOff(c + 1, r) && wetOrOff(c - 1, r) && wetOrOff(c, r + 1) && wetOrOff(c, r - 1))
                village.waterSpots.push_back({ double(c * map.tile + map.tile / 2), double(r * map.tile + map.tile / 2) });
        }
    }
}

}

namespace {

// Floating dust: 9 motes a second, each living about 7 s, drifting slowly up and to the right and
// glowing in and out; started as if it had run for 6 s already.
void addDust(HalfWorldScene& scene, int w, int h)
{
    static const TexturePtr mote = [] {
        Canvas canvas(2, 2, { 255, 244, 200, 255 });
        return SceneNodes::texture(canvas);
    }();
    auto dust = std::make_shared<Node>();
    dust->zPosition = dustZ;
    RandomSource& random = RandomSource::shared();
    // One action moves every mote on, rather than one on each: a frame steps a single node for
    // the dust's sixty-odd motes.
    struct Mote {
        std::shared_ptr<Node> node;
        Point start;
        Point velocity;
        double lifetime = 0;
        double age = 0;
        // What is left of its life.
        LifeClock clock;
        // One born on a frame takes its first step on the next.
        bool bornThisFrame = false;

        // On whole pixels (rounded half away from zero); a mote changes only when it steps
        // into another one, taking its glow along then: in between it would change by a level or
        // two.
        Point at(double t) const { return { roundHalfAway(start.x + velocity.x * t), roundHalfAway(start.y + velocity.y * t) }; }
        void place(double t) const
        {
            node->position = at(t);
            double f = t / lifetime;
            node->alpha = dustPeak * (f < 0.5 ? f / 0.5 : (1 - f) / 0.5);
        }
        // Whether the mote's life is over after dt more seconds of it.
        bool step(double dt)
        {
            bool done = clock.advance(dt);
            if (node->position != at(age + clock.elapsed()))
                place(age + clock.elapsed());
            return done;
        }
    };
    auto motes = std::make_shared<std::vector<Mote>>();
    std::weak_ptr<Node> weakDust = dust;
    auto spawn = [weakDust, motes, w, h, &random](double age, bool onFrame) {
        auto emitter = weakDust.lock();
        if (!emitter)
            return;
        double lifetime = random.uniform(dustLifetime - dustLifetimeRange / 2, dustLifetime + dustLifetimeRange / 2);
        if (age >= lifetime)
            return;
        Point start { random.uniform(-w / 2.0, w / 2.0), random.uniform(-h / 2.0, h / 2.0) };
        double speed = random.uniform(dustSpeed - dustSpeedRange / 2, dustSpeed + dustSpeedRange / 2);
        double angle = random.uniform(dustAngle - dustAngleRange / 2, dustAngle + dustAngleRange / 2);
        auto particle = std::make_shared<SpriteNode>(mote);
        particle->blendMode = BlendMode::add;
        Mote made { particle, start, { speed * std::cos(angle), speed * std::sin(angle) }, lifetime, age,
            LifeClock { std::max(0.0, lifetime - age) }, onFrame };
        made.place(age);
        motes->push_back(made);
        emitter->addChild(particle);
    };
    for (double born = -dustWarmUp; born < 0; born += 1 / dustRate)
        spawn(-born, false);
    dust->run(Action::repeatForever(Action::sequence({ Action::run([spawn] { spawn(0, true); }), Action::wait(1 / dustRate) })));
    // After the spawning, as the motes' own actions would come after their emitter's.
    dust->run(Action::everyFrame([motes](Node& emitter, double dt) { stepParticles(*motes, emitter, dt); }));
    scene.sceneCamera().node->addChild(tagged(dust, "effects"));
}

// A light shaft's drift: across shaftDrift pixels and back, linearly, over two fade cycles; its
// alpha rises from shaftDim to shaftBright and falls back within each.
struct ShaftDrift {
    Point start;
    double rise = 0;
    double fall = 0;

    double fadeCycle() const { return rise + fall; }
    // Where the shaft stands at a time into its drift, on whole steps (rounded half away from
    // zero).
    double xAt(double elapsed) const
    {
        double cycle = fadeCycle();
        double way = elapsed < cycle ? elapsed / cycle : 2 - elapsed / cycle;
        return start.x + shaftStep * roundHalfAway(shaftDrift * way / shaftStep);
    }
    void place(Node& node, double elapsed) const
    {
        double into = std::fmod(elapsed, fadeCycle());
        node.position = { xAt(elapsed), start.y };
        node.alpha = into < rise ? shaftDim + (shaftBright - shaftDim) * into / rise
                                 : shaftBright - (shaftBright - shaftDim) * (into - rise) / fall;
    }
    // The shaft changes only when it steps, taking its fade along then.
    void step(Node& node, double elapsed) const
    {
        if (node.position.x != xAt(elapsed))
            place(node, elapsed);
    }
};

// A shaft on its drift out and back, over and over, as a timed action of the drift's length run
// forever on it would: the time a drift leaves over in a frame goes on to the next.
struct Shaft {
    std::shared_ptr<Node> node;
    ShaftDrift drift;
    ActionClock clock {};
    FirstStep first {};

    void step(double dt)
    {
        first.take(dt);
        for (;;) {
            bool done = clock.advance(dt);
            drift.step(*node, clock.elapsed);
            if (!done)
                return;
            clock = { 0, clock.duration };
        }
    }
};

void addAtmosphere(HalfWorldScene& scene)
{
    int w = int(scene.size.width);
    int h = int(scene.size.height);

    // A dark vignette at a quarter of the view's size, stretched smooth.
    int cw = w < 8 ? 2 : w / 4;
    int ch = h < 8 ? 2 : h / 4;
    Canvas vignette(cw, ch);
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            double dx = double(x) / cw - 0.5;
            double dy = double(y) / ch - 0.5;
            double d = (std::sqrt(0.8 * (2 * dx) * (2 * dx) + (2 * dy) * (2 * dy)) - 0.62) / 0.6;
            if (!(d > 0))
                continue;
            d = std::min(d, 1.0);
            vignette.set(x, y, { 20, 15, 6, std::uint8_t(int(d * d * 120)) }); // truncated
        }
    }
    auto shade = std::make_shared<SpriteNode>(Texture::make(vignette.image(), Filtering::linear), Size { double(w), double(h) });
    shade->zPosition = vignetteZ;
    scene.sceneCamera().node->addChild(tagged(shade, "effects"));

    // Four drifting light shafts, each stepping three pixels at a time across and back while it
    // fades in and out; between steps it stays as it is, so the frames between redraw none of it.
    Canvas strip(64, 4);
    for (int x = 0; x < 64; ++x) {
        auto alpha = std::uint8_t(int(std::sin(x / 63.0 * std::numbers::pi) * 255)); // truncated
        for (int y = 0; y < 4; ++y)
            strip.set(x, y, { 255, 230, 176, alpha });
    }
    TexturePtr shaftTexture = Texture::make(strip.image(), Filtering::linear);
    // One action drifts the four, on the node that holds them, rather than one on each.
    auto shafts = std::make_shared<std::vector<Shaft>>();
    auto drifting = std::make_shared<Node>();
    drifting->run(Action::everyFrame([shafts](Node&, double dt) {
        for (Shaft& shaft : *shafts)
            shaft.step(dt);
    }));
    scene.sceneCamera().node->addChild(tagged(drifting, "effects"));
    for (int i = 0; i < 4; ++i) {
        auto shaft = std::make_shared<SpriteNode>(shaftTexture, Size { 60.0 + 30 * i, 2.2 * h });
        shaft->blendMode = BlendMode::add;
        shaft->zRotation = -0.55;
        shaft->zPosition = shaftZ;
        ShaftDrift drift { { -0.45 * w + 0.28 * w * i, 0.1 * h }, i + 4.0, i + 5.0 };
        drift.place(*shaft, 0);
        // The drift out and back takes two fades.
        shafts->push_back({ shaft, drift, { 0, 2 * drift.fadeCycle() } });
        drifting->addChild(tagged(shaft, "effects"));
    }

    addDust(scene, w, h);
}

std::array<TexturePtr, 2> butterflyFrames(RGBA upper, RGBA lower)
{
    Canvas open(9, 6);
    Canvas closed(9, 6);
    for (Canvas* frame : { &open, &closed })
        frame->rect(4, 1, 1, 4, butterflyBody);
    open.rect(0, 0, 4, 3, upper);
    open.rect(5, 0, 4, 3, upper);
    open.rect(1, 3, 3, 2, lower);
    open.rect(5, 3, 3, 2, lower);
    closed.rect(2, 0, 2, 4, upper);
    closed.rect(5, 0, 2, 4, upper);
    return { SceneNodes::texture(open), SceneNodes::texture(closed) };
}

void addButterflies(HalfWorldScene& scene, VillageLife& village)
{
    for (std::size_t i = 0; i < std::size(butterflyHomes); ++i) {
        auto [upper, lower] = butterflyWings[i % std::size(butterflyWings)];
        std::array<TexturePtr, 2> frames = butterflyFrames(upper, lower);
        auto sprite = std::make_shared<SpriteNode>(frames[0]);
        sprite->zPosition = butterflyZ;
        scene.addChild(tagged(sprite, "creature"));
        village.butterflies.push_back({ sprite, butterflyHomes[i], 1.7 * double(i), frames });
    }
}

void spawnGlint(HalfWorldScene& scene, VillageLife& village)
{
    if (village.waterSpots.empty())
        return;
    RandomSource& random = RandomSource::shared();
    Point spot = village.waterSpots[random.index(village.waterSpots.size())];
    auto width = double(random.uniformInt(2, 4));
    double ox = random.uniform(-14, 14);
    double oy = random.uniform(-14, 14);
    auto glint = std::make_shared<SpriteNode>(Color { 0.85, 0.95, 1.0, 1 }, Size { width, 1 });
    glint->anchorPoint = { 0, 0 };
    glint->position = { std::round(spot.x + ox), mapHeight(scene) - std::round(spot.y + oy) };
    glint->zPosition = glintZ;
    glint->alpha = 0;
    village.glints->push_back({ glint });
    scene.addChild(tagged(glint, "effects"));
}

}

Point butterflyPosition(Point home, double t)
{
    return { roundHalfAway(home.x + 70 * std::sin(0.43 * t) + 14 * std::sin(1.3 * t)),
        roundHalfAway(home.y + 40 * std::cos(0.31 * t) + 3 * std::sin(7 * t)) };
}

void addDecorations(HalfWorldScene& scene)
{
    auto village = life(scene);
    addWaterfall(scene, *village);
    scene.run(Action::everyFrame([glints = village->glints](Node& owner, double dt) { stepParticles(*glints, owner, dt); }));
    addAtmosphere(scene);
    addButterflies(scene, *village);
}

void update(HalfWorldScene& scene, double dt)
{
    auto village = life(scene);
    village->glintTimer -= dt;
    if (village->glintTimer <= 0) {
        spawnGlint(scene, *village);
        village->glintTimer = RandomSource::shared().uniform(0.04, 0.14);
    }
    village->clock += dt;
    double height = mapHeight(scene);
    for (Butterfly& butterfly : village->butterflies) {
        double t = butterfly.phase + village->clock;
        Point at = butterflyPosition(butterfly.home, t);
        butterfly.node->position = { at.x, height - at.y };
        butterfly.node->texture = butterfly.frames[std::size_t(int(9 * t) % 2)];
    }
}

void placeProps(HalfWorldScene& scene)
{
    const WorldMap& map = *scene.map;
    double height = mapHeight(scene);
    scene.props().ambienceItems = VillageItems::items(map);
    std::shared_ptr<std::vector<Lamp>> lamps;
    for (const VillageItems::Item& item : scene.props().ambienceItems) {
        const PropArt& art = item.art;
        const Canvas& canvas = *art.canvas;
        double x = std::round(item.x);
        double y = std::round(item.y);
        auto sprite = std::make_shared<SpriteNode>(spriteTexture(art));
        sprite->anchorPoint = { double(art.footX) / canvas.width(), 1 - double(art.footY) / canvas.height() };
        sprite->position = { x, height - y };
        sprite->zPosition = item.y;
        scene.grid().addOccluder(art, x, y);
        scene.props().sway(*sprite, art, canvas.height() >= tallSprite);
        scene.addChild(tagged(sprite, "props"));

        auto shadow = std::make_shared<SpriteNode>(SceneNodes::texture(Props::shadow(art.shadow.rx, art.shadow.ry)));
        shadow->position = { std::round(item.x + art.shadow.dx), height - std::round(item.y + art.shadow.dy) };
        shadow->zPosition = shadowZ;
        scene.addChild(tagged(shadow, "props"));

        if (art.blocker.w > 0)
            scene.grid().blockers.push_back({ item.x - art.blocker.w / 2, item.y - art.blocker.h + 2, art.blocker.w, art.blocker.h });
        for (PropArt::Point glow : art.glow)
            addGlow(scene, lamps, { item.x - art.footX + glow.x, item.y - art.footY + glow.y }, item.y + 1);
        scene.lighting().nightLights().addProp(art, item.x, item.y, height, false);
        for (PropArt::Point smoke : art.smoke)
            addSmoke(scene, { item.x - art.footX + smoke.x, item.y - art.footY + smoke.y });
        if (art.sway == treeSway) {
            bool light = canvas.get(canvas.width() / 2, canvas.height() / 4).r > 192;
            scene.props().treeCrowns.push_back({ { item.x, item.y - 0.62 * canvas.height() }, light });
        }
    }
    addMillWheel(scene, { 58.4 * map.tile - 80, 28.6 * map.tile - 46 });
}

}
