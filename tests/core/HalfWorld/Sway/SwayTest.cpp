#include "core/HalfWorld/Sway/Sway.h"

#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"
#include "platform/stage/Texture.h"
#include "platform/stage/TextureSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace dioravel;

namespace {

constexpr int textureWidth = 8;
constexpr int textureHeight = 10;

// Each texel's red is its column + 1 and green its row + 1, so a moved texel shows where it came from.
TexturePtr labelledTexture()
{
    Image image = Image::blank(textureWidth, textureHeight);
    for (int y = 0; y < textureHeight; ++y) {
        for (int x = 0; x < textureWidth; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * textureWidth + std::size_t(x)) * 4;
            p[0] = std::uint8_t(x + 1);
            p[1] = std::uint8_t(y + 1);
            p[2] = 0;
            p[3] = 255;
        }
    }
    return Texture::make(std::move(image));
}

// Bytes of a pattern, each texel unlike the ones beside it.
TexturePtr patternedTexture(int width, int height)
{
    Image image = Image::blank(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = std::uint8_t(i * 13 + i / 4);
    return Texture::make(std::move(image));
}

// A sprite drawn by the sway effect, its rectangle from its top left corner.
void addSwaying(Scene& scene, const TexturePtr& texture, Point position, double xScale, double yScale, float base, float amp)
{
    auto sprite = std::make_shared<SpriteNode>(texture);
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setPosition(position);
    sprite->setXScale(xScale);
    sprite->setYScale(yScale);
    sprite->setEffect(Sway::effect());
    sprite->setValue(base, "a_base");
    sprite->setValue(float(position.x), "a_phase");
    sprite->setValue(amp, "a_amp");
    sprite->setValue(float(texture->size().width), "a_width");
    scene.addChild(sprite);
}

// Steps the scene to the frame, draws it into the kept buffer and holds that to a frame drawn whole.
void renderKeptAsWhole(Scene& scene, Renderer& renderer, const DeviceBuffer& kept, const Image& device, int frame)
{
    scene.step(frame / 30.0);
    ASSERT_TRUE(renderer.render(scene, kept, 1).ok());
    auto whole = Renderer().render(scene, device.width, device.height, 1);
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(device, whole.value()) << "frame " << frame;
}

}

TEST(SwayShift, BaseLineAndRounding)
{
    for (double time : { 0.0, 0.7, 3.1, 12.9 }) {
        for (double v : { 0.0, 0.3, 0.5, 0.99, 1.0 }) {
            EXPECT_EQ(Sway::shift(time, v, 1.0, 0.4, 50), 0) << "a base of 1 keeps the sprite still";
            EXPECT_EQ(Sway::shift(time, v, 1.5, 0.4, 50), 0);
        }
        for (double v : { 0.0, 0.2, 0.45 })
            EXPECT_EQ(Sway::shift(time, v, 0.45, 1.3, 6), 0) << "nothing at or below the base line moves";
        EXPECT_EQ(Sway::shift(time, 1.0, 0.0, 0.0, 0.49), 0) << "an offset below half a texel moves nothing";
    }
    // The top row follows the wave, rounded with halves upward; a row below takes its share of
    // the top's whole texels, so the sprite holds its pose while the top stays where it is.
    for (double time : { 0.0, 0.5, 1.5, 2.0, 4.0 }) {
        const double wave = std::sin(time * 1.05 + 0.8) * 0.75 + std::sin(time * 2.3 + 0.8 * 1.7) * 0.25;
        const double reach = std::floor(wave * 2.2 + 0.5);
        EXPECT_EQ(Sway::shift(time, 1.0, 0.45, 0.8, 2.2), int(reach));
        const double k = (0.8 - 0.45) / 0.55;
        EXPECT_EQ(Sway::shift(time, 0.8, 0.45, 0.8, 2.2), int(std::floor(reach * k * k + 0.5)));
    }
    EXPECT_EQ(Sway::shift(1.0, 1.0, 0.0, 0.0, std::nan("")), 0);
    // The top's reach on waves of either sign, far ones held to a million texels either way and
    // those of no number or no end none.
    auto whole = [](double offset) {
        const double floor = std::floor(offset + 0.5);
        return std::isfinite(floor) ? int(std::clamp(floor, -1e6, 1e6)) : 0;
    };
    constexpr double endless = std::numeric_limits<double>::infinity();
    for (double amp : { 0.5, 1.0, 2.2, -3.7, 1e5, -3e6, 4e9, endless, -endless }) {
        for (double time : { 0.0, 0.31, 1.7, 2.9, 6.04, 1e6 + 0.3 }) {
            const double wave = std::sin(time * 1.05 + 0.6) * 0.75 + std::sin(time * 2.3 + 0.6 * 1.7) * 0.25;
            EXPECT_EQ(Sway::shift(time, 1.0, 0.0, 0.6, amp), whole(wave * amp)) << "amp " << amp << " at " << time;
        }
    }
}

