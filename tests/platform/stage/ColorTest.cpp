/*
 * Checks the pixels that sprites and textures end up with, from rounding one component to
 * blending, sub-textures and filtering. Most tests are tables: each row builds a small scene or
 * texture, renders it, and compares premultiplied bytes exactly, so a change of rounding by one
 * step fails. The texture tests also look at the runs a row is split into, since these must agree
 * with the alpha of the texels they cover.
 */
#include "StageFixture.h"

#include "tests/support/CapturedLog.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace dioravel;
using namespace dioravel::testing;

namespace {

// The sprite alone on a clear background: exactly the pixel it blends.
Pixel drawnAlone(const SpriteNode& sprite)
{
    Renderer renderer;
    auto image = renderer.image(sprite);
    // ASSERT_TRUE needs a function returning void, so a failed render is recorded here and a
    // default pixel returned instead of reading the missing image.
    EXPECT_TRUE(image.ok());
    return image.ok() ? pixelAt(*image, 0, 0) : Pixel {};
}

// A sprite of a single premultiplied texel, so what is drawn depends on no filtering or neighbour.
std::shared_ptr<SpriteNode> texel(Pixel pixel)
{
    return std::make_shared<SpriteNode>(textureOf(1, 1, { pixel }));
}

}

// A component's byte is the library's rounding, half away from zero, of the clamped component
// times 255: on every edge between two bytes, a hair either side of it, and past the ends.
TEST(StageColor, ToByteRoundsAsTheLibraryDoes)
{
    // NaN and -0.0 both fail the comparison and give 0. The minimum comes before the conversion
    // because infinity or 1.5 times 255 would not fit a byte, and such a conversion is undefined.
    auto expected = [](double component) {
        return component > 0 ? std::uint8_t(std::round(std::min(component, 1.0) * 255)) : std::uint8_t(0);
    };
    // The last value is the largest double below one half, over 255. Rounding by adding 0.5 and
    // truncating can go wrong there, as that sum itself rounds up to 1.
    std::vector<double> components { -1, -0.0, 0, 1, 1.5, std::numeric_limits<double>::infinity(), 0.49999999999999994 / 255 };
    for (int k = 0; k < 255; ++k) {
        // There are 255 edges between the 256 bytes; edge 0 is 0.5 / 255, where the byte turns
        // from 0 to 1.
        const double edge = (k + 0.5) / 255;
        // The neighbouring doubles on both sides catch a method that is off by the last bit, and k
        // / 255 must come back as the byte k.
        components.insert(components.end(), { edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1.0), double(k) / 255 });
    }
    for (double component : components)
        ASSERT_EQ(Color::toByte(component), expected(component)) << component;
    EXPECT_EQ(Color::toByte(std::numeric_limits<double>::quiet_NaN()), 0);
}

// The colour is scaled by the texel's alpha before mixing, so a tint never spills past the texel's
// coverage: full green on a texel of alpha 128 gives 255 * 128 / 255 = 128 green, and the alpha
// stays 128. The sprite's alpha then scales all four channels. At factor 0 the colour has no
// effect, even white.
TEST(StageColor, TintMixesTowardTheColourTimesTexelAlpha)
{
    struct Case {
        Pixel texel;
        Color color;
        double factor;
        double alpha;
        Pixel expected;
    };
    const Case cases[] = {
        { { 200, 100, 50, 255 }, { 0, 0, 1, 1 }, 1, 1, { 0, 0, 255, 255 } },
        // f8 = 128: (200 * 127 * 255) / 65025 = 99.6 -> 100, (50 * 127 + 255 * 128) * 255 / 65025 = 152.9 -> 153
        { { 200, 100, 50, 255 }, { 0, 0, 1, 1 }, 0.5, 1, { 100, 50, 153, 255 } },
        { { 100, 0, 0, 128 }, { 0, 1, 0, 1 }, 1, 1, { 0, 128, 0, 128 } },
        { { 200, 100, 50, 255 }, { 1, 1, 1, 1 }, 0, 1, { 200, 100, 50, 255 } },
        // Alpha 0.5 is 128/255: 200 * 128 / 255 = 100.4 -> 100.
        { { 200, 100, 50, 255 }, { 1, 1, 1, 1 }, 0, 0.5, { 100, 50, 25, 128 } },
        { { 200, 100, 50, 255 }, { 0, 0, 1, 1 }, 1, 0.5, { 0, 0, 128, 128 } },
    };
    for (const auto& c : cases) {
        auto sprite = texel(c.texel);
        sprite->setColor(c.color);
        sprite->setColorBlendFactor(c.factor);
        sprite->setAlpha(c.alpha);
        EXPECT_EQ(drawnAlone(*sprite), c.expected) << "factor " << c.factor << " alpha " << c.alpha;
    }
}

