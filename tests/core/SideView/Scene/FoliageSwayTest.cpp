#include "core/SideView/Scene/FoliageSway.h"

#include "PictureFixtures.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dioravel {
namespace {

using test::paint;

std::uint8_t maskAt(const Image& mask, int x, int row)
{
    return mask.pixel(x, row)[0];
}

TEST(FoliageSway, FoliageColours)
{
    struct Case {
        std::uint8_t r, g, b;
        bool foliage;
    };
    const Case cases[] = {
        { 0, 200, 0, false }, // saturation 1 is above 0.97
        { 40, 200, 60, true }, // green
        { 230, 140, 40, true }, // bright autumn orange
        { 60, 36, 10, false }, // the same hue too dark for autumn
        { 25, 20, 5, false }, // nothing below 30 is foliage
        { 120, 120, 120, false }, // grey
        { 200, 40, 40, false }, // red, hue below 12
        { 60, 60, 200, false }, // blue
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoliageSway::isFoliage(c.r, c.g, c.b), c.foliage) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(FoliageSway, ACrownRampsFromItsTopRowAndSpreads)
{
    Image picture = Image::blank(20, 20);
    paint(picture, 5, 5, 6, 9, test::leafGreen); // rows 5...13
    Image mask = FoliageSway::autoMask(picture);
    ASSERT_EQ(mask.width, 20);
    EXPECT_EQ(maskAt(mask, 7, 5), 255);
    EXPECT_EQ(maskAt(mask, 7, 4), 255); // the spread reaches outside
    EXPECT_EQ(maskAt(mask, 4, 4), 255); // diagonally too
    EXPECT_EQ(maskAt(mask, 7, 6), 255); // next to the top row
    // Row 9, four rows above the bottom of eight: round(255 * 0.5^1.5) before the spread, then
    // the row above (row 8: 0.625^1.5) wins.
    EXPECT_EQ(maskAt(mask, 7, 9), 126);
    EXPECT_EQ(maskAt(mask, 7, 13), 11); // the bottom row takes its upper neighbour's value: 0.125^1.5
    EXPECT_EQ(maskAt(mask, 7, 15), 0);
    EXPECT_EQ(mask.pixel(7, 15)[3], 255);
}

TEST(FoliageSway, ShortPatchesGetNoRamp)
{
    Image picture = Image::blank(10, 10);
    paint(picture, 2, 2, 4, 3, test::leafGreen); // bottommost - topmost = 2
    Image mask = FoliageSway::autoMask(picture);
    for (int row = 0; row < 10; ++row) {
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(maskAt(mask, x, row), 0);
    }
}

TEST(FoliageSway, SearchRectanglesAndCrownLimits)
{
    Image picture = Image::blank(300, 20);
    paint(picture, 2, 2, 6, 10, test::leafGreen);
    paint(picture, 20, 2, 141, 10, test::leafGreen);

    const Rect within[] { { -10, -10, 15, 40 }, { 30, 0, 0, 20 } };
    Image clipped = FoliageSway::autoMask(picture, std::span<const Rect>(within));
    EXPECT_EQ(maskAt(clipped, 3, 2), 255); // columns 0...4 of the first plant
    EXPECT_EQ(maskAt(clipped, 7, 2), 0);
    EXPECT_EQ(maskAt(clipped, 30, 2), 0); // a rectangle of zero width marks nothing

    Image crowns = FoliageSway::autoMask(picture, std::nullopt, FoliageSway::CrownLimit { 140, 100, 100000, 100 });
    EXPECT_EQ(maskAt(crowns, 4, 2), 255);
    EXPECT_EQ(maskAt(crowns, 80, 2), 0); // 141 wide
}

TEST(FoliageSway, ShiftIsWholePixelsWithinTheAmplitude)
{
    for (double time : { 0.0, 0.7, 3.3, 10.1 }) {
        EXPECT_EQ(FoliageSway::shift(time, 100.5f, 50.5f, 0, 3), 0);
        int full = FoliageSway::shift(time, 100.5f, 50.5f, 1, 3);
        EXPECT_LE(std::abs(full), 3);
    }
}

// A 4 x 1 picture of red, green, blue and white: where a pixel came from shows in its colour.
Image fourColours()
{
    Image picture = Image::blank(4, 1);
    paint(picture, 0, 0, 1, 1, { 255, 0, 0, 255 });
    paint(picture, 1, 0, 1, 1, { 0, 255, 0, 255 });
    paint(picture, 2, 0, 1, 1, { 0, 0, 255, 255 });
    paint(picture, 3, 0, 1, 1, { 255, 255, 255, 255 });
    return picture;
}

// Draws a 4 x 1 sprite through the renderer: the first pixel shows where the texture moved.
Image drawn(SpriteNode& sprite, double time)
{
    Scene scene({ 4, 1 });
    scene.addChild(sprite.shared_from_this());
    scene.step(0);
    scene.step(time);
    Renderer renderer;
    auto image = renderer.render(scene, 4, 1, 1);
    EXPECT_TRUE(image.ok());
    sprite.removeFromParent();
    return image.ok() ? *image : Image {};
}

TEST(FoliageSway, EffectTintsLikeTheStage)
{
    Image picture = Image::blank(4, 1);
    paint(picture, 0, 0, 4, 1, { 200, 100, 50, 255 });
    auto texture = Texture::make(picture);
    auto plain = std::make_shared<SpriteNode>(texture);
    plain->setAnchorPoint({ 0, 0 });
    plain->setColor({ 0.1, 0.14, 0.4, 1 });
    plain->setColorBlendFactor(0.55);
    auto swaying = std::make_shared<SpriteNode>(texture);
    swaying->setAnchorPoint({ 0, 0 });
    swaying->setColor(plain->color());
    swaying->setColorBlendFactor(plain->colorBlendFactor());
    FoliageSway::attach(*swaying, FoliageSway::texture(Image::blank(4, 1)), 1);
    EXPECT_EQ(drawn(*swaying, 1), drawn(*plain, 1));
}

TEST(FoliageSway, SyncTintFollowsTheSprite)
{
    SpriteNode sprite;
    auto effect = FoliageSway::attach(sprite, FoliageSway::texture(Image::blank(2, 2)), 1);
    EXPECT_EQ(effect->uniforms.get<Vec2>("u_texel"), (Vec2 { 1.0f / 896, 1.0f / 512 }));
    EXPECT_EQ(effect->uniforms.get<Vec4>("u_tint"), (Vec4 { 0, 0, 0, 0 }));

    sprite.setColor({ 0.5, 0.25, 1, 1 });
    sprite.setColorBlendFactor(0.5);
    FoliageSway::syncTint(sprite);
    EXPECT_EQ(effect->uniforms.get<Vec4>("u_tint"), (Vec4 { 0.5f, 0.25f, 1, 0.5f }));

    sprite.setColorBlendFactor(0);
    FoliageSway::syncTint(sprite);
    EXPECT_EQ(effect->uniforms.get<Vec4>("u_tint"), (Vec4 { 0, 0, 0, 0 }));

    SpriteNode bare;
    FoliageSway::syncTint(bare); // no effect: nothing happens
    EXPECT_FALSE(bare.effect());

    SpriteNode odd;
    auto unusable = FoliageSway::attach(odd, FoliageSway::texture(Image::blank(2, 2)), 1, Size { 0, std::nan("") });
    EXPECT_EQ(unusable->uniforms.get<Vec2>("u_texel"), (Vec2 { 1.0f / 896, 1.0f / 512 }));
}

TEST(FoliageSway, AmplitudesThatAreNotNumbersOrHugeStayHarmless)
{
    Image picture = Image::blank(4, 1);
    test::paint(picture, 0, 0, 4, 1, { 10, 20, 30, 255 });
    Image full = Image::blank(4, 1);
    test::paint(full, 0, 0, 4, 1, { 255, 255, 255, 255 });
    for (float amp : { std::nanf(""), 1e30f, -1e30f, std::numeric_limits<float>::infinity() }) {
        auto sprite = std::make_shared<SpriteNode>(Texture::make(picture));
        sprite->setAnchorPoint({ 0, 0 });
        FoliageSway::attach(*sprite, FoliageSway::texture(full), amp);
        Image image = drawn(*sprite, 0.5);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, 0)[2], 30) << amp;
    }
}