TEST(SwayEffect, RowsOfASwayingSpriteMoveByWholeTexels)
{
    // As the effect sees them: attributes and the rows' heights are single floats, and a row may
    // lie exactly on a rounding half of a pose.
    constexpr double base = double(0.3f);
    constexpr double phase = double(0.9f);
    constexpr double amp = 3;
    auto scene = std::make_shared<Scene>(Size { textureWidth, textureHeight });
    scene->backgroundColor = Color::clear();
    auto sprite = std::make_shared<SpriteNode>(labelledTexture());
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setEffect(Sway::effect());
    sprite->setValue(float(base), "a_base");
    sprite->setValue(float(phase), "a_phase");
    sprite->setValue(float(amp), "a_amp");
    sprite->setValue(float(textureWidth), "a_width");
    scene->addChild(sprite);
    EXPECT_EQ(sprite->effect(), Sway::effect()) << "one effect for every swaying sprite";

    int movedRows = 0;
    for (double time : { 0.0, 0.8, 1.9, 3.3 }) {
        scene->step(1000);
        scene->step(1000 + time);
        Renderer renderer;
        auto rendered = renderer.render(*scene, textureWidth, textureHeight, 1);
        ASSERT_TRUE(rendered.ok());
        const Image& image = rendered.value();
        for (int row = 0; row < textureHeight; ++row) {
            const double v = double(float((textureHeight - row - 0.5) / textureHeight));
            const int shift = Sway::shift(time, v, base, phase, amp);
            movedRows += shift != 0;
            if (v <= base) {
                EXPECT_EQ(shift, 0);
            }
            for (int x = 0; x < textureWidth; ++x) {
                const std::uint8_t* p = image.pixel(x, row);
                const int source = x - shift;
                if (source < 0 || source >= textureWidth) {
                    EXPECT_EQ(p[3], 0) << "slid in from beyond the edge: clear, row " << row << " x " << x;
                } else {
                    EXPECT_EQ(p[0], source + 1) << "row " << row << " x " << x << " time " << time;
                    EXPECT_EQ(p[1], row + 1);
                }
            }
        }
    }
    EXPECT_GT(movedRows, 0);
}

// A row of coordinates as the compositor passes them, at pixel centres of a sprite drawn at
// whole, stretched and mirrored scales and reaching past the texture's edges, shows at each pixel
// the texel its u moved back by the row's whole texels samples, and clear where that leaves the
// texture; a coordinate of another v than the row's first samples its own row. Rows of every
// length around the four pixels worked out at once.
TEST(SwayEffect, ARowShowsTheTexelsItsMovedCoordinatesSample)
{
    constexpr int width = 37;
    TexturePtr texture = patternedTexture(width, 6);
    const std::shared_ptr<Effect> effect = Sway::effect();
    const float attributes[] = { 0.0f, 0.4f, 9.0f, float(width) };
    const TextureSampler sampler(texture.get(), {});
    struct Row {
        double firstU;
        double stepU;
        int count;
    };
    std::vector<Row> rows;
    for (int count = 1; count <= 13; ++count)
        rows.push_back({ 0.5 / width, 1.0 / width, count });
    rows.push_back({ 0.5 / width, 1.0 / width, width });
    rows.push_back({ -0.3, 0.61 / width, 90 });
    rows.push_back({ 1.2, -1.7 / width, 41 });
    for (double time : { 0.0, 1.3, 2.6, 4.4 }) {
        for (float v : { 0.95f, 0.5f, 0.02f }) {
            EffectContext context { time, sampler, effect->uniforms, attributes };
            const int texels = Sway::shift(time, v, attributes[0], attributes[1], attributes[2]);
            const double du = texels / double(width);
            for (const Row& row : rows) {
                for (bool otherV : { false, true }) {
                    std::vector<TexCoord> coords;
                    for (int i = 0; i < row.count; ++i)
                        coords.push_back({ float(row.firstU + i * row.stepU), v });
                    if (otherV && row.count > 5)
                        coords[5].v = 0.3f;
                    std::vector<Pixel> out(coords.size(), Pixel { 1, 2, 3, 4 });
                    effect->function(context, coords, out);
                    for (std::size_t i = 0; i < coords.size(); ++i) {
                        const double u = coords[i].u - du;
                        const Pixel expected = u >= 0 && u <= 1 ? sampler.sample(float(u), coords[i].v) : Pixel {};
                        ASSERT_EQ(out[i], expected) << "time " << time << " v " << v << " count " << row.count << " pixel " << i
                                                    << (otherV ? " with another v" : "");
                    }
                }
            }
        }
    }
}

