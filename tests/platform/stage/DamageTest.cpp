#include "StageFixture.h"

#include "platform/stage/CameraNode.h"
#include "platform/stage/Damage.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/ShapeNode.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace dioravel;
using namespace dioravel::testing;

namespace {

// Whether every pixel of the picture lies in at most one box, and the pixels of `changed` in one.
void expectCoveredOnce(std::span<const PixelBox> boxes, const std::vector<PixelBox>& changed, int width, int height)
{
    std::vector<int> counts(std::size_t(width) * std::size_t(height), 0);
    for (const PixelBox& box : boxes) {
        ASSERT_FALSE(box.isEmpty());
        ASSERT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height);
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x)
                ++counts[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        }
    }
    for (int count : counts)
        ASSERT_LE(count, 1);
    for (const PixelBox& box : changed) {
        PixelBox inside = box.intersected({ 0, 0, width, height });
        for (int y = inside.top; y < inside.bottom; ++y) {
            for (int x = inside.left; x < inside.right; ++x)
                ASSERT_EQ(counts[std::size_t(y) * std::size_t(width) + std::size_t(x)], 1) << x << "," << y;
        }
    }
}

// Moves the upper half of its sprite one texel right on every odd second; says so, and that its
// output holds to the next whole second. The upper
// half moves as many texels more as the sprite's "shift" says, the lower half as many as the
// uniform "lower" says.
std::shared_ptr<Effect> steppingEffect()
{
    auto effect = std::make_shared<Effect>();
    effect->attributes = { "shift" };
    auto upper = [](float v) { return v >= 0.5f; };
    auto step = [](double time) { return int(std::floor(time)) % 2; };
    auto texels = [=](const EffectContext& context, float v) {
        return upper(v) ? float(step(context.time)) + context.attributes[0] : context.uniforms.get<float>("lower");
    };
    effect->function = [=](const EffectContext& context, std::span<const TexCoord> coords, std::span<Pixel> out) {
        for (std::size_t i = 0; i < coords.size(); ++i) {
            float shift = texels(context, coords[i].v) / float(context.texture.width());
            out[i] = context.texture.sample(coords[i].u - shift, coords[i].v);
        }
    };
    effect->showsTexture = [=](const EffectContext& context, float v) { return texels(context, v) == 0; };
    effect->changes = [=](const EffectContext& context, double since, std::vector<Rect>& changed) {
        if (step(context.time) != step(since))
            changed.push_back({ 0, 0.5, 1, 0.5 });
    };
    effect->holdsUntil = [](const EffectContext& context) { return std::floor(context.time) + 1; };
    return effect;
}

TexturePtr stripes(int width, int height)
{
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back({ std::uint8_t(x * 40), std::uint8_t(y * 30), std::uint8_t((x + y) % 2 * 200), 255 });
    }
    return textureOf(width, height, pixels);
}

// Stripes over the whole of a scene of width x height, at depth z.
void addStripedBackdrop(Scene& scene, int width, int height, double z)
{
    auto backdrop = std::make_shared<SpriteNode>(stripes(8, 6), Size { double(width), double(height) });
    backdrop->setAnchorPoint({ 0, 0 });
    backdrop->setZPosition(z);
    scene.addChild(backdrop);
}

// A sprite of stripes through the stepping effect, its upper half shifted one texel more.
std::shared_ptr<SpriteNode> steppingSprite()
{
    auto sprite = std::make_shared<SpriteNode>(stripes(6, 6));
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setEffect(steppingEffect());
    sprite->setValue(1, "shift");
    return sprite;
}

}

TEST(StageDamage, BoxesCoverWhatChangedOnceAndStayFew)
{
    constexpr int width = 397, height = 253;
    constexpr long long tileArea = Damage::tileSide * Damage::tileSide;
    struct Case {
        const char* name;
        std::vector<PixelBox> changed;
        // At most this many pixels drawn: a few hundred scattered changes keep boxes of their own.
        long long maxArea;
    };
    // Drops two pixels wide: each touches at most two tiles.
    std::vector<PixelBox> scattered;
    for (int i = 0; i < 600; ++i)
        scattered.push_back({ (i * 37) % 390, (i * 53) % 250, (i * 37) % 390 + 2, (i * 53) % 250 + 1 });
    // Every other tile: more boxes than allowed, so blocks merge.
    std::vector<PixelBox> checkerboard;
    for (int y = 0; y < height; y += Damage::tileSide) {
        for (int x = (y / Damage::tileSide) % 2 * Damage::tileSide; x < width; x += 2 * Damage::tileSide)
            checkerboard.push_back({ x, y, x + 1, y + 1 });
    }
    const long long all = (long long)width * height;
    const Case cases[] = {
        { "nothing", {}, 0 },
        { "one pixel", { { 5, 7, 6, 8 } }, tileArea },
        { "overlapping", { { 0, 0, 10, 10 }, { 5, 5, 20, 9 }, { 8, 2, 9, 30 } }, all },
        { "reaching outside", { { -5, -5, 3, 3 }, { 390, 250, 460, 300 } }, all },
        // Whole tiles ending at, starting at and crossing tile 64, where a row's tiles turn over
        // to the next word: exactly those pixels.
        { "at the 64th tile", { { 240, 20, 256, 24 }, { 256, 32, 272, 36 }, { 252, 44, 260, 48 } }, 3 * 16 * 4 },
        { "scattered", scattered, 600 * 2 * tileArea },
        { "checkerboard", checkerboard, all },
        { "everything", { { 0, 0, 400, 256 } }, all },
    };
    // Each case also in one object reset between the cases: a reset leaves nothing of what was
    // added before it, so the boxes are those of the case alone.
    Damage reused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Damage damage;
        damage.reset(width, height);
        reused.reset(width, height);
        for (const PixelBox& box : c.changed) {
            damage.add(box);
            reused.add(box);
        }
        std::span<const PixelBox> boxes = damage.boxes();
        EXPECT_LE(boxes.size(), Damage::maxBoxes);
        EXPECT_EQ(damage.isEmpty(), c.changed.empty());
        long long area = 0;
        for (const PixelBox& box : boxes)
            area += box.area();
        EXPECT_LE(area, c.maxArea);
        expectCoveredOnce(boxes, c.changed, width, height);
        std::span<const PixelBox> reusedBoxes = reused.boxes();
        EXPECT_TRUE(std::ranges::equal(reusedBoxes, boxes));
    }
}

