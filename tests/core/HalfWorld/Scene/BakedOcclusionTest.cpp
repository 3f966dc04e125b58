#include "core/HalfWorld/Scene/BakedOcclusion.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dioravel {
namespace {

// A 40 x 40 opaque picture whose depth values are the pixel's row.
LoadedBakedWorld rowDepthWorld()
{
    LoadedBakedWorld::Parts parts;
    parts.tile = 8;
    parts.margin = 0;
    parts.image = Image::blank(40, 40);
    for (std::size_t i = 0; i < parts.image.pixels.size(); i += 4)
        parts.image.pixels[i + 3] = 255;
    for (int y = 0; y < 40; ++y)
        parts.depth.insert(parts.depth.end(), 40, std::uint16_t(y));
    parts.walk.assign(40 * 40, 1);
    return LoadedBakedWorld(std::move(parts));
}

bool opaqueAt(const SpriteNode& sprite, int x, int y)
{
    return sprite.texture()->image().pixel(x, y)[3] == 255;
}

TEST(BakedOcclusion, KeyIsTheBoxAroundTheRoundedFeet)
{
    using Key = BakedOcclusion::Key;
    struct Case {
        Point feet;
        std::optional<Size> avatar;
        double scale;
        int margin;
        Key key;
    } cases[] = {
        { { 10.4, 20.5 }, Size { 16, 20 }, 1, 4, { -1, -1, 22, 26, 17 } },
        { { 10.4, 20.5 }, std::nullopt, 1, 4, { -1, -1, 22, 26, 17 } },
        { { 30, 30 }, Size { 10, 10 }, 0.55, 0, { 24, 22, 12, 12, 30 } },
        // A manifest's margin and spawn may hold any value: rows outside the depth range, and
        // feet far off the picture, are held.
        { { 30, 30 }, Size { 10, 10 }, 1, std::numeric_limits<int>::min(), { 22, 18, 16, 16, 65535 } },
        { { 30, 30 }, Size { 10, 10 }, 1, std::numeric_limits<int>::max(), { 22, 18, 16, 16, -1 } },
        { { 1e300, -1e300 }, Size { 10, 10 }, 1, 0, { (1 << 30) - 8, -(1 << 30) - 12, 16, 16, -1 } },
        { { std::nan(""), 0 }, Size { 10, 10 }, 1, 0, { -(1 << 30) - 8, -12, 16, 16, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BakedOcclusion::keyFor(c.feet, c.avatar, c.scale, c.margin), c.key) << c.feet.x;
}

TEST(BakedOcclusion, ShowsOnlyPixelsDeeperThanTheFootRowAndRebuildsOnlyOnANewKey)
{
    LoadedBakedWorld world = rowDepthWorld();
    BakedOcclusion overlay;
    const auto& sprite = *overlay.sprite();
    EXPECT_EQ(sprite.name, "bakedOcclusion");
    EXPECT_EQ(sprite.zPosition(), 14000);

    auto key = BakedOcclusion::keyFor({ 20, 20 }, Size { 8, 8 }, 1, 0); // box rows 10...23, row 20
    ASSERT_TRUE(overlay.update(world, key, false, 40));
    EXPECT_EQ(sprite.size(), (Size { 14, 14 }));
    EXPECT_EQ(sprite.position(), (Point { double(key.x0), 40.0 - key.y0 }));
    // Threshold 21: picture row 21 (depth equal) stays out, row 22 is in front.
    EXPECT_FALSE(opaqueAt(sprite, 3, 21 - key.y0));
    EXPECT_TRUE(opaqueAt(sprite, 3, 22 - key.y0));

    // Less than half a pixel: the same key, nothing rebuilt.
    EXPECT_FALSE(overlay.update(world, BakedOcclusion::keyFor({ 20.3, 20.2 }, Size { 8, 8 }, 1, 0), false, 40));
    // Walking down: row 22 drops out once the threshold reaches it.
    auto lower = BakedOcclusion::keyFor({ 20, 21 }, Size { 8, 8 }, 1, 0);
    ASSERT_TRUE(overlay.update(world, lower, false, 40));
    EXPECT_FALSE(opaqueAt(sprite, 3, 22 - lower.y0));
    EXPECT_TRUE(opaqueAt(sprite, 3, 23 - lower.y0));
}

TEST(BakedOcclusion, HidesDuringAnErrandAndCatchesUpAfter)
{
    LoadedBakedWorld world = rowDepthWorld();
    BakedOcclusion overlay;
    auto first = BakedOcclusion::keyFor({ 20, 20 }, std::nullopt, 1, 0);
    ASSERT_TRUE(overlay.update(world, first, false, 40));
    auto moved = BakedOcclusion::keyFor({ 25, 30 }, std::nullopt, 1, 0);
    EXPECT_FALSE(overlay.update(world, moved, true, 40));
    EXPECT_TRUE(overlay.sprite()->isHidden());
    EXPECT_TRUE(overlay.update(world, moved, false, 40));
    EXPECT_FALSE(overlay.sprite()->isHidden());
    EXPECT_EQ(overlay.sprite()->position(), (Point { double(moved.x0), 40.0 - moved.y0 }));
}

TEST(BakedOcclusion, BoxOutsideThePictureStaysTransparent)
{
    LoadedBakedWorld world = rowDepthWorld();
    BakedOcclusion overlay;
    auto key = BakedOcclusion::keyFor({ 2, 39 }, Size { 8, 8 }, 1, 30); // threshold 10: deep rows show
    ASSERT_LT(key.x0, 0);
    ASSERT_TRUE(overlay.update(world, key, false, 40));
    EXPECT_FALSE(opaqueAt(*overlay.sprite(), 0, 5)); // left of the picture
    EXPECT_TRUE(opaqueAt(*overlay.sprite(), -key.x0, 5)); // its first column
    EXPECT_FALSE(opaqueAt(*overlay.sprite(), 5, key.h - 1)); // below the picture
}

}
}