// Where the effect says a row is its texture moved by whole texels, its function shows exactly
// that along a row of pixel centres one texel apart; it says nothing of rows it moves by parts of
// a texel, as when the width the sprite gives is not its texture's.
TEST(SwayEffect, ARowSaidToMoveByWholeTexelsShowsTheTextureMoved)
{
    constexpr int width = 37;
    TexturePtr texture = patternedTexture(width, 6);
    const std::shared_ptr<Effect> effect = Sway::effect();
    const TextureSampler sampler(texture.get(), {});
    std::vector<TexCoord> coords(width);
    std::vector<Pixel> out(width);
    int moved = 0;
    for (float givenWidth : { float(width), float(2 * width) }) {
        const float attributes[] = { 0.2f, 0.4f, 9.0f, givenWidth };
        for (double time : { 0.0, 1.3, 2.6, 4.4 }) {
            for (float v : { 0.95f, 0.5f, 0.02f }) {
                EffectContext context { time, sampler, effect->uniforms, attributes };
                const std::optional<int> shift = effect->shiftsTexture(context, v);
                const int texels = Sway::shift(time, v, attributes[0], attributes[1], attributes[2]);
                if (!shift) {
                    EXPECT_TRUE(texels != 0 && givenWidth != width) << "time " << time << " v " << v;
                    continue;
                }
                moved += *shift != 0;
                for (int x = 0; x < width; ++x)
                    coords[std::size_t(x)] = { float((x + 0.5) / width), v };
                effect->function(context, coords, out);
                const std::uint8_t* row = sampler.rowAt(v);
                for (int x = 0; x < width; ++x) {
                    const int source = x - *shift;
                    Pixel expected {};
                    if (source >= 0 && source < width)
                        expected = { row[source * 4], row[source * 4 + 1], row[source * 4 + 2], row[source * 4 + 3] };
                    ASSERT_EQ(out[std::size_t(x)], expected) << "time " << time << " v " << v << " x " << x;
                }
            }
        }
    }
    EXPECT_GT(moved, 0);
}

// Frame after frame into a buffer that keeps the last one, swaying sprites (at whole and odd
// scales, mirrored, one that never moves) look exactly as drawn whole, while most frames redraw
// only the rows that moved, far less than the sprites, and a frame in which no sprite's top moved
// a whole texel redraws nothing.
TEST(SwayEffect, KeptFramesEqualWholeFramesAndRedrawOnlyMovedRows)
{
    constexpr int width = 40;
    constexpr int height = 48;
    struct Placed {
        Point position;
        double xScale;
        double yScale;
        float base;
        float amp;
    };
    const Placed placed[] = {
        { { 2, 2 }, 1, 1, 0.3f, 3 },
        { { 14, 3 }, 1.5, 2.5, 0.45f, 2.2f },
        { { 36, 20 }, -2, 2, 0.0f, 6 },
        { { 20, 30 }, 1, 1, 1.2f, 4 },
    };
    auto scene = std::make_shared<Scene>(Size { width, height });
    scene->backgroundColor = Color::black();
    for (const Placed& at : placed) {
        addSwaying(*scene, labelledTexture(), at.position, at.xScale, at.yScale, at.base, at.amp);
    }
    Image device = Image::blank(width, height);
    DeviceBuffer kept { device.pixels.data(), width, height, width * 4, PixelOrder::rgba, true };
    Renderer renderer;
    // What the sprites cover together.
    const int covered = 8 * 10 + 12 * 25 + 16 * 20 + 8 * 10;
    int partial = 0;
    auto tops = [&](double time) {
        std::vector<int> shifts;
        for (const Placed& at : placed)
            shifts.push_back(Sway::shift(time, 1.0, at.base, at.position.x, at.amp));
        return shifts;
    };
    int held = 0;
    for (int frame = 0; frame < 240; ++frame) {
        ASSERT_NO_FATAL_FAILURE(renderKeptAsWhole(*scene, renderer, kept, device, frame));
        long long written = 0;
        for (const PixelBox& box : renderer.lastDamage())
            written += box.area();
        partial += written < covered / 2;
        if (frame > 0 && tops(frame / 30.0) == tops((frame - 1) / 30.0)) {
            ++held;
            EXPECT_EQ(written, 0) << "frame " << frame;
        }
    }
    EXPECT_GT(partial, 120);
    EXPECT_GT(held, 120);
}