TEST(StageDamage, RunsAcrossWordsOfTilesAreOneBoxEach)
{
    // Rows of 300 tiles, five words: runs that cross whole words, end on a word's last tile,
    // start on a word's first and reach the picture's edge, each one box as added.
    constexpr int width = 1200, height = 16;
    const std::vector<PixelBox> added {
        { 100, 0, 900, 4 },
        { 0, 4, 256, 8 },
        { 512, 4, 520, 8 },
        { 1020, 8, 1200, 12 },
        { 252, 12, 260, 16 },
    };
    Damage damage;
    damage.reset(width, height);
    for (const PixelBox& box : added)
        damage.add(box);
    EXPECT_TRUE(std::ranges::equal(damage.boxes(), added));
}

TEST(StageDamage, MergedBlocksAreOnlyThoseThatChanged)
{
    // Single changed tiles scattered too thinly to share boxes: too many, so blocks of tiles
    // merge, on pictures whose rows of tiles run over a word, one with an odd count of them.
    struct Size {
        int width;
        int height;
    };
    for (Size size : { Size { 720, 450 }, Size { 521, 249 } }) {
        SCOPED_TRACE(size.width);
        const int columns = size.width / Damage::tileSide;
        const int rows = size.height / Damage::tileSide;
        std::vector<PixelBox> changed;
        for (int i = 0; i < 1500; ++i) {
            int x = (i * 7919) % columns * Damage::tileSide;
            int y = (i * 104729) % rows * Damage::tileSide;
            changed.push_back({ x, y, x + 1, y + 1 });
        }
        Damage damage;
        damage.reset(size.width, size.height);
        for (const PixelBox& box : changed)
            damage.add(box);
        std::span<const PixelBox> boxes = damage.boxes();
        ASSERT_LE(boxes.size(), Damage::maxBoxes);
        expectCoveredOnce(boxes, changed, size.width, size.height);
        // The blocks' side: the height of the lowest box that the picture's edge does not cut.
        int side = size.height;
        for (const PixelBox& box : boxes) {
            if (box.bottom < size.height)
                side = std::min(side, box.height());
        }
        ASSERT_GT(side, Damage::tileSide);
        // Every whole block of a box holds a change.
        for (const PixelBox& box : boxes) {
            ASSERT_EQ(box.left % side, 0);
            ASSERT_EQ(box.top % side, 0);
            for (int top = box.top; top < box.bottom; top += side) {
                for (int left = box.left; left < box.right; left += side) {
                    PixelBox block { left, top, left + side, top + side };
                    EXPECT_TRUE(std::ranges::any_of(changed, [&](const PixelBox& one) { return one.intersects(block); }))
                        << left << "," << top;
                }
            }
        }
    }
}

