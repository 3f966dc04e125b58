#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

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

}
}
