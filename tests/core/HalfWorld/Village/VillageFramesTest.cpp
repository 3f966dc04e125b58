#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/HalfWorld/Village/Village.h"
#include "core/World/AvatarSet.h"
#include "core/World/ChatMood.h"
#include "core/World/SkyClock.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Renderer.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dioravel {
namespace {

// The village on an 800x500 screen in early afternoon (the cloud shadows show and the tint is
// white), drawn each frame into a buffer that keeps the last one and into one drawn whole.
struct VillageView {
    explicit VillageView(int w = 800, int h = 500, double hour = 13, AvatarSet avatar = {}, RandomSource* random = nullptr)
        : width(w)
        , height(h)
    {
        Village::installGround();
        HalfWorldSettings settings;
        settings.plugins = { Village::plugin() };
        settings.clock = std::make_shared<FixedSkyClock>(hour);
        settings.random = random;
        scene = HalfWorldWallpaper::make(screen, { double(width), double(height) }, avatar, Theme::village(), std::move(settings));
        scene->didMove();
        zoom = int(scene->sceneCamera().pointsPerPixel * screen.backing);
    }

    // Steps the scene to the time and draws it both ways.
    void draw(double time)
    {
        scene->step(time);
        ASSERT_TRUE(incremental.render(*scene, keptTarget, zoom).ok());
        ASSERT_TRUE(fresh.render(*scene, wholeTarget, zoom).ok());
    }

    const int width;
    const int height;
    ScreenGeometry screen { { 0, 0, double(width), double(height) }, { 0, 0, double(width), double(height) }, 1 };
    std::shared_ptr<HalfWorldScene> scene;
    int zoom = 1;
    std::vector<std::uint8_t> kept = std::vector<std::uint8_t>(std::size_t(width) * height * 4);
    std::vector<std::uint8_t> whole = std::vector<std::uint8_t>(kept.size());
    DeviceBuffer keptTarget { kept.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true };
    DeviceBuffer wholeTarget { whole.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, false };
    Renderer incremental;
    Renderer fresh;
};

// The village as the program shows it by default, frame after frame into a buffer that keeps the
// last one: the pixels are pinned (drawing them faster must not change one), and each frame is
// what drawing it whole gives.
TEST(VillageFrames, PinnedAndEqualToWholeFrames)
{
    // Long enough for the dust motes born on the way to live out their lives, the mill wheel and
    // the waterfall to show their frames many times over.
    constexpr int frames = 240;
    constexpr int checkEvery = 30;
    const std::uint64_t pinned[] = { 0x120804ccff4c79f3, 0x946c662eae3f195f, 0x4d2a1bf344ad0760, 0xf272fa651b6e05c4,
        0x4598600b32916b43, 0x8f7b74e9120b9bea, 0xdb43b4a4aa034a84, 0x3e5fba5028bb795f };

    test::SeededRandom random(20261212);
    VillageView view(800, 500, 13, {}, &random);
    std::vector<std::uint64_t> seen;
    for (int frame = 1; frame <= frames; ++frame) {
        ASSERT_NO_FATAL_FAILURE(view.draw(1 + frame / 30.0));
        ASSERT_EQ(view.kept, view.whole) << "frame " << frame;
        if (frame % checkEvery == 0)
            seen.push_back(test::fnv1a(view.kept));
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], pinned[i]) << "frame " << (i + 1) * checkEvery << ": 0x" << std::hex << seen[i];
}

// Everything that moves in the village (dust, glints, smoke, lamps, the sky) draws from the source
// its scene was given: two scenes given sources of one seed show the same frames, whatever else
// the process draws meanwhile.
TEST(VillageFrames, TwoScenesOfOneSeedShowTheSameFrames)
{
    test::SeededRandom here(7), there(7);
    VillageView first(800, 500, 13, {}, &here);
    VillageView second(800, 500, 13, {}, &there);
    for (int frame = 1; frame <= 45; ++frame) {
        ASSERT_NO_FATAL_FAILURE(first.draw(1 + frame / 30.0));
        ASSERT_NO_FATAL_FAILURE(second.draw(1 + frame / 30.0));
        ASSERT_EQ(first.kept, second.kept) << "frame " << frame;
    }
}