// A crown narrower than its texture, of runs of one colour: a moved row changes only between the
// edges of its texels that its shifts carry along, never the clear margins beyond them. Frame
// after frame (whole, stretched along both axes and mirrored) each equals a frame drawn whole.
TEST(SwayEffect, MovedRowsRedrawOnlyWhereTheirTexelEdgesPass)
{
    // 24 x 10 texels, clear but for columns 10-13 (two colours, two texels each): with shifts of
    // at most 3 texels either way, columns 0-6 and 17-23 never change.
    constexpr int texelsWide = 24, texelsHigh = 10, amp = 3;
    Image image = Image::blank(texelsWide, texelsHigh);
    for (int y = 0; y < texelsHigh; ++y) {
        for (int x = 10; x < 14; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = x < 12 ? 200 : 40, p[1] = std::uint8_t(20 * y), p[2] = 90, p[3] = 255;
        }
    }
    TexturePtr crown = Texture::make(std::move(image));
    constexpr int width = 96, height = 40;
    auto scene = std::make_shared<Scene>(Size { width, height });
    scene->backgroundColor = Color::black();
    struct Placed {
        Point position;
        double xScale;
        double yScale;
    };
    // The first stands on whole tiles at its natural size, alone in its columns.
    const Placed placed[] = { { { 4, 2 }, 1, 1 }, { { 32, 4 }, 1.5, 3 }, { { 92, 6 }, -2, 2 } };
    for (const Placed& at : placed) {
        addSwaying(*scene, crown, at.position, at.xScale, at.yScale, 0.2f, float(amp));
    }
    Image device = Image::blank(width, height);
    DeviceBuffer kept { device.pixels.data(), width, height, width * 4, PixelOrder::rgba, true };
    Renderer renderer;
    int redrawn = 0;
    for (int frame = 0; frame < 240; ++frame) {
        ASSERT_NO_FATAL_FAILURE(renderKeptAsWhole(*scene, renderer, kept, device, frame));
        if (frame == 0)
            continue;
        for (const PixelBox& box : renderer.lastDamage()) {
            redrawn += box.left < 28;
            EXPECT_FALSE(box.left < 8 || (box.right > 24 && box.left < 28)) << "frame " << frame << ": " << box.left << "-" << box.right;
        }
    }
    EXPECT_GT(redrawn, 10);
}

// What a pose change changed is worked out once for all sprites that share it: sprites of one
// texture and the same reaches but other base lines, asked in turn, each get their own rows.
TEST(SwayEffect, SpritesOfOneTextureChangeAboveTheirOwnBaseLines)
{
    const std::shared_ptr<Effect> effect = Sway::effect();
    ASSERT_TRUE(effect->changes);
    const TexturePtr texture = labelledTexture();
    const TextureSampler sampler(texture.get(), {});
    // At phase 0 the top stands still at time 0 and 5 texels right at time 1: the lowest band
    // changed rises with the base line, and is the same each time it is asked.
    std::vector<double> lowestBands;
    for (int round = 0; round < 2; ++round) {
        for (float base : { 0.0f, 0.5f, 0.8f }) {
            const float attributes[] = { base, 0.0f, 6.0f, float(textureWidth) };
            std::vector<Rect> changed;
            effect->changes({ 1, sampler, effect->uniforms, attributes }, 0, changed);
            ASSERT_FALSE(changed.empty()) << "base " << base;
            double lowest = 1;
            for (const Rect& band : changed)
                lowest = std::min(lowest, band.y);
            EXPECT_GE(lowest, std::floor(base * textureHeight - 1) / textureHeight) << "base " << base;
            lowestBands.push_back(lowest);
        }
    }
    EXPECT_LT(lowestBands[0], lowestBands[1]);
    EXPECT_LT(lowestBands[1], lowestBands[2]);
    EXPECT_EQ(std::vector(lowestBands.begin(), lowestBands.begin() + 3), std::vector(lowestBands.begin() + 3, lowestBands.end()));
}

