#include "core/HalfWorld/Village/VillageScene.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Village/VillageSmoke.h"
#include "platform/stage/Action.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"
#include "tests/support/HandedRandom.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <typeinfo>

namespace dioravel {
namespace {

constexpr double mapHeight = 42 * 32;

std::shared_ptr<HalfWorldScene> villageScene(std::shared_ptr<const WorldMap> map = nullptr, RandomSource* random = nullptr)
{
    Theme village = Theme::village();
    if (!map)
        map = std::make_shared<WorldMap>(village);
    HalfWorldSettings settings;
    settings.random = random;
    return std::make_shared<HalfWorldScene>(Size { 640, 400 }, village, std::move(map), std::move(settings));
}

// The sprites among the nodes at this depth.
std::vector<std::shared_ptr<SpriteNode>> spritesAt(const Node& parent, double z)
{
    std::vector<std::shared_ptr<SpriteNode>> found;
    for (const auto& child : parent.children()) {
        if (child->zPosition() == z) {
            if (auto sprite = std::dynamic_pointer_cast<SpriteNode>(child))
                found.push_back(sprite);
        }
    }
    return found;
}

TEST(VillageScene, ButterfliesFlyAroundTheirHomes)
{
    EXPECT_EQ(VillageScene::butterflyPosition({ 896, 288 }, 0), (Point { 896, 328 }));

    auto scene = villageScene();
    VillageScene::addDecorations(*scene);
    VillageScene::update(*scene, 0);
    auto butterflies = spritesAt(*scene, 14000);
    ASSERT_EQ(butterflies.size(), 5u);
    EXPECT_EQ(butterflies[0]->position(), (Point { 896, mapHeight - 328 })) << "phase 0 at clock 0";
    EXPECT_EQ(butterflies[0]->contentLayer(), "creature");
    Point second = VillageScene::butterflyPosition({ 544, 896 }, 1.7);
    EXPECT_EQ(butterflies[1]->position(), (Point { second.x, mapHeight - second.y }));
    auto open = butterflies[0]->texture();
    VillageScene::update(*scene, 1.0 / 9 + 0.001);
    EXPECT_NE(butterflies[0]->texture(), open) << "the wings close a ninth of a second later";
}

TEST(VillageScene, WaterfallAndCameraOverlays)
{
    auto scene = villageScene();
    VillageScene::addDecorations(*scene);
    auto falls = spritesAt(*scene, -9000);
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_EQ(falls[0]->anchorPoint(), (Point { 0, 1 }));
    EXPECT_EQ(falls[0]->position(), (Point { 8 * 32, mapHeight - 31 * 32 })) << "the village's waterfall is tiles (8-9, 31-32)";
    EXPECT_EQ(falls[0]->size(), (Size { 64, 74 }));
    EXPECT_EQ(falls[0]->contentLayer(), "ground");

    EXPECT_EQ(spritesAt(*scene->sceneCamera().node, 29000).size(), 1u) << "the vignette";
    // The shafts drift under one node on the camera, which moves them all.
    const auto& overlays = scene->sceneCamera().node->children();
    auto drifting = std::ranges::find_if(overlays, [](const auto& node) { return !spritesAt(*node, 28000).empty(); });
    ASSERT_NE(drifting, overlays.end());
    std::shared_ptr<Node> holder = *drifting;
    auto shafts = spritesAt(*holder, 28000);
    ASSERT_EQ(shafts.size(), 4u);
    EXPECT_EQ(shafts[3]->size(), (Size { 150, 2.2 * 400 }));
    EXPECT_EQ(shafts[0]->blendMode(), BlendMode::add);
    // Across its drift of 30 pixels and back, a shaft steps three pixels at a time.
    auto stage = std::make_shared<Scene>(Size { 640, 400 });
    holder->removeFromParent();
    stage->addChild(holder);
    const double start = shafts[1]->position().x;
    double farthest = 0;
    for (int frame = 0; frame <= 30 * 26; ++frame) {
        stage->step(frame / 30.0);
        double moved = shafts[1]->position().x - start;
        ASSERT_EQ(std::fmod(moved, 3), 0) << "frame " << frame;
        farthest = std::max(farthest, moved);
    }
    EXPECT_EQ(farthest, 30);
    auto dust = std::ranges::find_if(scene->sceneCamera().node->children(), [](const auto& node) { return node->zPosition() == 27000; });
    ASSERT_NE(dust, scene->sceneCamera().node->children().end());
    EXPECT_GT((*dust)->children().size(), 30u) << "the dust starts as if it had run for 6 s";
    // A mote stands on whole pixels and changes its glow only as it steps into another one.
    auto motes = std::make_shared<Scene>(Size { 640, 400 });
    std::shared_ptr<Node> emitter = *dust;
    emitter->removeFromParent();
    motes->addChild(emitter);
    std::map<const Node*, std::pair<Point, double>> last;
    int steps = 0;
    for (int frame = 0; frame < 90; ++frame) {
        motes->step(frame / 30.0);
        for (const auto& mote : emitter->children()) {
            ASSERT_EQ(mote->position().x, std::round(mote->position().x));
            ASSERT_EQ(mote->position().y, std::round(mote->position().y));
            auto seen = last.find(mote.get());
            if (seen != last.end() && seen->second.first == mote->position())
                ASSERT_EQ(seen->second.second, mote->alpha()) << "frame " << frame;
            else if (seen != last.end())
                ++steps;
            last[mote.get()] = { mote->position(), mote->alpha() };
        }
    }
    EXPECT_GT(steps, 100);
}

TEST(VillageScene, GlintsOnlyOnOpenWater)
{
    auto scene = villageScene();
    VillageScene::addDecorations(*scene);
    VillageScene::update(*scene, 0.016);
    auto glints = spritesAt(*scene, -8000);
    ASSERT_EQ(glints.size(), 1u) << "the timer starts at 0, so the first frame glints";
    EXPECT_EQ(glints[0]->size().height, 1);
    EXPECT_GE(glints[0]->size().width, 2);
    EXPECT_LE(glints[0]->size().width, 4);
    EXPECT_EQ(glints[0]->alpha(), 0);

    // A field of lower ground: no waterfall and no water to glint on, while the timer keeps going.
    auto field = std::make_shared<WorldMap>(Theme::village(), 32, 20, 12);
    auto dry = villageScene(field);
    VillageScene::addDecorations(*dry);
    for (int frame = 0; frame < 20; ++frame)
        VillageScene::update(*dry, 0.05);
    EXPECT_TRUE(spritesAt(*dry, -9000).empty());
    EXPECT_TRUE(spritesAt(*dry, -8000).empty());
}

TEST(VillageScene, GlintSpotsAreCentresOfInteriorWaterTiles)
{
    // One interior water tile at (2, 2): all its neighbours are wet; a border tile counts with
    // only its neighbours inside the map.
    auto map = std::make_shared<WorldMap>(Theme::village(), 32, 5, 5);
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c)
            map->tiles[std::size_t(r)][std::size_t(c)] = Tile::water;
    }
    map->tiles[1][2] = Tile::bridge;
    std::unique_ptr<RandomSource> system = RandomSource::makeSystem();
    test::HandedRandom draws(*system);
    auto scene = villageScene(map, &draws);
    VillageScene::addDecorations(*scene);
    ScriptedRandom random;
    draws.use(random);
    random.uniformIntGives(0).uniformIntGives(3).uniformGives(-14).uniformGives(13.6).uniformGives(0.1);
    VillageScene::update(*scene, 0.016);
    auto glints = spritesAt(*scene, -8000);
    ASSERT_EQ(glints.size(), 1u);
    EXPECT_EQ(glints[0]->position(), (Point { 80 - 14, 5 * 32 - (80 + 14) })) << "offsets rounded half away from zero";
    EXPECT_EQ(glints[0]->size().width, 3);
}