// Props sway only near the view, yet a walk across the village that jumps the view about shows the
// frames of a twin whose props all sway wherever they stand.
TEST(VillageFrames, SwayOnlyNearTheViewChangesNoPixel)
{
    test::SeededRandom here(11), there(11);
    VillageView view(800, 500, 13, {}, &here);
    VillageView twin(800, 500, 13, {}, &there);
    const Rect everywhere { -1e6, -1e6, 2e6, 2e6 };
    const double tile = view.scene->map->tile;
    // The feet in tiles, each held for some frames while the camera eases after them.
    const Point walk[] = { { 12, 10 }, { 60, 40 }, { 40, 32 }, { 8, 38 }, { 58, 8 } };
    int frame = 0;
    for (Point feet : walk) {
        for (int held = 0; held < 12; ++held) {
            ++frame;
            for (VillageView* shown : { &view, &twin }) {
                shown->scene->autopilot().on = false;
                shown->scene->avatar().pos = { feet.x * tile, feet.y * tile };
                shown->scene->step(1 + frame / 30.0);
            }
            twin.scene->props().swayNear(everywhere);
            ASSERT_TRUE(view.incremental.render(*view.scene, view.keptTarget, view.zoom).ok());
            ASSERT_TRUE(twin.fresh.render(*twin.scene, twin.wholeTarget, twin.zoom).ok());
            ASSERT_EQ(view.kept, twin.whole) << "frame " << frame;
        }
    }
}

std::vector<std::uint8_t> drawnWhole(HalfWorldScene& scene, int width, int height, int zoom)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    DeviceBuffer target { pixels.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, false };
    Renderer renderer;
    EXPECT_TRUE(renderer.render(scene, target, zoom).ok());
    return pixels;
}

// The avatar walking behind a house of the village is hidden wherever the house is drawn:
// roofs, chimneys and walls alike stand in front of it, also in frames drawn over the last one as
// it walks from the house's front to behind its roof. Drawn four ways at one moment (with and
// without the avatar, with and without the house), the avatar's pixels that the house covers
// show the house.
TEST(VillageFrames, AHouseHidesTheAvatarBehindItsRoof)
{
    // An avatar of one opaque frame, 20 x 40, its feet at the bottom middle.
    AvatarSet block;
    block.id = "block";
    block.cellSize = { 20, 40 };
    block.feet = { 10, 39 };
    block.bodyHeight = 24;
    block.bodyWidth = 20;
    Image picture = Image::blank(20, 40);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
        std::copy_n(std::array<std::uint8_t, 4> { 255, 0, 255, 255 }.begin(), 4, picture.pixels.begin() + std::ptrdiff_t(i));
    block.anims[std::size_t(AvatarAnim::idle)] = { Texture::make(std::move(picture), Filtering::nearest) };
    VillageView view(2112, 1344, 13, block); // the whole map
    HalfWorldScene& scene = *view.scene;
    scene.autopilot().on = false;
    const double tile = scene.map->tile;
    const double mapHeight = tile * scene.map->rows;
    const std::shared_ptr<SpriteNode>& avatar = scene.avatar().player;
    // The village's houses by their feet, in tiles: the cottage at the bottom and the mill.
    const Point houses[] = { { 40.4, 32 }, { 58.4, 28.6 } };
    double time = 1;
    for (Point house : houses) {
        std::shared_ptr<SpriteNode> sprite;
        for (const auto& child : scene.children()) {
            auto candidate = std::dynamic_pointer_cast<SpriteNode>(child);
            if (candidate && candidate->contentLayer() == "props" && std::abs(candidate->zPosition() - house.y * tile) < 1e-6
                && candidate->position() == Point { std::round(house.x * tile), mapHeight - std::round(house.y * tile) })
                sprite = candidate;
        }
        ASSERT_NE(sprite, nullptr) << house.x << ", " << house.y;
        // Walked from in front of the house to behind it, frame after frame into the kept buffer.
        for (double behind = -20; behind <= 160; behind += 6) {
            scene.avatar().pos = { house.x * tile, house.y * tile - behind };
            time += 1 / 30.0;
            ASSERT_NO_FATAL_FAILURE(view.draw(time));
            ASSERT_EQ(view.kept, view.whole) << "house at " << house.x << ", " << house.y << "; feet " << behind << " up";
        }
        for (double behind : { 62.0, 100.0, 140.0 }) {
            for (double across : { -40.0, 30.0 }) {
                SCOPED_TRACE(testing::Message() << "house at " << house.x << ", " << house.y << "; feet " << behind << " up, " << across << " across");
                scene.avatar().pos = { house.x * tile + across, house.y * tile - behind };
                time += 1 / 30.0;
                scene.step(time);
                std::vector<std::uint8_t> pictures[2][2]; // [avatar shown][house shown]
                for (bool withAvatar : { false, true }) {
                    for (bool withHouse : { false, true }) {
                        avatar->setHidden(!withAvatar);
                        sprite->setHidden(!withHouse);
                        pictures[withAvatar][withHouse] = drawnWhole(scene, view.width, view.height, view.zoom);
                    }
                }
                int covered = 0, shownOver = 0;
                const auto same = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t i) {
                    return std::equal(&a[i], &a[i] + 4, &b[i]);
                };
                for (std::size_t i = 0; i < pictures[0][0].size(); i += 4) {
                    const bool avatarHere = !same(pictures[1][0], pictures[0][0], i);
                    const bool houseHere = !same(pictures[0][1], pictures[0][0], i);
                    covered += avatarHere && houseHere;
                    shownOver += avatarHere && houseHere && !same(pictures[1][1], pictures[0][1], i);
                }
                EXPECT_GT(covered, 0) << "the avatar stands behind the house";
                EXPECT_EQ(shownOver, 0) << "of " << covered << " avatar pixels behind the house";
                // During an errand the avatar is drawn above the whole world: the cover the scene
                // gives with its pose hides it wherever the house does.
                const std::optional<ErrandCover> cover = scene.errandPose().cover;
                ASSERT_TRUE(cover);
                int uncovered = 0;
                for (std::size_t i = 0; i < pictures[0][0].size(); i += 4) {
                    if (same(pictures[1][0], pictures[0][0], i) || same(pictures[0][1], pictures[0][0], i))
                        continue;
                    const double x = double(i / 4 % std::size_t(view.width)) + 0.5;
                    const double y = view.height - double(i / 4 / std::size_t(view.width)) - 0.5;
                    const double u = std::floor((x - cover->frame.minX()) / cover->frame.width * cover->width);
                    const double v = std::floor((cover->frame.maxY() - y) / cover->frame.height * cover->height);
                    const bool inside = u >= 0 && u < cover->width && v >= 0 && v < cover->height;
                    uncovered += !inside || cover->alpha[std::size_t(v) * std::size_t(cover->width) + std::size_t(u)] < 255;
                }
                EXPECT_EQ(uncovered, 0) << "of " << covered << " avatar pixels behind the house, during an errand";
            }
        }
    }
    avatar->setHidden(false);
}