TEST(StageColor, PlainSpriteShowsItsColourWithItsAlpha)
{
    // Without a texture the colour shows in full though no blend factor is set. It is given
    // straight and comes out premultiplied.
    auto sprite = std::make_shared<SpriteNode>(Color { 1, 0.5, 0, 0.5 }, Size { 1, 1 });
    // round(0.5 * 255) = 128 alpha; red 128, green round(0.25 * 255) = 64.
    EXPECT_EQ(drawnAlone(*sprite), (Pixel { 128, 64, 0, 128 }));
}

// Source and under are premultiplied. Alpha keeps 255 - sa of what lies under: 200 * 127 / 255 =
// 99.6 -> 100. Add sums and stops at 255, as 100 + 200 does. Multiply keeps the alpha under it,
// and a clear source changes nothing because its factor is 0 + 255 - 0. MultiplyX2 doubles the
// product: 2 * 128 * 100 / 255 = 100.4 -> 100.
TEST(StageColor, BlendModes)
{
    struct Case {
        BlendMode mode;
        Pixel source;
        Pixel under;
        Pixel expected;
    };
    const Case cases[] = {
        { BlendMode::alpha, { 100, 0, 0, 128 }, { 0, 200, 0, 255 }, { 100, 100, 0, 255 } },
        { BlendMode::alpha, { 100, 0, 0, 128 }, { 0, 0, 0, 0 }, { 100, 0, 0, 128 } },
        { BlendMode::add, { 100, 50, 0, 128 }, { 200, 100, 0, 255 }, { 255, 150, 0, 255 } },
        { BlendMode::add, { 100, 50, 0, 128 }, { 0, 0, 0, 0 }, { 100, 50, 0, 128 } },
        { BlendMode::multiply, { 128, 255, 0, 255 }, { 200, 100, 50, 255 }, { 100, 100, 0, 255 } },
        // Half covered: factor s + 255 - sa, so 191 and 127.
        { BlendMode::multiply, { 64, 0, 0, 128 }, { 200, 200, 200, 255 }, { 150, 100, 100, 255 } },
        { BlendMode::multiply, { 0, 0, 0, 0 }, { 200, 100, 50, 255 }, { 200, 100, 50, 255 } },
        { BlendMode::multiplyX2, { 128, 255, 64, 255 }, { 100, 100, 100, 255 }, { 100, 200, 50, 255 } },
        { BlendMode::multiplyX2, { 255, 255, 255, 255 }, { 200, 10, 0, 255 }, { 255, 20, 0, 255 } },
        // Never above the alpha under it.
        { BlendMode::multiplyX2, { 255, 255, 255, 255 }, { 100, 0, 0, 128 }, { 128, 0, 0, 128 } },
    };
    for (const auto& c : cases) {
        auto scene = std::make_shared<Scene>(Size { 1, 1 });
        // A clear background lets the lower sprite's texel land unchanged, so the second sprite
        // blends with exactly the case's `under`.
        scene->backgroundColor = Color::clear();
        auto under = std::make_shared<SpriteNode>(textureOf(1, 1, { c.under }));
        under->setAnchorPoint({ 0, 0 });
        auto over = std::make_shared<SpriteNode>(textureOf(1, 1, { c.source }));
        over->setAnchorPoint({ 0, 0 });
        over->setBlendMode(c.mode);
        scene->addChild(under);
        // Added last, so it is drawn over the other; swapping the two calls would swap source and
        // destination.
        scene->addChild(over);
        EXPECT_EQ(pixelAt(renderAt(*scene, 1, 1), 0, 0), c.expected) << "mode " << int(c.mode);
    }
}

TEST(StageColor, AlphaMultipliesDownAndHidingHidesTheSubtree)
{
    struct Case {
        double parentAlpha;
        bool parentHidden;
        double childAlpha;
        Pixel expected;
    };
    const Case cases[] = {
        { 0.5, false, 0.5, { 64, 64, 64, 64 } }, // 0.25 -> 64/255
        { 1, false, 1, { 255, 255, 255, 255 } },
        { 1, true, 1, clear },
        { 0, false, 1, clear },
    };
    for (const auto& c : cases) {
        auto scene = std::make_shared<Scene>(Size { 1, 1 });
        scene->backgroundColor = Color::clear();
        // A bare node draws nothing itself, so the pixel shows only what the child inherits from
        // it.
        auto parent = std::make_shared<Node>();
        parent->setAlpha(c.parentAlpha);
        parent->setHidden(c.parentHidden);
        auto child = plainSprite(Color::white(), { 1, 1 }, { 0, 0 });
        child->setAlpha(c.childAlpha);
        parent->addChild(child);
        scene->addChild(parent);
        EXPECT_EQ(pixelAt(renderAt(*scene, 1, 1), 0, 0), c.expected) << c.parentAlpha << " " << c.parentHidden;
    }
}

