#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

// A 64 x 48 walkable picture in one colour, tiles of 8, crowns at two points.
std::shared_ptr<const LoadedBakedWorld> smallWorld()
{
    LoadedBakedWorld::Parts parts;
    parts.tile = 8;
    parts.margin = 2;
    parts.spawn = { 32, 24 };
    parts.focus = { 32, 24 };
    parts.crowns = { { 10, 10 }, { 50, 12 } };
    parts.image = Image::blank(64, 48);
    for (std::size_t i = 0; i < parts.image.pixels.size(); i += 4)
        parts.image.pixels[i] = 90, parts.image.pixels[i + 3] = 255;
    parts.depth.assign(64 * 48, 60000); // everything stands in front
    parts.walk.assign(64 * 48, 1);
    return std::make_shared<LoadedBakedWorld>(std::move(parts));
}

TEST(BakedScene, GroundIsThePictureAndTheOverlayFollowsTheAvatar)
{
    auto world = smallWorld();
    BakedWorld::setSource([world](const WorldSpec&) -> std::shared_ptr<const BakedWorld> { return world; });
    Theme theme { WorldSpec::kestrow() };
    auto map = std::make_shared<WorldMap>(theme);
    BakedWorld::setSource(nullptr);
    ASSERT_TRUE(map->baked);

    ScriptedRandom random;
    // A leaf from the second crown in the first shade, then the falling-leaf timer.
    random.uniformIntGives(1).uniformIntGives(0).uniformGives(0).uniformGives(0).uniformGives(1);
    HalfWorldSettings settings;
    settings.random = &random;
    auto scene = std::make_shared<HalfWorldScene>(Size { 64, 48 }, theme, map, settings);
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    scene->didMove();

    EXPECT_EQ(scene->ground()->texture(), world->groundTexture());
    ASSERT_EQ(scene->props().treeCrowns.size(), 2u);
    EXPECT_EQ(scene->props().treeCrowns[1].first, (Point { 50, 12 }));
    ASSERT_TRUE(scene->bakedOcclusion);
    EXPECT_EQ(scene->bakedOcclusion->sprite()->parent(), scene.get());

    scene->update(1);
    auto leaf = std::ranges::find_if(scene->children(), [](const auto& node) { return node->zPosition() == 15000; });
    ASSERT_NE(leaf, scene->children().end());
    EXPECT_EQ((*leaf)->position(), (Point { 50, double(map->rows * map->tile - 12) })) << "a baked map's scale is a half";
    const auto& sprite = *scene->bakedOcclusion->sprite();
    ASSERT_TRUE(sprite.texture());
    EXPECT_FALSE(sprite.isHidden());
    scene->setErrand(true);
    scene->update(1.1);
    EXPECT_TRUE(sprite.isHidden());
}

// A campus of one building: a 32 x 32 block whose foot is picture row 48 stands in front of feet
// above that row (less the margin) and behind feet below it. During an errand the world's own
// overlay is hidden, and the overlay over the Desktop draws the avatar above the whole world: the
// pose's cover must hide it where the building stands in front, and nowhere else.
TEST(BakedScene, AnErrandAvatarHidesBehindTheBuildingsInFrontOfIt)
{
    constexpr int side = 96;
    constexpr Rect building { 32, 16, 32, 32 }; // picture pixels, y down
    LoadedBakedWorld::Parts parts;
    parts.tile = 8;
    parts.margin = 2;
    parts.spawn = parts.focus = { 48, 80 };
    parts.image = Image::blank(side, side);
    std::fill(parts.image.pixels.begin(), parts.image.pixels.end(), std::uint8_t(255));
    parts.depth.assign(side * side, 0);
    for (int y = int(building.minY()); y < int(building.maxY()); ++y) {
        for (int x = int(building.minX()); x < int(building.maxX()); ++x)
            parts.depth[std::size_t(y * side + x)] = std::uint16_t(building.maxY());
    }
    parts.walk.assign(side * side, 1);
    auto world = std::make_shared<LoadedBakedWorld>(std::move(parts));
    BakedWorld::setSource([world](const WorldSpec&) -> std::shared_ptr<const BakedWorld> { return world; });
    Theme theme { WorldSpec::kestrow() };
    auto map = std::make_shared<WorldMap>(theme);
    BakedWorld::setSource(nullptr);
    test::SeededRandom random(93);
    HalfWorldSettings settings;
    settings.random = &random;
    auto scene = std::make_shared<HalfWorldScene>(Size { side, side }, theme, map, settings);
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    scene->didMove();
    scene->autopilot().on = false;
    scene->beginErrand();

    const struct {
        Point feet;
        bool behind;
    } cases[] = { { { 48, 40 }, true }, { { 34, 30 }, true }, { { 48, 70 }, false }, { { 20, 40 }, false } };
    double time = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "feet " << c.feet.x << ", " << c.feet.y);
        scene->avatar().pos = c.feet;
        scene->step(time += 0.1);
        const std::optional<ErrandCover> cover = scene->errandPose().cover;
        if (!c.behind) {
            // Beside or in front of the building nothing of the world stands before the avatar.
            EXPECT_FALSE(cover && std::ranges::any_of(cover->alpha, [](std::uint8_t a) { return a > 0; }));
            continue;
        }
        ASSERT_TRUE(cover);
        int hidden = 0, wrong = 0;
        for (int v = 0; v < cover->height; ++v) {
            for (int u = 0; u < cover->width; ++u) {
                const Point screen { cover->frame.minX() + (u + 0.5) * cover->frame.width / cover->width,
                    cover->frame.maxY() - (v + 0.5) * cover->frame.height / cover->height };
                const Point picture = scene->screenToMap(screen);
                const bool inBuilding = picture.x >= building.minX() && picture.x < building.maxX() && picture.y >= building.minY()
                    && picture.y < building.maxY();
                const std::uint8_t alpha = cover->alpha[std::size_t(v * cover->width + u)];
                hidden += alpha == 255;
                wrong += alpha != (inBuilding ? 255 : 0);
            }
        }
        EXPECT_GT(hidden, 0);
        EXPECT_EQ(wrong, 0) << "of " << cover->width * cover->height << " cover pixels";
    }
}

}
}
