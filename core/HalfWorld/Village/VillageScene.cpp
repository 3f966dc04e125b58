#include "core/HalfWorld/Village/VillageScene.h"

#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/LifeClock.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Village/VillageAtmosphere.h"
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Village/VillageLamps.h"
#include "core/HalfWorld/Village/VillageMillWheel.h"
#include "core/HalfWorld/Village/VillageProps.h"
#include "core/HalfWorld/Village/VillageSceneNodes.h"
#include "core/HalfWorld/Village/VillageSmoke.h"
#include "core/HalfWorld/Village/VillageTiles.h"
#include "core/Primitives/RoundHalfAway.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/ActionState.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace dioravel::VillageScene {

namespace {

constexpr double waterfallZ = -9000;
constexpr double glintZ = -8000;
constexpr double shadowZ = -5000;
constexpr double butterflyZ = 14000;

constexpr double waterfallFrameTime = 0.1;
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
    // Its brightest, under the sunlight it was born in.
    double peak = glintPeak;
    // Of the fade it is in.
    ActionClock clock { 0, glintRise };
    bool dimming = false;
    FirstStep first {};
    // Spawned by the scene's update, never by a block: its first step comes in the same frame.
    bool bornThisFrame = false;

    // Whether the glint is over after dt more seconds. One beyond `near` shows nothing: its
    // fade goes on without it.
    bool step(double dt, const Rect& near)
    {
        first.take(dt);
        const Point at = node->position();
        const bool shown = at.x >= near.minX() && at.x <= near.maxX() && at.y >= near.minY() && at.y <= near.maxY();
        if (!dimming) {
            if (!clock.advance(dt)) {
                if (shown)
                    node->setAlpha(peak * (clock.elapsed / glintRise));
                return false;
            }
            dimming = true;
            clock = { 0, glintFall };
        }
        const bool over = clock.advance(dt);
        if (shown)
            node->setAlpha(over ? 0 : peak - peak * (clock.elapsed / glintFall));
        return over;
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
    // The drifting light shafts, shown as strong as the sunlight.
    std::shared_ptr<Node> lightShafts;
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

void addWaterfall(HalfWorldScene& scene, VillageLife& village)
{
    const WorldMap& map = *scene.map;
    if (std::optional<TileBounds> box = TileBounds::of(map, Tile::waterfall)) {
        auto [minC, maxC, minR, maxR] = *box;
        std::vector<TexturePtr> frames;
        for (const Canvas& frame : VillageProps::waterfallFrames((maxC - minC + 1) * map.tile, (maxR - minR + 1) * map.tile))
            frames.push_back(SceneNodes::texture(frame));
        auto fall = std::make_shared<SpriteNode>(frames.front());
        fall->setAnchorPoint({ 0, 1 });
        fall->setPosition({ double(minC * map.tile), double(map.rows * map.tile - minR * map.tile) });
        fall->setZPosition(waterfallZ);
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
        sprite->setZPosition(butterflyZ);
        scene.addChild(tagged(sprite, "creature"));
        village.butterflies.push_back({ sprite, butterflyHomes[i], 1.7 * double(i), frames });
    }
}

void spawnGlint(HalfWorldScene& scene, VillageLife& village, double sunlight)
{
    if (village.waterSpots.empty() || sunlight <= 0)
        return;
    RandomSource& random = scene.random();
    Point spot = village.waterSpots[random.index(village.waterSpots.size())];
    auto width = double(random.uniformInt(2, 4));
    double ox = random.uniform(-14, 14);
    double oy = random.uniform(-14, 14);
    auto glint = std::make_shared<SpriteNode>(Color { 0.85, 0.95, 1.0, 1 }, Size { width, 1 });
    glint->setAnchorPoint({ 0, 0 });
    glint->setPosition({ std::round(spot.x + ox), mapHeight(scene) - std::round(spot.y + oy) });
    glint->setZPosition(glintZ);
    glint->setAlpha(0);
    village.glints->push_back({ glint, glintPeak * sunlight });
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
    scene.run(Action::everyFrame([glints = village->glints, watch = EmitterWatch {}](Node& owner, double dt) mutable {
        stepParticles(*glints, watch, owner, dt, static_cast<const HalfWorldScene&>(owner).nearView());
    }));
    village->lightShafts = addAtmosphere(scene);
    addButterflies(scene, *village);
}

void update(HalfWorldScene& scene, double dt)
{
    auto village = life(scene);
    // The shafts' light changes in steps of 1/32, so that a slow sunset redraws them only now and then.
    const double sunlight = std::round(scene.sunlight() * 32) / 32;
    if (village->lightShafts) {
        village->lightShafts->setAlpha(sunlight);
        village->lightShafts->setHidden(sunlight <= 0);
    }
    village->glintTimer -= dt;
    if (village->glintTimer <= 0) {
        spawnGlint(scene, *village, sunlight);
        village->glintTimer = scene.random().uniform(0.04, 0.14);
    }
    village->clock += dt;
    double height = mapHeight(scene);
    for (Butterfly& butterfly : village->butterflies) {
        double t = butterfly.phase + village->clock;
        Point at = butterflyPosition(butterfly.home, t);
        butterfly.node->setPosition({ at.x, height - at.y });
        butterfly.node->setTexture(butterfly.frames[std::size_t(int(9 * t) % 2)]);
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
        sprite->setAnchorPoint({ double(art.footX) / canvas.width(), 1 - double(art.footY) / canvas.height() });
        sprite->setPosition({ x, height - y });
        sprite->setZPosition(item.y);
        scene.grid().addOccluder(art, x, y);
        scene.props().sway(*sprite, art, canvas.height() >= tallSprite);
        scene.addChild(tagged(sprite, "props"));

        auto shadow = std::make_shared<SpriteNode>(SceneNodes::texture(Props::shadow(art.shadow.rx, art.shadow.ry, scene.paint())));
        shadow->setPosition({ std::round(item.x + art.shadow.dx), height - std::round(item.y + art.shadow.dy) });
        shadow->setZPosition(shadowZ);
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
