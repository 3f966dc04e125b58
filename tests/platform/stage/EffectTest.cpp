/*
 * Renders tiny scenes and compares exact pixels to pin down how C++ callbacks attached to sprites
 * and scenes take part in drawing. A sprite's effect gets a context with uniforms, attributes,
 * texture and time, plus a span of coordinates, and fills a matching span of pixels; the renderer
 * then applies alpha and blending. A scene's post effect instead gets the finished art image and
 * writes a second one. The last test needs no rendering: it checks when setting a uniform counts
 * as a change.
 */
#include "StageFixture.h"

#include "platform/stage/Effect.h"
#include "platform/stage/PostEffect.h"

#include <cmath>

using namespace dioravel;
using namespace dioravel::testing;

namespace {

// Rounds to nearest, so 0.125 gives 31.875 and then 32. Input must lie in 0 to 1, since a larger
// result would wrap in the byte.
std::uint8_t byteOf(float value) { return std::uint8_t(std::lround(value * 255)); }

// Writes u, v, uniform gain times attribute 0, and opaque alpha.
std::shared_ptr<Effect> coordinateEffect()
{
    auto effect = std::make_shared<Effect>();
    effect->attributes = { "a_level" };
    effect->uniforms.set("u_gain", 0.5f);
    effect->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        float gain = context.uniforms.get<float>("u_gain");
        for (std::size_t i = 0; i < coords.size(); ++i)
            out[i] = { byteOf(coords[i].u), byteOf(coords[i].v), std::uint8_t(gain * context.attributes[0]), 255 };
    };
    return effect;
}

}

// Colour channels carry the inputs out: red is u, green is v, blue is gain times attribute. With
// the anchor at the corner, the 4 by 2 sprite covers the scene pixel for pixel, so column 0 has u
// = 0.5 / 4 = 0.125. Blue starts as 0.5 * 200 = 100.
TEST(StageEffect, SeesPixelCentreCoordinatesUniformsAndAttributes)
{
    auto scene = blackScene(4, 2);
    auto sprite = std::make_shared<SpriteNode>(Color::white(), Size { 4, 2 });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setEffect(coordinateEffect());
    sprite->setValue(200, "a_level");
    scene->addChild(sprite);
    Image image = renderAt(*scene, 4, 2);
    // u = 0.125, 0.375, ...; v = 0.75 on the top row, 0.25 below.
    EXPECT_EQ(pixelAt(image, 0, 0), (Pixel { 32, 191, 100, 255 }));
    EXPECT_EQ(pixelAt(image, 3, 1), (Pixel { 223, 64, 100, 255 }));

    // Changes the effect already attached, so the next frame must pick up the new gain without
    // another setEffect call: blue goes from 100 to 200.
    sprite->effect()->uniforms.set("u_gain", 1.0f);
    EXPECT_EQ(pixelAt(renderAt(*scene, 4, 2), 1, 0), (Pixel { 96, 191, 200, 255 }));

    // A value set after a frame shows in the next; so does another effect that names other
    // attributes, first the one its sprite set last.
    sprite->setValue(100, "a_level");
    sprite->setValue(60, "a_other");
    EXPECT_EQ(pixelAt(renderAt(*scene, 4, 2), 1, 0).b, 100);
    auto other = coordinateEffect();
    // Attributes reach the callback in the order of this list, not the order they were set on the
    // sprite. Index 0 is now a_other, so blue is 0.5 * 60 = 30; a_level would give 50.
    other->attributes = { "a_other", "a_level" };
    sprite->setEffect(other);
    EXPECT_EQ(pixelAt(renderAt(*scene, 4, 2), 1, 0).b, 30);
}