TEST(VillageScene, PropsCarryShadowsGlowsBlockersAndCrowns)
{
    auto scene = villageScene();
    VillageScene::placeProps(*scene);
    std::vector<VillageItems::Item> items = VillageItems::items(*scene->map);

    std::size_t glowPoints = 0, blocking = 0, crowns = 0, swaying = 0;
    for (const auto& item : items) {
        glowPoints += item.art.glow.size();
        blocking += item.art.blocker.w > 0;
        crowns += item.art.sway == 0.42;
        swaying += item.art.sway > 0;
    }
    EXPECT_EQ(spritesAt(*scene, -5000).size(), items.size()) << "one shadow a prop";
    EXPECT_EQ(scene->grid().blockers.size(), blocking);
    EXPECT_EQ(scene->props().treeCrowns.size(), crowns);
    EXPECT_GT(crowns, 0u);
    EXPECT_NEAR(scene->props().swayPhase, float(swaying) * 1.37f, 1e-3) << "the running phase grows by 1.37 a swaying prop";

    std::size_t glows = 0;
    for (const auto& child : scene->children()) {
        auto sprite = std::dynamic_pointer_cast<SpriteNode>(child);
        glows += sprite && sprite->blendMode() == BlendMode::add && sprite->size() == Size { 52, 52 };
    }
    EXPECT_EQ(glows, glowPoints);
    EXPECT_TRUE(scene->hasActions()) << "the cottages' chimneys smoke";

    double wheelY = 28.6 * 32 - 46;
    auto wheel = spritesAt(*scene, wheelY + 30);
    ASSERT_EQ(wheel.size(), 1u) << "the mill wheel";
    EXPECT_EQ(wheel[0]->position(), (Point { 1789, mapHeight - 869 }));
    EXPECT_EQ(wheel[0]->size(), (Size { 84, 84 }));
    EXPECT_EQ(spritesAt(*scene, wheelY + 31).size(), 3u) << "its spray";

    const VillageItems::Item& first = items.front();
    auto sprites = spritesAt(*scene, first.y);
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(sprites[0]->position(), (Point { std::round(first.x), mapHeight - std::round(first.y) }));
}