TEST(FoliageSway, MaskedPixelsMoveByWholePixels)
{
    Image picture = fourColours();
    Image full = Image::blank(4, 1);
    paint(full, 0, 0, 4, 1, { 255, 255, 255, 255 });
    auto sprite = std::make_shared<SpriteNode>(Texture::make(picture));
    sprite->setAnchorPoint({ 0, 0 });
    FoliageSway::attach(*sprite, FoliageSway::texture(full), 1);
    for (double time : { 0.5, 2.0, 4.0 }) {
        int moved = FoliageSway::shift(time, 2.5f, 0.5f, 1, 1);
        Image image = drawn(*sprite, time);
        int source = std::clamp(2 - moved, 0, 3);
        EXPECT_EQ(image.pixel(2, 0)[0], picture.pixel(source, 0)[0]) << time;
        EXPECT_EQ(image.pixel(2, 0)[2], picture.pixel(source, 0)[2]) << time;
    }

    // Stretched to twice its width, each picture pixel covers two drawn pixels that move together.
    sprite->setSize({ 8, 1 });
    Scene scene({ 8, 1 });
    scene.addChild(sprite);
    scene.step(0);
    scene.step(0.5);
    Renderer renderer;
    auto image = renderer.render(scene, 8, 1, 1);
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(FoliageSway::shift(0.5, 2.5f, 0.5f, 1, 1), 1);
    int source = 1;
    for (int x : { 4, 5 })
        EXPECT_EQ(image->pixel(x, 0)[2], picture.pixel(source, 0)[2]) << x;
}

