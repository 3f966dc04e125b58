#include "core/HalfWorld/PostEffect/PostFXShader.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace dioravel;
using Light::Look;

namespace {

// A grade that changes nothing, so that one effect at a time can be switched on.
PostFX::ShaderInputs neutral()
{
    PostFX::ShaderInputs in;
    in.grade = { 1, 1, 1, 0 };
    in.shadowTint = { 1, 1, 1 };
    in.highTint = { 1, 1, 1 };
    in.fx = { 0, 1, 0, 1.3f };
    in.focus = { 0.5f, 0.4f, 1, 0 };
    in.extra = { 1, 0, 0, 1 };
    return in;
}

PostFX::ShaderInputs inputsOf(LightKind mood)
{
    return PostFX::shaderInputs(PostFX::shaderUniforms(Light::kindLook(mood), {}));
}

Image flat(int width, int height, std::uint8_t level)
{
    Image image = Image::blank(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = level;
        image.pixels[i + 3] = 255;
    }
    return image;
}

Image shaded(const PostFX::ShaderInputs& in, const Image& source, double time = 0)
{
    Image target;
    PostFX::shadePlain(in, PostFX::TermTimes::all(time), source, target);
    return target;
}

int red(const Image& image, int x, int y)
{
    return image.pixel(x, y)[0];
}

TEST(PostFXShader, TheSharpBandIsNeverBlurred)
{
    for (float v = 0.1001f; v < 0.9f; v += 0.01f)
        EXPECT_EQ(PostFX::ShaderMath::blurBand(v, 0.5f, 0.4f), 0.0f) << v;
    EXPECT_GT(PostFX::ShaderMath::blurBand(0.02f, 0.5f, 0.4f), PostFX::ShaderMath::blurStart);
    EXPECT_GT(PostFX::ShaderMath::blurBand(0.98f, 0.5f, 0.4f), PostFX::ShaderMath::blurStart);

    // A checkerboard keeps its pixels in the band and is softened at the top and bottom rows.
    Image board = Image::blank(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = board.pixel(x, y);
            p[0] = p[1] = p[2] = (x + y) % 2 ? 200 : 40;
            p[3] = 255;
        }
    Image out = shaded(neutral(), board);
    for (int y = 5; y < 35; ++y)
        EXPECT_EQ(red(out, 20, y), board.pixel(20, y)[0]) << y;
    EXPECT_NE(red(out, 20, 0), board.pixel(20, 0)[0]);
}

TEST(PostFXShader, VignetteDarkensCornersMoreThanSides)
{
    PostFX::ShaderInputs in = neutral();
    in.grade[3] = 0.55f;
    Image out = shaded(in, flat(160, 100, 180));
    int centre = red(out, 80, 50);
    int side = red(out, 0, 50);
    int top = red(out, 80, 0);
    int corner = red(out, 0, 0);
    EXPECT_LT(side, centre);
    EXPECT_LT(corner, side);
    EXPECT_LT(corner, top);
}

TEST(PostFXShader, SunFalloffFollowsTheShadowSide)
{
    struct Case {
        LightKind mood;
        bool rightBrighter;
    };
    for (Case c : { Case { LightKind::dawn, true }, Case { LightKind::day, false } }) {
        PostFX::ShaderInputs in = inputsOf(c.mood);
        in.grade[3] = 0; // no vignette
        in.haze[3] = 0;
        in.shafts[3] = 0;
        in.fx[2] = 0; // no dapple
        in.extra[1] = 0; // no fog
        Image out = shaded(in, flat(100, 60, 120));
        int left = red(out, 5, 30);
        int right = red(out, 94, 30);
        EXPECT_EQ(right > left, c.rightBrighter) << "mood " << int(c.mood) << ": " << left << " " << right;
    }
}

TEST(PostFXShader, BlackPointMapsItsLevelToBlack)
{
    PostFX::ShaderInputs in = neutral();
    in.focus[3] = 0.2f;
    struct Case {
        std::uint8_t in;
        int out;
    };
    for (Case c : { Case { 0, 0 }, Case { 51, 0 }, Case { 153, 128 }, Case { 255, 255 } })
        EXPECT_EQ(red(shaded(in, flat(20, 20, c.in)), 10, 10), c.out) << int(c.in);
}

TEST(PostFXShader, LampsKeepTheirColourOnlyThroughADarkGrade)
{
    // A saturated lamp pixel on dark ground under the night grade, with the exposure just at and
    // just above the emissive limit.
    Image lamp = flat(21, 21, 30);
    std::uint8_t* p = lamp.pixel(10, 10);
    p[0] = 255, p[1] = 230, p[2] = 90;
    PostFX::ShaderInputs in = inputsOf(LightKind::night);
    in.fx[0] = 0; // no bloom
    in.grade[3] = 0; // no vignette
    in.grade[0] = 0.9f;
    int kept = red(shaded(in, lamp), 10, 10);
    in.grade[0] = 0.9001f;
    int graded = red(shaded(in, lamp), 10, 10);
    EXPECT_GE(kept, 250);
    EXPECT_LT(graded, kept - 10);
}

// Each slow term steps when its fastest layer may have drifted two art pixels (the dapple 0.92 and
// the fog 1.56 pixels a second) or the shafts' light two levels; each step is a whole number of
// the shortest, and a time is drawn at the start of each term's step.
TEST(PostFXShader, EachSlowTermStepsInAWholeNumberOfTheShortestStep)
{
    for (LightKind mood : { LightKind::day, LightKind::night, LightKind::gloom, LightKind::snow, LightKind::arid, LightKind::tropical, LightKind::dusk, LightKind::dawn }) {
        for (float fog : { 0.0f, 0.3f }) {
            SCOPED_TRACE("mood " + std::to_string(int(mood)) + " fog " + std::to_string(fog));
            PostFX::ShaderInputs in = inputsOf(mood);
            in.extra[1] = fog;
            const PostFX::TimeSteps steps = PostFX::timeSteps(in);
            EXPECT_LE(steps.dapple * 0.02 * 46, 2);
            if (fog > 0) {
                EXPECT_LE(steps.fog * 0.03 * 52, 2);
            }
            const double shortest = std::min({ steps.dapple, steps.fog, steps.shafts });
            EXPECT_GT(shortest, 0.1);
            for (double step : { steps.dapple, steps.fog, steps.shafts })
                EXPECT_DOUBLE_EQ(step / shortest, std::round(step / shortest)) << step;
            for (double time : { 0.0, 0.2, 7.77, 3600.5 }) {
                const PostFX::TermTimes at = steps.at(time);
                const std::pair<double, double> terms[] = { { at.dapple, steps.dapple }, { at.fog, steps.fog }, { at.shafts, steps.shafts } };
                for (auto [start, step] : terms) {
                    EXPECT_LE(start, time);
                    EXPECT_GT(start + step, time);
                    EXPECT_DOUBLE_EQ(start / step, std::round(start / step));
                }
            }
        }
    }
}

// Changed pixels a block apart, a block and one, less, and up to the last column and the last row,
// on a width of no whole number of blocks, bright (their bloom changes) or dim: shading only what
// changed, the target keeping the last frame, gives what a whole shade of the new art gives.
TEST(PostFXShader, ScatteredChangesAreAllFollowed)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 2, "postfx-test");
    constexpr int width = 61, height = 30, reach = 5;
    Image art = Image::blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = art.pixel(x, y);
            p[0] = std::uint8_t(60 + (x * 37 + y * 11) % 120), p[1] = std::uint8_t(80 + (x * 13 + y * 29) % 90), p[2] = 70, p[3] = 255;
        }
    struct Case {
        const char* what;
        int row;
        std::vector<int> columns;
    };
    const Case cases[] = {
        { "a block apart", 12, { 3, 11, 19, 27 } },
        { "a block and one apart", 12, { 3, 12, 21 } },
        { "less than a block apart to the last column", 12, { 46, 53, 60 } },
        { "the last column alone", 12, { 60 } },
        { "a run into the last column of the last row", height - 1, { 55, 56, 57, 58, 59, 60 } },
    };
    const PostFX::ShaderInputs in = inputsOf(LightKind::day);
    const PostFX::TermTimes times = PostFX::TermTimes::all(3);
    for (const Case& c : cases) {
        for (std::uint8_t level : { std::uint8_t(250), std::uint8_t(20) }) {
            PostFX::Shader shader;
            Image target;
            shader.shade(in, times, art, target, pool);
            Image changed = art;
            for (int x : c.columns)
                std::fill_n(changed.pixel(x, c.row), 3, level);
            const PixelBox box { c.columns.front(), c.row, c.columns.back() + 1, c.row + 1 };
            const PixelBox region { std::max(0, box.left - reach), std::max(0, box.top - reach), std::min(width, box.right + reach),
                std::min(height, box.bottom + reach) };
            shader.shade(in, times, changed, target, pool, { &region, 1 }, true, nullptr, std::span<const PixelBox> { &box, 1 });
            Image whole;
            PostFX::Shader fresh;
            fresh.shade(in, times, changed, whole, pool);
            EXPECT_EQ(target.pixels, whole.pixels) << c.what << ", level " << int(level);
        }
    }
}

}
