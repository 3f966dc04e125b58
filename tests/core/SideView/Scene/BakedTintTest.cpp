/*
 * Checks that a tint baked into a sprite's texture renders the same pixels as the stage's own
 * colour blending. BakedTint keeps the sprite's untinted picture as the original and puts a tinted
 * copy in its place. Tests compare rendered images for the look and texture pointers for whether a
 * new copy was made.
 */
#include "core/SideView/Scene/BakedTint.h"

#include "PictureFixtures.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

Image picture()
{
    // One opaque row, then two half-transparent and two clear pixels, so the comparison covers
    // tinting at full, partial and zero alpha.
    Image image = Image::blank(4, 2);
    test::paint(image, 0, 0, 4, 1, { 200, 120, 40, 255 });
    test::paint(image, 0, 1, 2, 1, { 60, 30, 90, 128 });
    return image;
}

Image drawn(const std::shared_ptr<SpriteNode>& sprite)
{
    Scene scene({ 4, 2 });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setAlpha(0.8);
    scene.addChild(sprite);
    Renderer renderer;
    auto image = renderer.render(scene, 4, 2, 1);
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : Image {};
}

TEST(BakedTint, LooksExactlyLikeTheBlendedTint)
{
    const Tint tints[] = { { 0.10, 0.14, 0.40, 0.55 }, { 0.55, 0.345, 0.325, 0.3 }, Tint::neutral() };
    for (const Tint& tint : tints) {
        auto blended = std::make_shared<SpriteNode>(Texture::make(picture()));
        tint.apply(*blended);
        auto baked = std::make_shared<SpriteNode>(Texture::make(picture()));
        BakedTint(baked).apply(tint);
        // The tint is already in the pixels, so a blend factor left on the sprite would tint them
        // a second time.
        EXPECT_DOUBLE_EQ(baked->colorBlendFactor(), tint.f > 0 ? 0 : tint.f);
        EXPECT_EQ(drawn(baked), drawn(blended)) << tint.f;
    }
}

// Each new texture is drawn anew over the whole plane; the same tint keeps the one baked, and
// only another tint or another picture bakes again.
TEST(BakedTint, BakesAgainOnlyForAnotherTintOrPicture)
{
    auto sprite = std::make_shared<SpriteNode>(Texture::make(picture()));
    BakedTint baked(sprite);
    const Tint dusk { 0.55, 0.345, 0.325, 0.3 };
    baked.apply(dusk);
    const TexturePtr first = sprite->texture();
    baked.apply(dusk);
    EXPECT_EQ(sprite->texture(), first);
    EXPECT_EQ(drawn(sprite), [&] {
        auto blended = std::make_shared<SpriteNode>(Texture::make(picture()));
        dusk.apply(*blended);
        return drawn(blended);
    }());

    baked.apply({ 0.55, 0.345, 0.325, 0.31 });
    EXPECT_NE(sprite->texture(), first);

    Image other = picture();
    test::paint(other, 2, 1, 2, 1, { 10, 200, 10, 255 });
    const TexturePtr replacement = Texture::make(other);
    sprite->setTexture(replacement);
    // The tint is the same as in the last call, so only the changed picture can cause this bake.
    // Comparing tints alone would leave the replacement untinted.
    baked.apply({ 0.55, 0.345, 0.325, 0.31 });
    EXPECT_NE(sprite->texture(), replacement);
    auto blended = std::make_shared<SpriteNode>(Texture::make(other));
    Tint { 0.55, 0.345, 0.325, 0.31 }.apply(*blended);
    EXPECT_EQ(drawn(sprite), drawn(blended)) << "the new picture is tinted, not the old one";
}

TEST(BakedTint, APictureSetByOthersBecomesTheOriginal)
{
    auto sprite = std::make_shared<SpriteNode>(Texture::make(picture()));
    BakedTint baked(sprite);
    baked.apply({ 0.1, 0.1, 0.1, 0.5 });
    auto replacement = Texture::make(Image::blank(4, 2));
    sprite->setTexture(replacement);
    baked.apply(Tint::neutral());
    EXPECT_EQ(sprite->texture(), replacement);
    // A neutral tint hands back the original texture itself. Going through a bake and back once
    // more would return the tinted copy if apply had taken its own result for a picture set by
    // others.
    baked.apply({ 0.1, 0.1, 0.1, 0.5 });
    baked.apply(Tint::neutral());
    EXPECT_EQ(sprite->texture(), replacement); // the baked copy never became the original
}

}
}