// Stepped, the sway shows at any time what it shows at the start of that time's step.
TEST(FoliageSway, SteppedSwayShowsItsStepsStart)
{
    Image picture = fourColours();
    Image full = Image::blank(4, 1);
    paint(full, 0, 0, 4, 1, { 255, 255, 255, 255 });
    auto texture = Texture::make(picture);
    auto stepped = std::make_shared<SpriteNode>(texture);
    stepped->setAnchorPoint({ 0, 0 });
    stepped->setEffect(FoliageSway::stepped(FoliageSway::attach(*stepped, FoliageSway::texture(full), 1), 10));
    auto everyFrame = std::make_shared<SpriteNode>(texture);
    everyFrame->setAnchorPoint({ 0, 0 });
    FoliageSway::attach(*everyFrame, FoliageSway::texture(full), 1);
    int heldBack = 0;
    for (int frame = 0; frame < 120; ++frame) {
        double time = frame / 30.0;
        double stepStart = std::floor(time * 10) / 10;
        EXPECT_EQ(drawn(*stepped, time), drawn(*everyFrame, stepStart)) << time;
        heldBack += FoliageSway::shift(time, 2.5f, 0.5f, 1, 1) != FoliageSway::shift(stepStart, 2.5f, 0.5f, 1, 1);
    }
    // Some frames fall where the sway moved since its step started.
    EXPECT_GT(heldBack, 0);
}