TEST(StageTexture, SubTexturesUseUnitRectanglesFromTheBottomLeft)
{
    const Pixel white { 255, 255, 255, 255 };
    // Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    std::vector<Pixel> pixels;
    // Rows are stored from the top down while unit rectangles measure y from the bottom, so y < 2
    // here is the upper half, unit y 0.5 to 1.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            pixels.push_back(y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : white));
    }
    auto whole = textureOf(4, 4, pixels);
    struct Case {
        Rect unit;
        int width, height;
        Pixel first;
    };
    // In the last case the rectangle runs from texel 3 to 7 across and is cut at the parent's
    // edge, 4, leaving one texel.
    const Case cases[] = {
        { { 0.5, 0.5, 0.5, 0.5 }, 2, 2, green },
        { { 0, 0, 0.5, 0.5 }, 2, 2, blue },
        { { 0.5, 0, 0.5, 0.5 }, 2, 2, white },
        { { 0.3, 0.2, 0.6, 0.3 }, 3, 1, blue }, // edges 1.2 -> 1, 3.6 -> 4, rows 2 and 3.2 -> 3
        { { 0.75, 0.75, 1, 1 }, 1, 1, green }, // clipped to the parent
    };
    for (const auto& c : cases) {
        auto sub = Texture::sub(whole, c.unit);
        // The size is asserted before the row is read, so a texture of the wrong size ends the
        // test first.
        ASSERT_EQ(sub->width(), c.width) << c.unit.x << "," << c.unit.y;
        ASSERT_EQ(sub->height(), c.height);
        const std::uint8_t* p = sub->row(0);
        EXPECT_EQ((Pixel { p[0], p[1], p[2], p[3] }), c.first) << c.unit.x << "," << c.unit.y;
    }
    // A rectangle is relative to the texture it is taken from, here the left half, so the upper
    // half of that equals the top-left quadrant taken in one step.
    auto topLeft = Texture::sub(Texture::sub(whole, { 0, 0, 0.5, 1 }), { 0, 0.5, 1, 0.5 });
    EXPECT_EQ(topLeft->image(), Texture::sub(whole, { 0, 0.5, 0.5, 0.5 })->image());
    EXPECT_EQ(pixelAt(topLeft->image(), 1, 1), red);
}

TEST(StageTexture, StraightCanvasesArePremultiplied)
{
    // Two straight RGBA pixels. Green in the first becomes 128 * 128 / 255 = 64.3 -> 64; the
    // second is opaque and keeps its bytes.
    const std::uint8_t canvas[] = { 255, 128, 0, 128, 10, 20, 30, 255 };
    auto texture = Texture::fromStraight(2, 1, canvas);
    ASSERT_EQ(texture->width(), 2);
    EXPECT_FALSE(texture->isOpaque());
    EXPECT_EQ(pixelAt(texture->image(), 0, 0), (Pixel { 128, 64, 0, 128 }));
    EXPECT_EQ(pixelAt(texture->image(), 1, 0), (Pixel { 10, 20, 30, 255 }));
    test::CapturedLog logged;
    // Four pixels need 16 bytes and the canvas has 8. The result is an empty texture rather than
    // null, and exactly one line is logged.
    EXPECT_TRUE(Texture::fromStraight(2, 2, canvas)->empty());
    EXPECT_EQ(logged.lines, std::vector<std::string> { "stage: texture from a canvas of the wrong size; using an empty one" });
}

TEST(StageTexture, RowsSplitIntoRunsByCoverage)
{
    auto texture = textureOf(4, 1, { clear, red, red, { 10, 0, 0, 128 } });
    using Kind = Texture::Run::Kind;
    // Alpha alone decides the kind: 0 is clear, 255 opaque, anything between mixed. Ends are
    // exclusive, so the two red texels at 1 and 2 end at 3.
    auto runs = texture->runs(0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].kind, Kind::clear);
    EXPECT_EQ(runs[1].kind, Kind::opaque);
    EXPECT_EQ(runs[1].end, 3);
    EXPECT_EQ(runs[2].kind, Kind::mixed);

    // A row that flips every pixel is one mixed run, and still draws pixel by pixel.
    std::vector<Pixel> comb;
    for (int x = 0; x < 32; ++x)
        comb.push_back(x % 2 ? red : clear);
    auto combed = textureOf(32, 1, comb);
    ASSERT_EQ(combed->runs(0).size(), 1u);
    EXPECT_EQ(combed->runs(0)[0].kind, Kind::mixed);
    // Over black, a clear texel wrongly painted as part of the mixed run would show.
    auto scene = blackScene(32, 1);
    auto sprite = std::make_shared<SpriteNode>(combed);
    sprite->setAnchorPoint({ 0, 0 });
    scene->addChild(sprite);
    std::vector<Pixel> expected;
    for (int x = 0; x < 32; ++x)
        expected.push_back(x % 2 ? red : black);
    EXPECT_EQ(rowOf(renderAt(*scene, 32, 1), 0), expected);
}