// The lamps' flicker, moved by the one action that steps every lamp, draws the same brightnesses
// and holds, in the same turn, as the sequence it stands for run forever on each lamp: each glow
// takes the same alpha as a twin flickering on its own from a twin of the random source, frame
// after frame, however unevenly they come.
TEST(VillageScene, TheLampsFlickerAsTheirSequencesOfActionsWould)
{
    constexpr std::uint64_t seed = 31;
    test::SeededRandom draws(seed);
    auto scene = villageScene(nullptr, &draws);
    VillageScene::placeProps(*scene);
    // The flicker draws from here on as its twins do.
    draws = test::SeededRandom(seed);
    test::SeededRandom twinDraws(seed);
    auto stage = std::make_shared<Scene>(Size { 640, 400 });
    std::vector<std::shared_ptr<Node>> movers;
    std::vector<std::shared_ptr<SpriteNode>> lamps;
    for (const auto& child : scene->children()) {
        auto sprite = std::dynamic_pointer_cast<SpriteNode>(child);
        if (const Node& node = *child; typeid(node) == typeid(Node) && node.hasActions())
            movers.push_back(child);
        else if (sprite && sprite->blendMode() == BlendMode::add && sprite->size() == Size { 52, 52 })
            lamps.push_back(sprite);
    }
    ASSERT_GT(lamps.size(), 5u);
    for (const auto& node : movers)
        stage->addChild(node);
    std::vector<std::shared_ptr<SpriteNode>> twins;
    for (const auto& lamp : lamps) {
        stage->addChild(lamp);
        auto twin = std::make_shared<SpriteNode>(lamp->texture());
        twin->setAlpha(lamp->alpha());
        twin->run(Action::repeatForever(Action::sequence({
            Action::customAction(0, [&twinDraws](Node& node, double) { node.setAlpha(twinDraws.uniform(0.55, 0.85)); }),
            Action::wait(0.04, 0.20, twinDraws),
        })));
        stage->addChild(twin);
        twins.push_back(twin);
    }
    const double gaps[] = { 1.0 / 30, 0.01, 0.2, 1.0 / 60, 0.5, 0.04, 0.0, 0.13 };
    double time = 0;
    for (int frame = 0; frame < 600; ++frame) {
        stage->step(time);
        time += gaps[std::size_t(frame) % std::size(gaps)];
        for (std::size_t k = 0; k < lamps.size(); ++k)
            ASSERT_EQ(lamps[k]->alpha(), twins[k]->alpha()) << "lamp " << k << ", frame " << frame;
    }
}

// Every draw the middle of its range: two chimneys send out the same puffs at the same times.
class MiddleRandom final : public RandomSource {
public:
    double uniform(double low, double high) override { return (low + high) / 2; }
    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override { return (low + high) / 2; }
    bool coin() override { return false; }
};