// Drawn one texel per pixel, a cell whose shift changes but names a texel of the same bytes shows
// the same and is not reported as changed; one that names other bytes is.
TEST(FoliageSway, AShiftOntoTheSameColourChangesNothing)
{
    // Red, blue, blue, white; only the third cell sways, between the two blues and the white.
    Image picture = fourColours();
    paint(picture, 1, 0, 1, 1, { 0, 0, 255, 255 });
    Image mask = Image::blank(4, 1);
    paint(mask, 2, 0, 1, 1, { 255, 255, 255, 255 });
    auto texture = Texture::make(picture);
    auto sprite = std::make_shared<SpriteNode>(texture);
    sprite->setAnchorPoint({ 0, 0 });
    auto effect = FoliageSway::attach(*sprite, FoliageSway::texture(mask), 1, std::nullopt, FoliageSway::StillRows::throughEffect);
    int alike = 0;
    int unlike = 0;
    for (int frame = 1; frame < 240; ++frame) {
        double time = frame / 30.0;
        double since = (frame - 1) / 30.0;
        int source = 2 - FoliageSway::shift(time, 2.5f, 0.5f, 1, 1);
        int sourceBefore = 2 - FoliageSway::shift(since, 2.5f, 0.5f, 1, 1);
        if (source == sourceBefore)
            continue;
        std::vector<Rect> changed;
        effect->changes({ time, TextureSampler(texture.get(), {}), effect->uniforms, {} }, since, changed);
        bool sameBytes = std::equal(picture.pixel(source, 0), picture.pixel(source, 0) + 4, picture.pixel(sourceBefore, 0));
        EXPECT_EQ(changed.empty(), sameBytes) << time;
        if (sameBytes) {
            EXPECT_EQ(drawn(*sprite, time), drawn(*sprite, since)) << time;
        }
        (sameBytes ? alike : unlike) += 1;
    }
    EXPECT_GT(alike, 0);
    EXPECT_GT(unlike, 0);
}

// Drawn one texel per pixel, cells among texels of their own colour as far as they sway are left
// out of the sway: every cell still shows the texel its shift names, and what changes between
// two frames is reported, for red texels alone and side by side at several distances from
// green, at amplitudes that reach one texel and several.
TEST(FoliageSway, CellsAmongTheirOwnColourShowWhatTheirShiftsName)
{
    constexpr int width = 64;
    constexpr int height = 2;
    Image picture = Image::blank(width, height);
    Image mask = Image::blank(width, height);
    paint(picture, 0, 0, width, height, { 40, 160, 40, 255 });
    paint(mask, 0, 0, width, height, { 255, 255, 255, 255 });
    for (int x : { 10, 30, 31, 47 })
        paint(picture, x, 0, 1, 1, { 200, 30, 30, 255 });
    paint(picture, 20, 1, 1, 1, { 200, 30, 30, 255 });
    auto texture = Texture::make(picture);
    for (float amplitude : { 1.0f, 2.5f, 4.2f }) {
        auto sprite = std::make_shared<SpriteNode>(texture);
        auto effect = FoliageSway::attach(*sprite, FoliageSway::texture(mask), amplitude, std::nullopt,
            FoliageSway::StillRows::throughEffect);
        // What the cell at (column, picture row) shows at the time: the texel its own shift names.
        auto expected = [&](double time, int column, int row) {
            int shift = FoliageSway::shift(time, float(column) + 0.5f, float(height - 1 - row) + 0.5f, 1, amplitude);
            const std::uint8_t* texel = picture.pixel(std::clamp(column - shift, 0, width - 1), row);
            return Pixel { texel[0], texel[1], texel[2], texel[3] };
        };
        int reported = 0;
        for (int frame = 1; frame < 150; ++frame) {
            double time = frame / 30.0;
            double since = (frame - 1) / 30.0;
            EffectContext context { time, TextureSampler(texture.get(), {}), effect->uniforms, {} };
            std::vector<Rect> changed;
            effect->changes(context, since, changed);
            reported += int(changed.size());
            for (int row = 0; row < height; ++row) {
                std::vector<TexCoord> coords;
                for (int column = 0; column < width; ++column)
                    coords.push_back({ (float(column) + 0.5f) / width, (float(height - 1 - row) + 0.5f) / height });
                std::vector<Pixel> out(coords.size());
                effect->function(context, coords, out);
                for (int column = 0; column < width; ++column) {
                    ASSERT_EQ(out[std::size_t(column)], expected(time, column, row))
                        << "amplitude " << amplitude << " at " << time << ", cell " << column << ", " << row;
                    if (expected(time, column, row) == expected(since, column, row))
                        continue;
                    // A change shows only inside what was reported.
                    Point centre { (column + 0.5) / width, (height - 1 - row + 0.5) / height };
                    bool inside = std::any_of(changed.begin(), changed.end(), [&](const Rect& rect) {
                        return centre.x >= rect.minX() && centre.x < rect.maxX() && centre.y >= rect.minY() && centre.y < rect.maxY();
                    });
                    ASSERT_TRUE(inside) << "amplitude " << amplitude << " at " << time << ", cell " << column << ", " << row;
                }
            }
        }
        EXPECT_GT(reported, 0) << amplitude;
    }
}