// The effect tells how long a sprite's pose holds from a time: at every time up to then its top
// stands on the same whole texels, for slow and quick waves, late in a long run, and a sprite that
// never moves holds for ever. At the reaches the props sway by, the pose is known to hold a frame
// or more at most times, so that most frames need not ask what changed, and to hold nearly until
// it changes, so that few frames ask only to hear that nothing did.
TEST(SwayEffect, APoseHoldsAsLongAsItIsSaidTo)
{
    const std::shared_ptr<Effect> effect = Sway::effect();
    ASSERT_TRUE(effect->holdsUntil);
    const TexturePtr texture = labelledTexture();
    const TextureSampler sampler(texture.get(), {});
    struct Case {
        float phase;
        float amp;
        float width;
        double start;
        // The least share of times from which the pose is known to hold a frame, and of holds
        // whose pose has changed a frame after them.
        double heldShare;
        double endedShare;
    };
    const Case cases[] = {
        { 0.4f, 2.2f, 8, 0, 0.6, 0.9 },
        { 2.9f, 1.2f, 8, 10, 0.6, 0.9 },
        { 1.3f, -7.5f, 8, 100, 0, 0 },
        { 0.0f, 40, 8, 3e6, 0, 0 },
    };
    constexpr double frame = 1.0 / 30;
    constexpr int steps = 64;
    for (const Case& c : cases) {
        const float attributes[] = { 0.0f, c.phase, c.amp, c.width };
        int heldAFrame = 0;
        int endedWithinAFrame = 0;
        constexpr int times = 600;
        for (int k = 0; k < times; ++k) {
            const double time = c.start + k * 0.0173;
            const double until = effect->holdsUntil({ time, sampler, effect->uniforms, attributes });
            ASSERT_GE(until, time);
            heldAFrame += until - time >= frame;
            const int pose = Sway::shift(time, 1.0, 0.0, c.phase, c.amp);
            endedWithinAFrame += Sway::shift(until + frame, 1.0, 0.0, c.phase, c.amp) != pose;
            // Through the hold, and just short of its end.
            for (int i = 0; i <= steps; ++i) {
                const double later = i < steps ? time + (until - time) * i / steps : std::nextafter(until, time);
                ASSERT_EQ(Sway::shift(later, 1.0, 0.0, c.phase, c.amp), pose)
                    << "phase " << c.phase << " amp " << c.amp << " from " << time << " held until " << until << ", at " << later;
            }
        }
        EXPECT_GE(heldAFrame, int(c.heldShare * times)) << "amp " << c.amp;
        EXPECT_GE(endedWithinAFrame, int(c.endedShare * times)) << "amp " << c.amp;
    }
    // No width, no amplitude, or one whose top never reaches half a texel.
    const float still[][4] = { { 0.0f, 0.4f, 0.0f, 8 }, { 0.0f, 0.4f, 3, 0 }, { 0.0f, 0.4f, 0.49f, 8 }, { 0.0f, 0.4f, -0.49f, 8 } };
    for (const auto& attributes : still)
        EXPECT_EQ(effect->holdsUntil({ 5, sampler, effect->uniforms, attributes }), std::numeric_limits<double>::infinity());
    const float broken[] = { 0.0f, 0.4f, std::numeric_limits<float>::quiet_NaN(), 8 };
    EXPECT_EQ(effect->holdsUntil({ 5, sampler, effect->uniforms, broken }), 5) << "a pose of no number holds no longer than now";
}

TEST(SwayBase, NamesGiveTheirBaseLine)
{
    struct Case {
        const char* name;
        double base;
    };
    const Case cases[] {
        { "stone tree", 0 },
        { "Treehouse", 0 },
        { "signpost", 0 },
        { "pear tree", 0.45 },
        { "apple-tree", 0.45 },
        { "peartree", 0.45 },
        { "flower pot", 0.5 },
        { "potted fern", 0.3 },
        { "herbs in a basket", 0.5 },
        { "Flowerpots", 0.5 },
        { "Bushes", 0.3 },
        { "grasses", 0.3 },
        { "red banner", 0.45 },
        { "branches", 0 },
        { "glass", 0 },
        { "gas", 0 },
        { "", 0 },
        { "1234 !!", 0 },
        { "Palms", 0.45 },
        { "ice willow", 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Sway::base(c.name), c.base) << c.name;
}