TEST(StageEffect, ReplacesTheTintButKeepsAlphaAndBlending)
{
    auto texture = textureOf(2, 1, { { 200, 100, 0, 255 }, { 0, 0, 0, 0 } });
    auto sampling = std::make_shared<Effect>();
    sampling->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        for (std::size_t i = 0; i < coords.size(); ++i)
            out[i] = context.texture.sample(coords[i].u, coords[i].v);
    };
    auto scene = std::make_shared<Scene>(Size { 4, 1 });
    // With a clear background nothing is mixed in from behind, so the expected pixels are the
    // sprite's own output.
    scene->backgroundColor = Color::clear();
    auto sprite = std::make_shared<SpriteNode>(texture);
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setScale(2);
    // A full blue tint that must leave no trace: the sampled { 200, 100, 0, 255 } is only halved
    // by alpha to { 100, 50, 0, 128 }, with colour scaled along with alpha.
    sprite->setColor({ 0, 0, 1, 1 });
    sprite->setColorBlendFactor(1);
    sprite->setAlpha(0.5);
    sprite->setEffect(sampling);
    scene->addChild(sprite);
    EXPECT_EQ(rowOf(renderAt(*scene, 4, 1), 0),
        (std::vector<Pixel> { { 100, 50, 0, 128 }, { 100, 50, 0, 128 }, clear, clear }));
}

TEST(StageEffect, EffectsSeeTheTimeSinceTheFirstStep)
{
    auto effect = std::make_shared<Effect>();
    effect->function = [](const EffectContext& context, std::span<const TexCoord>, std::span<Pixel> out) {
        for (auto& pixel : out)
            pixel = { std::uint8_t(context.time), 0, 0, 255 };
    };
    auto scene = blackScene(1, 1);
    auto sprite = std::make_shared<SpriteNode>(Color::white(), Size { 1, 1 });
    sprite->setEffect(effect);
    sprite->setPosition({ 0.5, 0.5 });
    scene->addChild(sprite);
    // The first step sets the zero point, however large its value; the second is 42 later, and
    // that difference is what the callback must see.
    scene->step(100000);
    scene->step(100042);
    EXPECT_EQ(pixelAt(renderAt(*scene, 1, 1), 0, 0), (Pixel { 42, 0, 0, 255 }));
}

// Renders 8 by 4 output at scale 2, so the callback works on a 4 by 2 buffer that is enlarged
// afterwards. The green sprite sits at the bottom left and inverts to magenta, while the black
// background inverts to white.
TEST(StagePostEffect, RunsOverTheWholeArtBufferAfterTheTree)
{
    auto scene = blackScene(4, 2);
    scene->addChild(plainSprite({ 0, 1, 0, 1 }, { 1, 1 }, { 0, 0 }));
    auto post = std::make_shared<PostEffect>();
    post->uniforms.set("u_cam", Vec2 { 3, 4 });
    // Captured by reference in the callback, so it has to outlive both renders below.
    Rect seen;
    post->function = [&seen](const PostEffectContext& context, const Image& source, Image& target) {
        seen = context.visible;
        // A failed ASSERT here leaves only the lambda, not the test; the pixel checks below would
        // still run.
        ASSERT_EQ(context.uniforms.get<Vec2>("u_cam")[1], 4);
        // Steps over four bytes a pixel, inverting three colour channels and copying alpha, which
        // would otherwise turn opaque pixels transparent.
        for (std::size_t i = 0; i < source.pixels.size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c)
                target.pixels[i + c] = std::uint8_t(255 - source.pixels[i + c]);
            target.pixels[i + 3] = source.pixels[i + 3];
        }
    };
    scene->postEffect = post;
    Renderer renderer;
    auto image = renderer.render(*scene, 8, 4, 2);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(pixelAt(*image, 0, 3), (Pixel { 255, 0, 255, 255 }));
    EXPECT_EQ(pixelAt(*image, 7, 0), (Pixel { 255, 255, 255, 255 }));
    EXPECT_EQ(seen, (Rect { 0, 0, 4, 2 }));
    EXPECT_EQ(renderer.art().width, 4);

    // An image of the scene has its background and post effect too.
    auto snapshot = renderer.image(*scene, Renderer::ImageOptions { Rect { 0, 0, 4, 2 }, 1, std::nullopt });
    // At scale 1 this image is 4 by 2, so the bottom left pixel is now (0, 1) rather than (0, 3).
    ASSERT_TRUE(snapshot.ok());
    EXPECT_EQ(pixelAt(*snapshot, 0, 1), (Pixel { 255, 0, 255, 255 }));
    EXPECT_EQ(pixelAt(*snapshot, 3, 0), (Pixel { 255, 255, 255, 255 }));
}