// Every swaying cell of a picture drawn one pixel per cell shows the texel its own shift names:
// the shifts of a frame, worked out for many cells at once, are those of each cell alone, for a
// mask of every strength, amplitudes small and large, either way, at times early and late.
TEST(FoliageSway, EveryCellShiftsAsOneCellAloneDoes)
{
    constexpr int width = 64;
    constexpr int height = 8;
    // Each texel's red is its column.
    Image picture = Image::blank(width, height);
    Image mask = Image::blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            paint(picture, x, y, 1, 1, { std::uint8_t(x), std::uint8_t(y), 0, 255 });
            auto strength = std::uint8_t((x + y * width) % 256);
            paint(mask, x, y, 1, 1, { strength, strength, strength, 255 });
        }
    }
    auto texture = Texture::make(picture);
    for (float amplitude : { 0.6f, 1.0f, 2.5f, -3.0f, 7.5f }) {
        auto sprite = std::make_shared<SpriteNode>(texture);
        auto effect = FoliageSway::attach(*sprite, FoliageSway::texture(mask), amplitude, std::nullopt,
            FoliageSway::StillRows::throughEffect);
        int moved = 0;
        for (double time : { 0.0, 0.05, 0.1, 1.3, 2.7, 10.1, 0.7, 100.37, 1234.5 }) {
            EffectContext context { time, TextureSampler(texture.get(), {}), effect->uniforms, {} };
            for (int cellRow = 0; cellRow < height; ++cellRow) {
                std::vector<TexCoord> coords;
                for (int column = 0; column < width; ++column)
                    coords.push_back({ (float(column) + 0.5f) / width, (float(cellRow) + 0.5f) / height });
                std::vector<Pixel> out(coords.size());
                effect->function(context, coords, out);
                for (int column = 0; column < width; ++column) {
                    float strength = float(maskAt(mask, column, height - 1 - cellRow)) / 255.0f;
                    int shift = FoliageSway::shift(time, float(column) + 0.5f, float(cellRow) + 0.5f, strength, amplitude);
                    moved += shift != 0;
                    ASSERT_EQ(out[std::size_t(column)].r, std::clamp(column - shift, 0, width - 1))
                        << "amplitude " << amplitude << " at " << time << ", cell " << column << ", " << cellRow;
                }
            }
        }
        EXPECT_GT(moved, 0) << amplitude;
    }
}