TEST(StageTexture, LongRunsEndWhereTheirKindDoes)
{
    // Runs are scanned a few pixels at once: each kind is held to end at every place within
    // such a step, including the row's end, and pixels of alpha 1 and 254 stay mixed.
    using Kind = Texture::Run::Kind;
    constexpr Pixel faint { 1, 0, 0, 1 };
    constexpr Pixel nearlyOpaque { 200, 0, 0, 254 };
    // Mixed runs alternate alpha 254 and 1, the values closest to opaque and clear, so a loose
    // comparison would split or rename the run.
    auto pixelOf = [&](Kind kind, int x) { return kind == Kind::clear ? clear : kind == Kind::opaque ? red
                                               : x % 2                                               ? faint
                                                                                                     : nearlyOpaque; };
    const Kind kinds[] = { Kind::clear, Kind::opaque, Kind::mixed };
    for (Kind kind : kinds) {
        for (Kind next : kinds) {
            for (int length = 1; length <= 13; ++length) {
                // Two neighbours of one kind would join into a single run and leave no boundary to
                // check.
                if (next == kind)
                    continue;
                // A first pixel of `next`, the run, then `next` to the row's end (or nothing).
                for (int after : { 0, 1, 6 }) {
                    // The leading pixel puts the run's start at 1, so a scan must also begin away
                    // from the row's first pixel.
                    std::vector<Pixel> row { pixelOf(next, 0) };
                    for (int x = 0; x < length; ++x)
                        row.push_back(pixelOf(kind, x));
                    for (int x = 0; x < after; ++x)
                        row.push_back(pixelOf(next, x));
                    auto texture = textureOf(int(row.size()), 1, row);
                    auto runs = texture->runs(0);
                    auto held = ::testing::Message() << int(kind) << " after " << int(next) << ", " << length << " then " << after;
                    // With nothing after it the run ends with the row, leaving two runs. For
                    // length 5 and 6 after, the runs are 0 to 1, 1 to 6 and 6 to 12.
                    ASSERT_EQ(runs.size(), after ? 3u : 2u) << held;
                    EXPECT_EQ(runs[1].kind, kind) << held;
                    EXPECT_EQ(runs[1].start, 1) << held;
                    EXPECT_EQ(runs[1].end, 1 + length) << held;
                }
            }
        }
    }
}

// Two texels, black and white, are stretched over eight pixels. Pixel 2 samples at 2.5 / 4 - 0.5 =
// 0.125, weight 32, giving 255 * 32 / 256 = 31.9 -> 32. Pixels 0 and 1 fall before the first
// texel's centre and 6 and 7 past the last one's, so they keep the end texel's colour.
TEST(StageTexture, LinearFilteringWeighsTheFourNearestTexels)
{
    const Pixel white { 255, 255, 255, 255 };
    auto grey = [](int v) { return Pixel { std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255 }; };
    struct Case {
        Filtering filtering;
        std::vector<int> row;
    };
    // Pixel i samples at (i + 0.5) / 4 - 0.5 texels; the weight 256ths are 32, 96, 160, 224.
    const Case cases[] = {
        { Filtering::nearest, { 0, 0, 0, 0, 255, 255, 255, 255 } },
        { Filtering::linear, { 0, 0, 32, 96, 159, 223, 255, 255 } },
    };
    for (const auto& c : cases) {
        Image image = Image::blank(2, 1);
        // Both texels are opaque, so the filtered alpha stays 255 and the scene's black does not
        // enter the result.
        image.pixels = { 0, 0, 0, 255, white.r, white.g, white.b, white.a };
        auto scene = blackScene(8, 1);
        auto sprite = std::make_shared<SpriteNode>(Texture::make(image, c.filtering), Size { 8, 1 });
        sprite->setAnchorPoint({ 0, 0 });
        scene->addChild(sprite);
        std::vector<Pixel> expected;
        for (int v : c.row)
            expected.push_back(grey(v));
        EXPECT_EQ(rowOf(renderAt(*scene, 8, 1), 0), expected) << int(c.filtering);
    }
}