// Light shafts and glints are sunlight: a happy mood shows them at noon, and at 23:00 neither the
// mood's shafts and glints nor the village's own drifting shafts and water glints show. The view
// takes in the whole map, whose water glints anywhere.
TEST(VillageFrames, ShaftsAndGlintsFollowTheSun)
{
    for (double hour : { 12.0, 23.0 }) {
        SCOPED_TRACE(hour);
        const bool day = hour == 12;
        VillageView view(2112, 1344, hour);
        HalfWorldScene& scene = *view.scene;
        scene.weather->set(ChatMood::happy, 0.9, true);
        int glintsShown = 0, waterGlints = 0;
        for (int frame = 1; frame <= 60; ++frame) {
            scene.step(1 + frame / 30.0);
            const WeatherLayer::Pools& pools = scene.weather->pools();
            if (!pools.glintGroup->isHidden())
                glintsShown += int(std::ranges::count_if(pools.glints, [](const auto& g) { return !g.node->isHidden() && g.node->alpha() > 0; }));
            for (const auto& child : scene.children())
                waterGlints += child->zPosition() == -8000 && child->alpha() > 0;
        }
        EXPECT_EQ(!scene.weather->sprites().shafts->isHidden(), day);
        EXPECT_EQ(glintsShown > 0, day);
        EXPECT_EQ(waterGlints > 0, day);
        const auto& overlays = scene.sceneCamera().node->children();
        auto drifting = std::ranges::find_if(overlays, [](const auto& node) {
            return std::ranges::any_of(node->children(), [](const auto& shaft) { return shaft->zPosition() == 28000; });
        });
        ASSERT_NE(drifting, overlays.end());
        EXPECT_EQ(!(*drifting)->isHidden() && (*drifting)->alpha() > 0, day) << "the village's own shafts";
    }
}

// The village under weather, with the grade kept apart once it holds still: rain, a storm whose
// lightning flashes over the whole view, a fade to fog and its light, and back to clear skies; each
// frame drawn into the kept buffer is what drawing it whole gives.
TEST(VillageFrames, WeatherFramesEqualWholeFrames)
{
    VillageView view;
    WeatherLayer& weather = *view.scene->weather;
    // One change every 20 frames, each fading in over two seconds (60 frames) unless instant.
    const std::function<void()> changes[] = {
        [&] { weather.set(ChatMood::sad, 0.8, true); },
        [&] { weather.set(ChatMood::angry, 1, false); },
        [&] { weather.strike(); },
        [&] { weather.strike(); },
        [&] { weather.set(ChatMood::anxious, 0.7, false); },
        [&] { weather.set(ChatMood::happy, 0.9, true); },
        [&] { weather.set(ChatMood::neutral, 0.6, false); },
    };
    constexpr int framesPerChange = 20;
    for (int frame = 0; frame < framesPerChange * int(std::size(changes)); ++frame) {
        if (frame % framesPerChange == 0)
            changes[std::size_t(frame / framesPerChange)]();
        ASSERT_NO_FATAL_FAILURE(view.draw(1 + frame / 30.0));
        ASSERT_EQ(view.kept, view.whole) << "frame " << frame;
    }
}

}
}