// Drawn scaled, several pixels to a cell and a cell two texels wide, each pixel shows the texel at
// its place less its cell's shift: along a row left to right as the stage draws it, right to
// left, and at places in no order, some beyond the picture.
TEST(FoliageSway, ScaledPixelsShiftWithTheirCell)
{
    constexpr int width = 64;
    constexpr int height = 4;
    constexpr int cellColumns = width / 2;
    Image picture = Image::blank(width, height);
    Image mask = Image::blank(cellColumns, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            paint(picture, x, y, 1, 1, { std::uint8_t(x), std::uint8_t(y), 0, 255 });
        for (int x = 0; x < cellColumns; ++x) {
            auto strength = std::uint8_t((x * 37 + y * 91) % 256);
            paint(mask, x, y, 1, 1, { strength, strength, strength, 255 });
        }
    }
    std::vector<float> ahead;
    for (int i = 0; i < 3 * width / 2; ++i)
        ahead.push_back((float(i) + 0.5f) / (1.5f * width));
    std::vector<float> back(ahead.rbegin(), ahead.rend());
    std::vector<float> scattered { 0.7f, 0.1f, -0.2f, 0.9f, 0.9f, 1.3f, 0.5f, 0.02f, 0.51f, 0.49f, 1.0f, 0.0f };
    auto texture = Texture::make(picture);
    constexpr float cellWidth = 1.0f / cellColumns;
    for (float amplitude : { 1.0f, 3.0f }) {
        auto sprite = std::make_shared<SpriteNode>(texture);
        auto effect = FoliageSway::attach(*sprite, FoliageSway::texture(mask), amplitude, Size { cellWidth, 1.0 / height });
        int moved = 0;
        for (double time : { 0.3, 1.7, 42.1 }) {
            EffectContext context { time, TextureSampler(texture.get(), {}), effect->uniforms, {} };
            for (int cellRow = 0; cellRow < height; ++cellRow) {
                float v = (float(cellRow) + 0.5f) / height;
                for (const auto* us : { &ahead, &back, &scattered }) {
                    std::vector<TexCoord> coords;
                    for (float u : *us)
                        coords.push_back({ u, v });
                    std::vector<Pixel> out(coords.size());
                    effect->function(context, coords, out);
                    for (std::size_t i = 0; i < coords.size(); ++i) {
                        float u = coords[i].u;
                        int column = std::clamp(int(std::floor(u / cellWidth)), 0, cellColumns - 1);
                        float strength = float(maskAt(mask, column, height - 1 - cellRow)) / 255.0f;
                        int shift = FoliageSway::shift(time, float(column) + 0.5f, float(cellRow) + 0.5f, strength, amplitude);
                        moved += shift != 0;
                        u -= float(shift) * cellWidth;
                        auto texel = std::clamp(int(std::floor(double(u) * width)), 0, width - 1);
                        ASSERT_EQ(out[i].r, texel) << "amplitude " << amplitude << " at " << time << ", u " << coords[i].u;
                    }
                }
            }
        }
        EXPECT_GT(moved, 0) << amplitude;
    }
}

// Still rows drawn through the effect look the same as drawn plain, and a row whose one swaying
// cell starts or stops moving changes only at that cell rather than whole.
TEST(FoliageSway, StillRowsThroughTheEffectChangeOnlyWhereCellsMoved)
{
    Image picture = fourColours();
    Image mask = Image::blank(4, 1);
    paint(mask, 2, 0, 1, 1, { 255, 255, 255, 255 });
    auto texture = Texture::make(picture);
    auto plain = std::make_shared<SpriteNode>(texture);
    plain->setAnchorPoint({ 0, 0 });
    auto plainEffect = FoliageSway::attach(*plain, FoliageSway::texture(mask), 1);
    auto through = std::make_shared<SpriteNode>(texture);
    through->setAnchorPoint({ 0, 0 });
    auto throughEffect = FoliageSway::attach(*through, FoliageSway::texture(mask), 1, std::nullopt, FoliageSway::StillRows::throughEffect);
    EXPECT_TRUE(plainEffect->showsTexture);
    EXPECT_FALSE(throughEffect->showsTexture);
    auto changes = [&](const Effect& effect, double time, double since) {
        std::vector<Rect> changed;
        effect.changes({ time, TextureSampler(texture.get(), {}), effect.uniforms, {} }, since, changed);
        return changed;
    };
    int toggles = 0;
    for (int frame = 1; frame < 180; ++frame) {
        double time = frame / 30.0;
        double since = (frame - 1) / 30.0;
        EXPECT_EQ(drawn(*through, time), drawn(*plain, time)) << time;
        bool moved = FoliageSway::shift(time, 2.5f, 0.5f, 1, 1) != FoliageSway::shift(since, 2.5f, 0.5f, 1, 1);
        std::vector<Rect> throughChanged = changes(*throughEffect, time, since);
        ASSERT_EQ(throughChanged.size(), moved ? 1u : 0u) << time;
        if (!moved)
            continue;
        ++toggles;
        EXPECT_EQ(throughChanged.front(), (Rect { 0.5, 0, 0.25, 1 })) << time;
        std::vector<Rect> plainChanged = changes(*plainEffect, time, since);
        ASSERT_EQ(plainChanged.size(), 1u) << time;
        EXPECT_EQ(plainChanged.front(), (Rect { 0, 0, 1, 1 })) << time;
    }
    EXPECT_GT(toggles, 0);
}

}
}