// Rows an effect says show its texture as it is are drawn as the plain texture, with the
// sprite's alpha and blend but not its tint: the same pixels the effect itself would give.
TEST(StageEffect, RowsShowingTheTextureDrawAsTheEffectWould)
{
    auto texture = textureOf(3, 4, { red, green, clear, blue, { 128, 64, 0, 128 }, black, green, clear, red, blue, blue, { 0, 0, 100, 100 } });
    auto passing = std::make_shared<Effect>();
    passing->function = [](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        for (std::size_t i = 0; i < coords.size(); ++i)
            out[i] = context.texture.sample(coords[i].u, coords[i].v);
    };
    // A copy keeps the same function, so the two effects differ only in the showsTexture answer
    // and any difference in the images comes from it.
    auto saying = std::make_shared<Effect>(*passing);
    saying->showsTexture = [](const EffectContext&, float) { return true; };
    struct Case {
        const char* name;
        Size size;
        double alpha;
        BlendMode blend;
    };
    for (Case c : { Case { "one to one", { 3, 4 }, 1, BlendMode::alpha }, Case { "stretched", { 7, 9 }, 0.6, BlendMode::add },
             Case { "squeezed", { 2, 3 }, 1, BlendMode::multiply } }) {
        Image images[2];
        for (int i = 0; i < 2; ++i) {
            auto scene = blackScene(8, 10);
            // A coloured backdrop gives add and multiply something to work on; multiplying over
            // plain black would give black whatever the sprite drew.
            scene->addChild(plainSprite({ 0.2, 0.3, 0.4, 1 }, { 8, 10 }, { 0, 0 }));
            auto sprite = std::make_shared<SpriteNode>(texture, c.size);
            sprite->setAnchorPoint({ 0, 0 });
            sprite->setPosition({ 1, 1 });
            sprite->setAlpha(c.alpha);
            sprite->setBlendMode(c.blend);
            // A strong tint makes the images differ if the plain texture path applies it, as the
            // effect path ignores it.
            sprite->setColor({ 0, 1, 0, 1 });
            sprite->setColorBlendFactor(0.8);
            sprite->setEffect(i ? saying : passing);
            scene->addChild(sprite);
            images[i] = renderAt(*scene, 8, 10);
        }
        EXPECT_EQ(images[0], images[1]) << c.name;
    }
}

// A scene sets some uniforms on every frame: setting what is already there keeps the revision, so
// that what was drawn with it is kept; any other value, kind or name moves it on.
TEST(StageUniforms, TheRevisionMovesOnOnlyWithAChange)
{
    // NaN never equals itself, while 0 equals -0.0. The table wants the opposite answer for both,
    // so a plain == on floats cannot decide whether a value changed.
    const float notANumber = std::nanf("");
    // Textures count by identity: setting this pointer again is no change, but a separate texture
    // with the same red pixel is.
    TexturePtr texture = textureOf(1, 1, { red });
    const struct {
        const char* name;
        UniformValue first;
        std::string_view secondName;
        UniformValue second;
        bool changes;
    } cases[] = {
        { "the same number", 0.5f, "u", 0.5f, false },
        { "the same vector", Vec2 { 1, 2 }, "u", Vec2 { 1, 2 }, false },
        { "the same texture", texture, "u", texture, false },
        { "not a number again", notANumber, "u", notANumber, false },
        { "another number", 0.5f, "u", 0.25f, true },
        { "a negative zero", Vec2 { 0, 0 }, "u", Vec2 { 0, -0.0f }, true },
        { "another kind", 1.0f, "u", Vec3 { 1, 1, 1 }, true },
        { "another texture", texture, "u", textureOf(1, 1, { red }), true },
        { "another name", 0.5f, "v", 0.5f, true },
    };
    for (const auto& c : cases) {
        // A fresh set for each case, with the revision read after the first value is stored, so
        // only the second call is measured.
        Uniforms uniforms;
        uniforms.set("u", c.first);
        std::uint64_t before = uniforms.revision();
        uniforms.set(c.secondName, c.second);
        EXPECT_EQ(uniforms.revision() != before, c.changes) << c.name;
    }
}