TEST(StageDamage, TwoBoxesJoinOnlyWhereTheBoxHoldingBothMarksTheSameTiles)
{
    // On a picture 30 x 18, whose last column and row of tiles are cut short.
    constexpr int width = 30, height = 18;
    struct Case {
        const char* name;
        PixelBox a;
        PixelBox b;
        bool joins;
    };
    const Case cases[] = {
        { "the same box", { 5, 5, 7, 7 }, { 5, 5, 7, 7 }, true },
        { "a step within the same tiles", { 5, 5, 7, 7 }, { 6, 5, 8, 7 }, true },
        { "a step into the tiles beside", { 5, 5, 7, 7 }, { 7, 5, 9, 7 }, true },
        { "a step into the tiles below", { 5, 1, 7, 3 }, { 5, 3, 7, 5 }, true },
        { "a step two tiles along, past one between", { 1, 5, 3, 7 }, { 9, 5, 11, 7 }, false },
        { "a step across", { 5, 1, 7, 3 }, { 7, 3, 9, 5 }, false },
        { "rows of other tiles", { 5, 5, 7, 7 }, { 8, 2, 10, 9 }, false },
        { "to the picture's last tiles", { 24, 14, 27, 17 }, { 26, 14, 30, 17 }, true },
        { "past the picture's edge", { 24, 14, 27, 17 }, { 29, 14, 32, 17 }, false },
        { "one empty", { 5, 5, 7, 7 }, { 6, 6, 6, 6 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Damage apart, joined;
        apart.reset(width, height);
        joined.reset(width, height);
        EXPECT_EQ(apart.joins(c.a, c.b), c.joins);
        EXPECT_EQ(apart.joins(c.b, c.a), c.joins);
        if (!c.joins)
            continue;
        apart.add(c.a);
        apart.add(c.b);
        joined.add(c.a.united(c.b));
        EXPECT_TRUE(std::ranges::equal(joined.boxes(), apart.boxes()));
    }
}

namespace {

// Every frame drawn into a buffer that keeps the last one equals the frame drawn afresh, while
// sprites move, change how they look, come, go and change places, an effect steps, and a camera
// moves; a post effect that depends on nothing but its pixel runs only where they changed, one
// that reads its neighbours and steps with time as far around them, or everywhere on a step.
// The same with what lies below kept depths composited apart, each layer over the one below:
// none, some or all of the sprites, and the depths themselves changing between frames.
void expectKeptFramesEqualFullRedraws(const std::vector<double>& keptDepths)
{
    auto scene = blackScene(48, 32);
    scene->keptBelowDepths = keptDepths;
    auto camera = std::make_shared<CameraNode>();
    camera->setPosition({ 24, 16 });
    scene->addChild(camera);
    scene->camera = camera;
    auto backdrop = std::make_shared<SpriteNode>(stripes(6, 4), Size { 48, 32 });
    backdrop->setAnchorPoint({ 0, 0 });
    backdrop->setZPosition(-1);
    scene->addChild(backdrop);
    // Drawn through an effect that writes texels, the opaque backdrop still hides the background.
    auto backdropEffect = steppingEffect();
    backdropEffect->writesTexels = true;
    auto swaying = std::make_shared<SpriteNode>(stripes(6, 6));
    swaying->setAnchorPoint({ 0, 0 });
    swaying->setPosition({ 30, 4 });
    swaying->setEffect(steppingEffect());
    scene->addChild(swaying);
    std::vector<std::shared_ptr<SpriteNode>> sprites;
    for (int i = 0; i < 6; ++i) {
        auto sprite = std::make_shared<SpriteNode>(stripes(3 + i, 2 + i % 3));
        sprite->setAnchorPoint({ 0, 0 });
        sprite->setPosition({ 4.0 + 6 * i, 3.0 + 4 * i });
        sprite->setZPosition(i % 3);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    // A group whose place, scale and alpha reach its children, a label and a shape among them.
    auto group = std::make_shared<Node>();
    group->setPosition({ 6, 20 });
    group->setZPosition(0.5);
    scene->addChild(group);
    auto inner = std::make_shared<SpriteNode>(stripes(4, 3));
    inner->setAnchorPoint({ 0, 0 });
    group->addChild(inner);
    auto innerChild = std::make_shared<SpriteNode>(stripes(2, 2));
    innerChild->setPosition({ 5, 1 });
    inner->addChild(innerChild);
    auto label = std::make_shared<LabelNode>("a");
    label->setFontSize(8);
    label->setPosition({ 12, 0 });
    group->addChild(label);
    auto shape = ShapeNode::rect({ 0, 0, 5, 4 });
    shape->setPosition({ -4, 2 });
    group->addChild(shape);
    // One post effect from each pixel alone; one from its neighbours and the time, which moves on
    // in steps and says so.
    auto swapped = std::make_shared<PostEffect>();
    swapped->dependsOnTimeOrCamera = false;
    swapped->function = [](const PostEffectContext& context, const Image& source, Image& target) {
        for (const PixelBox& region : context.regions) {
            for (int y = region.top; y < region.bottom; ++y) {
                for (int x = region.left; x < region.right; ++x) {
                    const std::uint8_t* in = source.pixel(x, y);
                    std::uint8_t* out = target.pixel(x, y);
                    out[0] = in[1];
                    out[1] = in[2];
                    out[2] = in[0];
                    out[3] = in[3];
                }
            }
        }
    };
    auto step = [](double time) { return int(std::floor(time / 0.7)); };
    auto stepped = std::make_shared<PostEffect>();
    stepped->reach = 1;
    stepped->timeChanges = [=](double then, double now) { return step(then) != step(now); };
    // When it marks its changes, it marks just the pixels it changed. Where target holds its last
    // output, every pixel of source that differs from the last is told as changed.
    auto lastSource = std::make_shared<Image>();
    stepped->function = [=](const PostEffectContext& context, const Image& source, Image& target) {
        if (context.targetHoldsLastOutput && lastSource->width == source.width && lastSource->height == source.height) {
            for (int y = 0; y < source.height; ++y) {
                for (int x = 0; x < source.width; ++x) {
                    if (std::equal(source.pixel(x, y), source.pixel(x, y) + 4, lastSource->pixel(x, y)))
                        continue;
                    EXPECT_TRUE(std::any_of(context.sourceChanges.begin(), context.sourceChanges.end(),
                        [&](const PixelBox& box) { return box.intersects({ x, y, x + 1, y + 1 }); }))
                        << "changed at " << x << ", " << y << " but not told";
                }
            }
        }
        *lastSource = source;
        auto at = [&](int x, int y) { return source.pixel(std::clamp(x, 0, source.width - 1), std::clamp(y, 0, source.height - 1)); };
        for (const PixelBox& region : context.regions) {
            for (int y = region.top; y < region.bottom; ++y) {
                for (int x = region.left; x < region.right; ++x) {
                    std::uint8_t* out = target.pixel(x, y);
                    std::uint8_t was[4];
                    std::copy_n(out, 4, was);
                    std::copy_n(at(x, y), 4, out);
                    out[0] = std::max({ at(x - 1, y)[0], at(x + 1, y)[0], at(x, y - 1)[0], at(x, y + 1)[0] });
                    out[2] = std::uint8_t(step(context.time) * 37);
                    if (context.changes && !std::equal(was, was + 4, out))
                        context.changes->add({ x, y, x + 1, y + 1 });
                }
            }
        }
    };
    std::shared_ptr<PostEffect> post = swapped;
    scene->postEffect = post;

    const std::function<void(int)> changes[] = {
        [&](int f) { sprites[0]->setPosition({ sprites[0]->position().x + (0.5 * f), sprites[0]->position().y }); },
        [&](int f) { sprites[1]->setTexture(stripes(2 + f % 3, 3)); },
        [&](int f) { sprites[2]->setAlpha(f % 3 * 0.4); },
        [&](int f) { sprites[3]->setColorBlendFactor(f % 2 * 0.7); },
        [&](int f) { sprites[4]->setBlendMode(f % 2 ? BlendMode::add : BlendMode::multiply); },
        [&](int f) { sprites[5]->setHidden(f % 2 == 1); },
        [&](int f) { sprites[0]->setZPosition(f % 2 ? 5 : 0); },
        [&](int f) {
            if (f % 2)
                sprites[1]->removeFromParent();
            else
                scene->addChild(sprites[1]);
        },
        [&](int f) { camera->setPosition({ 24 + f % 3 * 0.3, camera->position().y }); },
        [&](int f) { sprites[2]->setZRotation(f % 2 * 0.4); },
        [&](int) { backdrop->setColor({ 0.5, 0.2, 0.1, 1 }); backdrop->setColorBlendFactor(0.3); },
        [&](int f) { swapped->dependsOnTimeOrCamera = f % 2 == 0; },
        [&](int) { post = scene->postEffect = post == swapped ? stepped : swapped; },
        [&](int f) { stepped->marksChanges = f % 3 != 0; },
        [&](int f) { scene->keptBelowDepths = f % 4 == 3 ? std::vector<double> { 0.5 } : keptDepths; },
        // Across a kept depth of 1.5 and back, keeping its place in the order.
        [&](int f) { sprites[4]->setZPosition(f % 2 ? 1.7 : 1); },
        [&](int f) { backdrop->setEffect(f % 4 < 2 ? backdropEffect : nullptr); },
        // Another texture of the same size: a window sliding along a longer one.
        [&](int f) { sprites[3]->setTexture(Texture::sub(stripes(12, 5), { (f % 5) / 12.0, 0, 5 / 12.0, 1 })); },
        // Each of the other things a sprite's look is made of, alone.
        [&](int f) { swaying->setValue(float(f % 3), "shift"); },
        [&](int f) { swaying->effect()->uniforms.set("lower", float(f % 2)); },
        [&](int f) {
            sprites[5]->setColorBlendFactor(0.6);
            sprites[5]->setColor({ f % 3 * 0.4, 0.5, 0.2, 1 });
        },
        [&](int f) { sprites[2]->setAnchorPoint({ f % 2 * 0.25, 0 }); },
        [&](int f) { sprites[4]->setSize({ 4.0 + f % 3, 3 }); },
        [&](int f) { group->setPosition({ 6.0 + f % 3, 20 - f % 2 * 0.5 }); },
        // Clear now and then: what lies under it goes and comes back.
        [&](int f) { group->setAlpha(f % 3 * 0.5); },
        [&](int f) { innerChild->setPosition({ 5.0 + f % 2, 1 }); },
        [&](int f) { inner->setXScale(f % 2 ? -1 : 1); },
        [&](int f) { group->setHidden(f % 4 == 1); },
        [&](int f) { label->setText(f % 2 ? "ab" : "a"); },
        [&](int f) { shape->setFillColor({ 0.2, f % 2 * 0.8, 0.4, 1 }); },
        [&](int f) { innerChild->setZPosition(f % 2 ? -2 : 0); },
        // Looks that change in a frame that also changes what draws.
        [&](int f) {
            sprites[3]->setPosition({ 22.0 + f % 2, 15 });
            innerChild->setHidden(f % 2 == 0);
        },
    };
    Image kept = Image::blank(96, 64);
    DeviceBuffer target { kept.pixels.data(), 96, 64, 96 * 4, PixelOrder::bgra, true };
    Renderer renderer;
    for (int f = 0; f < 80; ++f) {
        changes[std::size_t(f) % std::size(changes)](f);
        scene->step(f * 0.3);
        ASSERT_TRUE(renderer.render(*scene, target, 2).ok());
        Image fresh = Image::blank(96, 64);
        ASSERT_TRUE(Renderer().render(*scene, { fresh.pixels.data(), 96, 64, 96 * 4, PixelOrder::bgra }, 2).ok());
        ASSERT_EQ(kept, fresh) << "frame " << f;
    }
}

}

TEST(StageDamage, KeptBufferFramesEqualFullRedraws)
{
    // The sprites lie at depths 0, 1 and 2, one crossing 1.5 and another going from 0 to 5.
    const std::vector<double> depthCases[] = { {}, { -10 }, { 1.5 }, { 10 }, { 0.5, 1.5 }, { 1.5, 0.5, 1.5 }, { -10, 0.5, 2.5, 10 } };
    for (const std::vector<double>& keptDepths : depthCases) {
        std::string depths;
        for (double depth : keptDepths)
            depths += std::to_string(depth) + " ";
        SCOPED_TRACE("kept depths: " + depths);
        expectKeptFramesEqualFullRedraws(keptDepths);
    }
}

// Sprites come and go from frame to frame, a new one taking the record a gone one left: a turned
// one with the parts it may change, one through an effect with its attributes, one of small
// texels kept to compare, moving by whole texels and now and then put last among the others, a
// plain one, and a crowd. Nothing a record held for one sprite is taken for the next.
TEST(StageDamage, RecordsLeftByGoneSpritesHoldNothingForTheNext)
{
    constexpr int width = 64, height = 48;
    auto scene = blackScene(width, height);
    addStripedBackdrop(*scene, width, height, -1);
    auto turned = std::make_shared<SpriteNode>(stripes(12, 10));
    turned->setZRotation(0.5);
    auto swaying = steppingSprite();
    auto texels = std::make_shared<SpriteNode>(stripes(10, 8));
    texels->setAnchorPoint({ 0, 0 });
    texels->setXScale(3);
    texels->setYScale(3);
    auto plain = plainSprite({ 0.2, 0.7, 0.3, 1 }, { 14, 9 }, { 0, 0 });
    const std::shared_ptr<SpriteNode> kinds[] = { turned, swaying, texels, plain };
    // More than come or change places in most frames: a crowd that comes, is put in the reverse
    // order, and goes, all at once, so that its sprites are looked for among all the last frame's.
    std::vector<std::shared_ptr<SpriteNode>> crowd;
    for (int k = 0; k < 12; ++k)
        crowd.push_back(plainSprite({ 0.1 * (k % 8), 0.3, 0.9 - 0.05 * k, 1 }, { 6, 5 }, { 2.0 + 4 * k, 2.0 + 3 * (k % 4) }));

    Image device = Image::blank(width, height);
    DeviceBuffer kept = keptOn(device);
    Renderer renderer;
    for (int f = 0; f < 40; ++f) {
        // Each kind shows in a pattern of its own, so that in most frames some go and others come.
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            bool shows = (f * int(k + 2) / 3 + int(k)) % 3 != 0;
            if (shows && !kinds[k]->parent())
                scene->addChild(kinds[k]);
            else if (!shows && kinds[k]->parent())
                kinds[k]->removeFromParent();
        }
        turned->setPosition({ 14.0 + f % 4, 20 });
        swaying->setPosition({ 30.0 + f % 3, 6 });
        texels->setPosition({ 3.0 * (f % 5), 15 });
        plain->setPosition({ 40, 10.0 + f % 4 });
        if (f % 3 == 2 && texels->parent()) {
            texels->removeFromParent();
            scene->addChild(texels);
        }
        if (f % 4 == 1) {
            for (const auto& sprite : crowd)
                scene->addChild(sprite);
        } else if (f % 4 == 2) {
            for (auto sprite = crowd.rbegin(); sprite != crowd.rend(); ++sprite) {
                (*sprite)->removeFromParent();
                scene->addChild(*sprite);
            }
        } else if (f % 4 == 3) {
            for (const auto& sprite : crowd)
                sprite->removeFromParent();
        }
        scene->step(f * 0.4);
        ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
        ASSERT_EQ(device, renderAt(*scene, width, height)) << "frame " << f;
    }
}

// While its effect says a sprite's output holds, a frame does not ask what changed; at the moment
// the hold ends (a step, exactly on a whole second) and once time goes back before its start it
// asks again. Each frame equals one drawn whole, and the frames ask less often than the same
// frames of an effect that does not tell how long it holds.
TEST(StageDamage, AnEffectIsAskedWhatChangedOnlyOnceItsOutputMayHaveChanged)
{
    constexpr int width = 24, height = 16;
    const double times[] = { 0, 0.25, 0.5, 0.75, 1, 1.25, 0.5, 0.75, 2, 2.5, 2.75, 3, 3.5 };
    auto asksOver = [&](bool tellsHold) {
        auto scene = blackScene(width, height);
        auto sprite = steppingSprite();
        sprite->setPosition({ 5, 4 });
        scene->addChild(sprite);
        if (!tellsHold)
            sprite->effect()->holdsUntil = nullptr;
        int asks = 0;
        auto changes = sprite->effect()->changes;
        sprite->effect()->changes = [&asks, changes](const EffectContext& context, double since, std::vector<Rect>& changed) {
            ++asks;
            changes(context, since, changed);
        };
        Image device = Image::blank(width, height);
        DeviceBuffer kept = keptOn(device);
        Renderer renderer;
        for (double time : times) {
            scene->step(time);
            EXPECT_TRUE(renderer.render(*scene, kept, 1).ok());
            EXPECT_EQ(device, renderAt(*scene, width, height)) << "at " << time << (tellsHold ? "" : " without a hold");
        }
        return asks;
    };
    int asksWithoutHold = asksOver(false);
    int asksWithHold = asksOver(true);
    EXPECT_GT(asksWithHold, 0);
    EXPECT_LE(asksWithHold + 5, asksWithoutHold) << "frames within a hold do not ask";
}

TEST(StageDamage, FramesThatChangeNothingWriteNothing)
{
    auto scene = blackScene(64, 32);
    auto sprite = plainSprite({ 1, 0, 0, 1 }, { 1, 1 }, { 0, 0 });
    scene->addChild(sprite);
    Image device = Image::blank(128, 64);
    DeviceBuffer kept = keptOn(device);
    Renderer renderer;
    ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
    ASSERT_EQ(renderer.lastDamage().size(), 1u);
    EXPECT_EQ(renderer.lastDamage()[0], (PixelBox { 0, 0, 128, 64 }));

    for (int i = 0; i < 3; ++i) {
        scene->step(i);
        ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
        EXPECT_TRUE(renderer.lastDamage().empty());
    }

    // Moved: where it was and where it is, and nothing of the rest of the buffer.
    sprite->setPosition({ 40, 24 });
    std::fill(device.pixels.begin(), device.pixels.begin() + 4, std::uint8_t(7));
    ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
    // Two tiles' worth of device pixels at most, and something.
    auto expectSmallDamage = [&] {
        long long written = 0;
        for (const PixelBox& box : renderer.lastDamage())
            written += box.area();
        EXPECT_GT(written, 0);
        EXPECT_LE(written, 2 * (Damage::tileSide * 2) * (Damage::tileSide * 2));
        EXPECT_EQ(device.pixel(0, 0)[0], 7);
    };
    expectSmallDamage();
    EXPECT_EQ(pixelAt(device, 80, 14), red);
    EXPECT_EQ(pixelAt(device, 0, 63), black);

    // Passed in depth by another sprite far from it: where one of the two lies, not the whole
    // buffer.
    auto other = plainSprite({ 0, 0, 1, 1 }, { 1, 1 }, { 4, 4 });
    other->setZPosition(-1);
    scene->addChild(other);
    ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
    other->setZPosition(2);
    ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
    expectSmallDamage();
    EXPECT_EQ(pixelAt(device, 8, 54), blue);

    // A buffer that does not hold the last frame is drawn whole.
    kept.holdsLastFrame = false;
    ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
    ASSERT_EQ(renderer.lastDamage().size(), 1u);
    EXPECT_EQ(device, renderAt(*scene, 128, 64, 2));

    // A post effect that depends on time redraws everything every frame.
    kept.holdsLastFrame = true;
    auto post = std::make_shared<PostEffect>();
    post->function = [](const PostEffectContext& context, const Image& source, Image& target) {
        auto shade = std::uint8_t(std::fmod(context.time, 1) * 255);
        for (const PixelBox& region : context.regions) {
            for (int y = region.top; y < region.bottom; ++y) {
                for (int x = region.left; x < region.right; ++x) {
                    std::copy_n(source.pixel(x, y), 4, target.pixel(x, y));
                    target.pixel(x, y)[2] = shade;
                }
            }
        }
    };
    scene->postEffect = post;
    for (double time : { 3.25, 3.5 }) {
        scene->step(time);
        ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
        ASSERT_EQ(renderer.lastDamage().size(), 1u);
        EXPECT_EQ(renderer.lastDamage()[0], (PixelBox { 0, 0, 128, 64 }));
        EXPECT_EQ(device, renderAt(*scene, 128, 64, 2));
    }

    // Of those pixels, only the ones whose output changed are shown again: here the left quarter.
    auto leftward = std::make_shared<PostEffect>();
    leftward->function = [](const PostEffectContext& context, const Image& source, Image& target) {
        auto shade = std::uint8_t(std::fmod(context.time, 1) * 255);
        for (const PixelBox& region : context.regions) {
            for (int y = region.top; y < region.bottom; ++y) {
                for (int x = region.left; x < region.right; ++x) {
                    std::copy_n(source.pixel(x, y), 4, target.pixel(x, y));
                    if (x < 16)
                        target.pixel(x, y)[2] = shade;
                }
            }
        }
    };
    scene->postEffect = leftward;
    const struct {
        double time;
        long long written;
    } shades[] = { { 3.25, 128 * 64 }, { 3.5, 32 * 64 }, { 3.75, 32 * 64 } };
    for (const auto& shade : shades) {
        scene->step(shade.time);
        ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
        long long written = 0;
        for (const PixelBox& box : renderer.lastDamage())
            written += box.area();
        EXPECT_EQ(written, shade.written) << shade.time;
        EXPECT_EQ(device, renderAt(*scene, 128, 64, 2)) << shade.time;
    }

    // One that says when its time moves on: nothing between its steps, all of it at a step.
    auto stepped = std::make_shared<PostEffect>();
    stepped->timeChanges = [](double then, double now) { return std::floor(then) != std::floor(now); };
    stepped->function = [](const PostEffectContext& context, const Image& source, Image& target) {
        for (const PixelBox& region : context.regions) {
            for (int y = region.top; y < region.bottom; ++y) {
                for (int x = region.left; x < region.right; ++x) {
                    std::copy_n(source.pixel(x, y), 4, target.pixel(x, y));
                    target.pixel(x, y)[2] = std::uint8_t(std::floor(context.time) * 50);
                }
            }
        }
    };
    scene->postEffect = stepped;
    const struct {
        double time;
        bool whole;
    } steps[] = { { 4.0, true }, { 4.5, false }, { 4.99, false }, { 5.01, true }, { 5.5, false } };
    for (const auto& step : steps) {
        scene->step(step.time);
        ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
        EXPECT_EQ(renderer.lastDamage().size(), step.whole ? 1u : 0u) << step.time;
        EXPECT_EQ(device, renderAt(*scene, 128, 64, 2)) << step.time;
    }
}

// A sprite shown with another texture of the same size is drawn again only around the texels
// that differ, and the frame is what drawing it whole gives.
TEST(StageDamage, AnotherTextureOfTheSameSizeDamagesOnlyTheTexelsThatDiffer)
{
    auto scene = blackScene(64, 32);
    std::vector<Pixel> texels(std::size_t(16) * 8, Pixel { 20, 40, 60, 255 });
    auto sprite = std::make_shared<SpriteNode>(textureOf(16, 8, texels), Size { 48, 24 });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setPosition({ 8, 4 });
    scene->addChild(sprite);
    Image device = Image::blank(128, 64);
    DeviceBuffer kept = keptOn(device);
    Renderer renderer;
    ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());

    struct Change {
        std::vector<std::pair<int, int>> texels; // (column, row from the top) made red
        int boxes;
    };
    // A texel is 3 x 3 art pixels; with the pixels on either edge of it, 5 x 5 reach into at
    // most 3 x 3 tiles, of 2 x 2 device pixels each art pixel. The whole sprite is 4608.
    constexpr long long mostPerBox = (3 * Damage::tileSide * 2) * (3 * Damage::tileSide * 2);
    const Change changes[] = {
        { {}, 0 },
        { { { 3, 2 } }, 1 },
        // Two far apart on one row, and a third on another.
        { { { 0, 0 }, { 15, 0 }, { 7, 7 } }, 3 },
    };
    for (const Change& change : changes) {
        std::vector<Pixel> changed = texels;
        for (auto [column, row] : change.texels)
            changed[std::size_t(row) * 16 + std::size_t(column)] = { 255, 0, 0, 255 };
        sprite->setTexture(textureOf(16, 8, changed));
        ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
        long long written = 0;
        for (const PixelBox& box : renderer.lastDamage())
            written += box.area();
        EXPECT_LE(written, change.boxes * mostPerBox) << change.texels.size() << " texels";
        EXPECT_EQ(written > 0, !change.texels.empty()) << change.texels.size() << " texels";
        EXPECT_EQ(device, renderAt(*scene, 128, 64, 2)) << change.texels.size() << " texels";
        // Back to the plain texture, drawn again where it changed.
        sprite->setTexture(textureOf(16, 8, texels));
        ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
        EXPECT_EQ(device, renderAt(*scene, 128, 64, 2)) << change.texels.size() << " texels, back";
    }
}

// Animations show the same textures over and over: each sprite's frames, in turn and in place,
// change the pixels they changed before there, and after a move where it stands now; another
// sprite showing the same frames elsewhere changes its own pixels.
TEST(StageDamage, AnimationFramesRedrawWhereEachSpriteStands)
{
    auto scene = blackScene(64, 32);
    std::vector<TexturePtr> frames;
    for (int k = 0; k < 3; ++k) {
        std::vector<Pixel> texels(std::size_t(8) * 6, Pixel { 20, 40, 60, 255 });
        texels[std::size_t(k) * 9] = { 255, 0, 0, 255 };
        texels[std::size_t(40 - k * 5)] = { 0, 255, 0, 255 };
        frames.push_back(textureOf(8, 6, texels));
    }
    std::vector<std::shared_ptr<SpriteNode>> sprites;
    for (Point at : { Point { 4, 4 }, Point { 30, 14 } }) {
        auto sprite = std::make_shared<SpriteNode>(frames[0], Size { 16, 12 });
        sprite->setAnchorPoint({ 0, 0 });
        sprite->setPosition(at);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    Image device = Image::blank(128, 64);
    DeviceBuffer kept = keptOn(device);
    Renderer renderer;
    for (int f = 0; f < 24; ++f) {
        if (f == 12)
            sprites[0]->setPosition({ 9, 7 });
        sprites[0]->setTexture(frames[std::size_t(f % 3)]);
        // The other one shows each frame after each of the others.
        constexpr std::size_t shown[] = { 0, 1, 2, 0, 2, 1 };
        sprites[1]->setTexture(frames[shown[f % 6]]);
        ASSERT_TRUE(renderer.render(*scene, kept, 2).ok());
        ASSERT_EQ(device, renderAt(*scene, 128, 64, 2)) << "frame " << f;
    }
}

// Sprites moved by whole pixels, a plain one and one whose texture is clear around its middle,
// are drawn again where they cover as they come into the view past its edges and go out of it:
// each frame is what drawing it whole gives.
TEST(StageDamage, SpritesMovedByWholePixelsPastTheViewsEdgesAreDrawnWhereTheyCover)
{
    constexpr int width = 64, height = 48;
    std::vector<Pixel> ringed(std::size_t(24) * 24, clear);
    for (int y = 6; y < 18; ++y) {
        for (int x = 4; x < 20; ++x)
            ringed[std::size_t(y) * 24 + std::size_t(x)] = { std::uint8_t(x * 10), 200, std::uint8_t(y * 10), 255 };
    }
    struct Case {
        const char* name;
        Point start;
        Point step;
    };
    const Case cases[] = {
        { "in past the left edge", { -22, 10 }, { 5, 0 } },
        { "out past the right edge", { 36, 10 }, { 5, 0 } },
        { "in past the bottom", { 20, -22 }, { 0, 5 } },
        { "out past the top", { 20, 20 }, { 0, 5 } },
        { "out past a corner", { 30, 16 }, { 6, 5 } },
    };
    for (const Case& test : cases) {
        for (bool textured : { false, true }) {
            SCOPED_TRACE(std::string(test.name) + (textured ? ", textured" : ", plain"));
            auto scene = blackScene(width, height);
            addStripedBackdrop(*scene, width, height, -1);
            auto sprite = textured ? std::make_shared<SpriteNode>(textureOf(24, 24, ringed)) : plainSprite({ 0.9, 0.2, 0.1, 1 }, { 24, 24 }, {});
            sprite->setAnchorPoint({ 0, 0 });
            sprite->setPosition(test.start);
            scene->addChild(sprite);
            Image device = Image::blank(width, height);
            DeviceBuffer kept = keptOn(device);
            Renderer renderer;
            ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
            for (int step = 0; step < 8; ++step) {
                sprite->setPosition({ sprite->position().x + test.step.x, sprite->position().y + test.step.y });
                ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
                ASSERT_EQ(device, renderAt(*scene, width, height)) << "step " << step;
            }
        }
    }
}

// A sprite that only moves by whole texels is drawn again only where its pixels change: around
// the edges of its texels' colours, and where it covers only one of its two places. Each frame is
// what drawing it whole gives, and with a texture of one colour it writes far less than its two
// places; over and under other sprites, in each blend mode, mirrored, stretched, tinted and
// faded, at and past the view's edges, with steps repeated from other places.
TEST(StageDamage, MovedSpritesDamageOnlyThePixelsTheyChange)
{
    constexpr int width = 128, height = 96;
    // 32 x 24 texels: one colour, or stripes of colours with clear and half-clear texels.
    auto uniform = textureOf(32, 24, std::vector<Pixel>(32 * 24, Pixel { 30, 90, 150, 255 }));
    std::vector<Pixel> varied;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            auto alpha = std::uint8_t((x + 2 * y) % 7 == 0 ? 0 : (x * y) % 5 == 1 ? 128
                                                                                  : 255);
            auto shade = std::uint8_t(std::min<int>(alpha, (x / 4) * 30 + (y / 4) * 20));
            varied.push_back(alpha == 0 ? clear : Pixel { shade, std::uint8_t(alpha / 2), std::uint8_t(alpha - shade / 2), alpha });
        }
    }
    auto stripy = textureOf(32, 24, varied);
    struct Case {
        const char* name;
        TexturePtr texture;
        double xScale;
        double yScale;
        BlendMode blend;
        Point start;
        // Texels right and up, each taken in turn.
        std::vector<std::pair<int, int>> steps;
    };
    const std::vector<std::pair<int, int>> across { { 1, 0 }, { 1, 0 }, { 1, 0 }, { 2, 0 } };
    const std::vector<std::pair<int, int>> mixed { { 1, 0 }, { 0, 1 }, { 1, 1 }, { -1, 0 }, { 0, -2 }, { -1, -1 }, { 1, 0 }, { 0, 1 } };
    const Case cases[] = {
        { "across, scale 1", uniform, 1, 1, BlendMode::alpha, { 10, 10 }, across },
        { "across, scale 2", uniform, 2, 2, BlendMode::alpha, { 10, 10 }, across },
        { "across, scale 3", uniform, 3, 3, BlendMode::alpha, { 2, 5 }, across },
        { "up and down, back and forth", uniform, 2, 2, BlendMode::alpha, { 12, 9 }, mixed },
        { "varied texels", stripy, 2, 2, BlendMode::alpha, { 12, 9 }, mixed },
        { "varied texels, scale 3", stripy, 3, 3, BlendMode::alpha, { 5, 4 }, mixed },
        { "mirrored", stripy, -2, 2, BlendMode::alpha, { 80, 9 }, mixed },
        { "upside down", stripy, 2, -2, BlendMode::alpha, { 12, 60 }, mixed },
        { "stretched across", stripy, 3, 1, BlendMode::alpha, { 6, 20 }, mixed },
        // Every other texel edge on pixel centres, moved two texels at a time.
        { "a texel and a half wide", stripy, 1.5, 1.5, BlendMode::alpha, { 10, 9 }, { { 2, 0 }, { 0, 2 }, { -2, 2 }, { 2, -2 } } },
        { "added", stripy, 2, 2, BlendMode::add, { 12, 9 }, mixed },
        { "multiplied", stripy, 2, 2, BlendMode::multiply, { 12, 9 }, mixed },
        { "multiplied twice", stripy, 2, 2, BlendMode::multiplyX2, { 12, 9 }, mixed },
        { "partly off the view", stripy, 2, 2, BlendMode::alpha, { -16, -12 }, mixed },
        { "along the view's top edge", uniform, 2, 2, BlendMode::alpha, { 20, 48 }, across },
        { "out past the right edge", stripy, 2, 2, BlendMode::alpha, { 72, 20 }, { { 3, 0 }, { 5, 0 }, { 1, 1 }, { -2, 0 } } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto scene = blackScene(width, height);
        addStripedBackdrop(*scene, width, height, -2);
        // One sprite under the moving one and one over it, half-clear, where it passes.
        auto under = plainSprite({ 0.9, 0.1, 0.1, 1 }, { 20, 60 }, { 52, 8 });
        under->setZPosition(-1);
        scene->addChild(under);
        auto over = plainSprite({ 0.1, 0.9, 0.1, 0.5 }, { 60, 12 }, { 16, 40 });
        over->setZPosition(1);
        scene->addChild(over);
        auto sprite = std::make_shared<SpriteNode>(test.texture);
        sprite->setAnchorPoint({ 0, 0 });
        sprite->setXScale(test.xScale);
        sprite->setYScale(test.yScale);
        sprite->setBlendMode(test.blend);
        sprite->setColor({ 0.2, 0.3, 0.9, 1 });
        sprite->setColorBlendFactor(0.4);
        sprite->setAlpha(0.8);
        sprite->setPosition(test.start);
        scene->addChild(sprite);

        Image device = Image::blank(width, height);
        DeviceBuffer kept = keptOn(device);
        Renderer renderer;
        ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
        // The pixels of its place on the view, which a move drawn whole writes at both places.
        auto placeArea = [&] {
            Rect frame = sprite->frame();
            auto edge = [](double at, int most) { return std::clamp(firstCovered(at), 0, most); };
            long long across = edge(frame.maxX(), width) - edge(frame.minX(), width);
            long long down = edge(frame.maxY(), height) - edge(frame.minY(), height);
            return across * down;
        };
        for (std::size_t step = 0; step < test.steps.size(); ++step) {
            long long before = placeArea();
            auto [right, up] = test.steps[step];
            sprite->setPosition({ sprite->position().x + (right * std::abs(test.xScale)), sprite->position().y });
            sprite->setPosition({ sprite->position().x, sprite->position().y + (up * std::abs(test.yScale)) });
            ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
            ASSERT_EQ(device, renderAt(*scene, width, height)) << "step " << step;
            long long written = 0;
            for (const PixelBox& box : renderer.lastDamage())
                written += box.area();
            if (test.texture == uniform) {
                EXPECT_LE(written * 2, before + placeArea()) << "step " << step;
            }
        }
    }
}

// A blot of three levels (a solid middle, two fainter rings with wavy edges) stepping by one
// texel each way draws again only around its level edges, in about as many tiles as they meet:
// large and small, its texel edges on the damage's tiles and between them, and a step of nothing
// writes nothing. Each frame is what drawing it whole gives.
TEST(StageDamage, ASteppingBlotDamagesTheTilesAroundItsLevelEdges)
{
    constexpr int width = 288, height = 192, columns = 80, rows = 48;
    std::vector<Pixel> texels;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            double dx = (x - columns / 2.0) / (columns / 2.0 - 2);
            double dy = (y - rows / 2.0) / (rows / 2.0 - 2);
            double d = dx * dx + dy * dy + 0.2 * std::sin(x / 5.0) * std::cos(y / 4.0);
            auto alpha = std::uint8_t(d < 0.6 ? 255 : d < 0.82 ? 160
                    : d < 1                                    ? 80
                                                               : 0);
            texels.push_back({ std::uint8_t(alpha / 4), std::uint8_t(alpha / 3), std::uint8_t(alpha / 2), alpha });
        }
    }
    auto blot = textureOf(columns, rows, texels);
    const std::vector<std::pair<int, int>> steps { { 1, 0 }, { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 }, { 1, 1 }, { 0, 0 }, { -1, -1 } };
    struct Case {
        const char* name;
        double scale;
        Point start;
    };
    const Case cases[] = {
        { "large, texel edges on tiles", 3, { 20, 24 } },
        { "large, texel edges between tiles", 3, { 21, 26 } },
        { "small, texel edges on tiles", 1, { 100, 60 } },
        { "small, texel edges between tiles", 1, { 103, 62 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto scene = blackScene(width, height);
        addStripedBackdrop(*scene, width, height, -1);
        auto sprite = std::make_shared<SpriteNode>(blot);
        sprite->setAnchorPoint({ 0, 0 });
        sprite->setScale(test.scale);
        sprite->setColor({ 0.08, 0.1, 0.2, 1 });
        sprite->setColorBlendFactor(1);
        sprite->setPosition(test.start);
        scene->addChild(sprite);

        Image device = Image::blank(width, height);
        DeviceBuffer kept = keptOn(device);
        Renderer renderer;
        ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
        for (std::size_t step = 0; step < steps.size(); ++step) {
            Image before = device;
            auto [right, up] = steps[step];
            sprite->setPosition({ sprite->position().x + right * test.scale, sprite->position().y + up * test.scale });
            ASSERT_TRUE(renderer.render(*scene, kept, 1).ok());
            ASSERT_EQ(device, renderAt(*scene, width, height)) << "step " << step;
            // The tiles holding a pixel that changed.
            std::vector<bool> changed(std::size_t(width / Damage::tileSide) * std::size_t(height / Damage::tileSide));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (pixelAt(device, x, y) != pixelAt(before, x, y))
                        changed[std::size_t(y / Damage::tileSide * (width / Damage::tileSide) + x / Damage::tileSide)] = true;
                }
            }
            auto changedTiles = (long long)std::count(changed.begin(), changed.end(), true);
            long long written = 0;
            for (const PixelBox& box : renderer.lastDamage())
                written += box.area();
            EXPECT_EQ(written == 0, changedTiles == 0) << "step " << step;
            // Its two places drawn whole would write several times as much.
            EXPECT_LE(written, 5 * changedTiles * Damage::tileSide * Damage::tileSide / 2) << "step " << step;
        }
    }
}