// A chimney's puffs far from the view are left as they are, while they rise on unseen; once the
// view comes near they show, before a moment passes, just what the same puffs of a chimney in the
// view show.
TEST(VillageScene, PuffsFarFromTheViewRiseUnseen)
{
    MiddleRandom draws;
    HalfWorldSettings settings;
    settings.random = &draws;
    const ScreenGeometry screen { { 0, 0, 640, 400 }, { 0, 0, 640, 400 }, 1 };
    auto scene = HalfWorldWallpaper::make(screen, { 640, 400 }, {}, Theme::village(), std::move(settings));
    scene->didMove();
    scene->autopilot().on = false;
    const Point seen { 320, 320 };
    const Point unseen { 1600, 1000 };
    for (Point chimney : { seen, unseen })
        VillageScene::addSmoke(*scene, chimney);
    auto lookAt = [&](Point feet) {
        scene->avatar().pos = feet;
        scene->syncNodes(true);
    };
    // The puffs of one chimney, oldest first, and the other's, by where they rose from.
    auto puffs = [&] {
        std::vector<std::shared_ptr<SpriteNode>> near, far;
        for (const auto& child : scene->children()) {
            auto sprite = std::dynamic_pointer_cast<SpriteNode>(child);
            if (sprite && sprite->texture() == VillageScene::puffTexture())
                (std::abs(sprite->position().x - seen.x) < 200 ? near : far).push_back(sprite);
        }
        return std::pair { near, far };
    };
    lookAt(seen);
    double time = 1;
    scene->step(time);
    const double risen = 2.5;
    for (; time < 1 + risen; time += 1.0 / 30) {
        scene->step(time);
        for (const auto& puff : puffs().second) {
            EXPECT_EQ(puff->alpha(), 0.75) << "as it was born, at " << time;
            EXPECT_EQ(puff->xScale(), 0.6) << "as it was born, at " << time;
        }
    }
    // The same moment, the view on the other chimney.
    lookAt(unseen);
    scene->step(time - 1.0 / 30);
    auto [near, far] = puffs();
    ASSERT_GE(near.size(), 4u);
    ASSERT_EQ(near.size(), far.size());
    for (std::size_t k = 0; k < near.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(far[k]->alpha(), near[k]->alpha());
        EXPECT_EQ(far[k]->xScale(), near[k]->xScale());
        EXPECT_NEAR(far[k]->position().x - near[k]->position().x, unseen.x - seen.x, 1e-9);
        EXPECT_NEAR(far[k]->position().y - near[k]->position().y, seen.y - unseen.y, 1e-9);
    }
}

// The mill wheel's spray, moved by the one action that steps its three puffs, takes the same alphas
// and scales, bit for bit, as the sequence of timed actions it stands for run forever on a puff of
// its own, through frames that come unevenly, some longer than a whole puff.
TEST(VillageScene, TheMillsSprayFollowsItsSequenceOfActions)
{
    auto scene = villageScene();
    VillageScene::placeProps(*scene);
    double wheelY = 28.6 * 32 - 46;
    auto spray = spritesAt(*scene, wheelY + 31);
    ASSERT_EQ(spray.size(), 3u);
    // What moves the village's things: the plain nodes that run actions, taken to a bare stage
    // with the puffs.
    auto stage = std::make_shared<Scene>(Size { 640, 400 });
    std::vector<std::shared_ptr<Node>> movers;
    for (const auto& child : scene->children()) {
        if (const Node& node = *child; typeid(node) == typeid(Node) && node.hasActions())
            movers.push_back(child);
    }
    for (const auto& node : movers)
        stage->addChild(node);
    std::vector<std::shared_ptr<SpriteNode>> alike;
    for (int k = 0; k < 3; ++k) {
        stage->addChild(spray[std::size_t(k)]);
        auto puff = std::make_shared<SpriteNode>(spray[std::size_t(k)]->texture());
        puff->setAlpha(0);
        puff->run(Action::repeatForever(Action::sequence({
            Action::wait(0.2 * k),
            Action::group({ Action::fadeAlphaTo(0.8, 0.15), Action::scaleTo(1.4, 0.5) }),
            Action::fadeOut(0.35),
            Action::scaleTo(0.6, 0),
        })));
        stage->addChild(puff);
        alike.push_back(puff);
    }
    const double gaps[] = { 1.0 / 30, 0.01, 0.15, 0.2, 1.0 / 60, 0.5, 0.07, 1.3, 0.35, 0.0 };
    double time = 0;
    for (int frame = 0; frame < 600; ++frame) {
        stage->step(time);
        time += gaps[std::size_t(frame) % std::size(gaps)];
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(spray[k]->alpha(), alike[k]->alpha()) << "puff " << k << ", frame " << frame;
            ASSERT_EQ(spray[k]->xScale(), alike[k]->xScale()) << "puff " << k << ", frame " << frame;
            ASSERT_EQ(spray[k]->yScale(), alike[k]->yScale()) << "puff " << k << ", frame " << frame;
        }
    }
}

}
}
