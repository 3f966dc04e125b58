#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "platform/stage/Damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>

using namespace dioravel;
using Light::Look;

namespace {

// Real scenes: the ground of generated worlds, as the scene shows it, under each mood's grade.
Image groundOf(bool snow, std::uint64_t seed, int width = 240)
{
    WorldSpec spec;
    spec.id = "postfx";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    spec.terraces = 2;
    spec.terraceDepth = 8;
    spec.paving = 0.5;
    spec.sea = WorldSpec::SeaSide::west;
    spec.snow = snow;
    Theme theme { spec };
    auto ground = GroundRenderer { WorldMap(theme), PaintContext::of(theme.spec) }.render();
    if (!ground)
        return {};
    Image whole = ground.value()->image();
    // A view's worth of it, with a few bright lamp pixels for the bloom and the emissive mask.
    constexpr int height = 150;
    Image view = Image::blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::copy_n(whole.pixel(x % whole.width, y % whole.height), 4, view.pixel(x, y));
    for (int i = 0; i < 12; ++i) {
        std::uint8_t* lamp = view.pixel(17 + i * 19, 9 + i * 11);
        lamp[0] = 255, lamp[1] = 214, lamp[2] = 110, lamp[3] = 255;
    }
    return view;
}

// The largest difference of a channel between the fast and the plain shading of one frame.
int worstDifference(PostFX::Shader& shader, WorkerPool& pool, const PostFX::ShaderInputs& in, const PostFX::TermTimes& times,
    const Image& scene)
{
    Image plain, fast;
    PostFX::shadePlain(in, times, scene, plain);
    shader.shade(in, times, scene, fast, pool);
    if (fast.pixels.size() != plain.pixels.size())
        return 256;
    int worst = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(plain.pixels[i]) - int(fast.pixels[i])));
    return worst;
}

TEST(PostFXShader, FastShadeStaysWithinOneLevelOfThePlainOne)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 3, "postfx-test");
    PostFX::Shader shader;
    int worst = 0;
    for (bool snow : { false, true }) {
        Image scene = groundOf(snow, snow ? 7 : 12345);
        ASSERT_FALSE(scene.empty());
        for (LightKind mood : { LightKind::day, LightKind::night, LightKind::gloom, LightKind::snow, LightKind::arid, LightKind::tropical, LightKind::dusk, LightKind::dawn }) {
            Look look = Light::kindLook(mood);
            look.fog = mood == LightKind::gloom ? 0.3f : look.fog;
            PostFX::ShaderInputs in = PostFX::shaderInputs(PostFX::shaderUniforms(look, {}));
            in.cam = { 333, -71 };
            // Every term at one time, and each at its own, as when they step apart.
            using PostFX::TermTimes;
            for (const TermTimes& times : { TermTimes::all(0), TermTimes::all(17.25), TermTimes::all(3600.5), TermTimes { 17.25, 3600.5, 40.125 } }) {
                worst = std::max(worst, worstDifference(shader, pool, in, times, scene));
                EXPECT_LE(worst, 1) << "mood " << int(mood) << " at " << times.dapple << ", " << times.fog << ", " << times.shafts
                                    << (snow ? " on snow" : "");
            }
        }
    }
}

// The fast shade keeps each pixel's blur, bloom and light mask between frames: frame after frame
// of the same shader, with a bright sprite moving over the ground (to the edges too, where the
// samples are clamped, and the last columns are no whole block), a change of look and a moving
// camera, it must follow the art as the plain shade does.
TEST(PostFXShader, FastShadeFollowsTheArtFromFrameToFrame)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 3, "postfx-test");
    PostFX::Shader shader;
    const Image ground = groundOf(false, 12345, 237);
    ASSERT_FALSE(ground.empty());
    struct Frame {
        int spriteX, spriteY;
        LightKind mood;
        Vec2 cam;
    };
    const Frame frames[] = {
        { 100, 70, LightKind::night, { 0, 0 } },
        { 103, 71, LightKind::night, { 0, 0 } }, // moved a little
        { 103, 71, LightKind::night, { 0, 0 } }, // still
        { 0, 0, LightKind::night, { 0, 0 } }, // to the top left corner
        { 233, 146, LightKind::night, { 0, 0 } }, // to the bottom right corner
        { 233, 146, LightKind::dawn, { 0, 0 } }, // another look over the same art
        { 50, 140, LightKind::dawn, { 9, -4 } }, // the camera moves with it
        { -10, -10, LightKind::dawn, { 9, -4 } }, // gone
    };
    double time = 5;
    for (const Frame& frame : frames) {
        Image scene = ground;
        for (int y = frame.spriteY; y < frame.spriteY + 4; ++y)
            for (int x = frame.spriteX; x < frame.spriteX + 4; ++x)
                if (x >= 0 && y >= 0 && x < scene.width && y < scene.height) {
                    std::uint8_t* p = scene.pixel(x, y);
                    p[0] = 255, p[1] = 240, p[2] = 60, p[3] = 255;
                }
        PostFX::ShaderInputs in = PostFX::shaderInputs(PostFX::shaderUniforms(Light::kindLook(frame.mood), {}));
        in.cam = frame.cam;
        EXPECT_LE(worstDifference(shader, pool, in, PostFX::TermTimes::all(time), scene), 1)
            << "sprite at " << frame.spriteX << ", " << frame.spriteY << " mood " << int(frame.mood);
        time += 1.0 / 30;
    }
}

}

namespace {

// The largest difference of a channel between two images of one size.
int largestDifference(const Image& a, const Image& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

}

// Shading only around what changed, with the slow terms stepped, gives every frame exactly as a
// whole shade at the same times: a lamp moves over the ground (to an edge too), stands still while
// the terms step on, together or some alone, and the look changes under it, by day and by night
// (when lamps keep their colour), and with the view moved; a dim spot that gives no bloom changes
// in the sharp band and in the blurred one, over ground that gives none. The same when the target
// keeps the last frame and only what may have changed of the regions is shaded again, which marks
// every pixel it changed; and when it is told besides which pixels of the art changed, the lamp
// and the spot where they were and are, around which the regions reach.
TEST(PostFXShader, ShadingTheChangedRegionsEqualsAWholeShade)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 3, "postfx-test");
    // The ground at half its brightness, so that only the lamp gives bloom.
    Image ground = groundOf(false, 12345);
    ASSERT_FALSE(ground.empty());
    for (std::size_t i = 0; i < ground.pixels.size(); ++i)
        if (i % 4 != 3)
            ground.pixels[i] = std::uint8_t(ground.pixels[i] / 2);
    struct Frame {
        int lampX, lampY;
        int dimX, dimY;
        LightKind mood;
        double time;
        Vec2 cam {};
    };
    // The day look's shafts (and fog) step twice for each step of its dapple.
    Look dayLook = Light::kindLook(LightKind::day);
    dayLook.fog = 0.3f;
    const PostFX::TimeSteps day = PostFX::timeSteps(PostFX::shaderInputs(PostFX::shaderUniforms(dayLook, {})));
    ASSERT_LT(day.shafts + 0.1, day.dapple);
    const double dayStart = 10 * day.dapple + 0.01;
    const Frame frames[] = {
        { 100, 70, 60, 70, LightKind::gloom, 5.0 },
        { 104, 72, 60, 70, LightKind::gloom, 5.1 }, // moved within a step
        { 104, 72, 61, 70, LightKind::gloom, 5.2 }, // the dim spot moved in the sharp band
        { 104, 72, 61, 2, LightKind::gloom, 5.25 }, // and into the blurred band at the top
        { 104, 72, 63, 3, LightKind::gloom, 5.3 },
        { 104, 72, 63, 3, LightKind::gloom, 9.5 }, // still, every term stepped on
        { 236, 0, 63, 3, LightKind::gloom, 9.6 }, // to the top right corner
        { 30, 140, 63, 3, LightKind::day, dayStart }, // another look
        { 31, 140, 63, 3, LightKind::day, dayStart + 0.05 },
        { 31, 140, 63, 3, LightKind::day, dayStart + day.shafts }, // the shafts step on, the dapple not
        { 33, 141, 64, 3, LightKind::day, dayStart + day.shafts + 0.05 },
        { 33, 141, 90, 5, LightKind::day, dayStart + day.shafts + 0.1 }, // in the blurred band, off the edge rows
        { 33, 141, 91, 5, LightKind::day, dayStart + day.shafts + 0.15 },
        { 80, 60, 64, 3, LightKind::night, 20 }, // lamps keep their colour by night
        { 81, 60, 64, 3, LightKind::night, 20.05 },
        { 81, 60, 120, 75, LightKind::night, 20.1 },
        { 81, 60, 121, 75, LightKind::night, 20.15 },
        { 81, 60, 85, 61, LightKind::night, 20.2 }, // beside the lamp
        { 81, 60, 86, 63, LightKind::night, 20.25 },
        // The view moved: the noise cells and shaft bands start within the row, not at its start.
        { 86, 63, 40, 30, LightKind::day, dayStart, { 1237.5f, -311.25f } },
        { 87, 63, 41, 30, LightKind::day, dayStart + 0.05, { 1237.5f, -311.25f } },
        { 87, 64, 41, 31, LightKind::day, dayStart + 0.1, { 1237.5f, -311.25f } },
    };
    PostFX::Shader regional, kept, told;
    Image regionalTarget, keptTarget, toldTarget, wholeTarget;
    const Frame* last = nullptr;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.time);
        Image scene = ground;
        auto paint = [&](const PixelBox& box, const std::uint8_t(&colour)[3]) {
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    std::copy_n(colour, 3, scene.pixel(std::min(x, scene.width - 1), std::min(y, scene.height - 1)));
        };
        PixelBox lamp { frame.lampX, frame.lampY, frame.lampX + 4, frame.lampY + 4 };
        PixelBox dim { frame.dimX, frame.dimY, frame.dimX + 2, frame.dimY + 1 };
        paint(lamp, { 255, 220, 90 });
        paint(dim, { 0, 0, 0 });
        Look look = Light::kindLook(frame.mood);
        look.fog = 0.3f;
        PostFX::ShaderInputs in = PostFX::shaderInputs(PostFX::shaderUniforms(look, {}));
        in.cam = frame.cam;
        const PostFX::TimeSteps steps = PostFX::timeSteps(in);
        const PostFX::TermTimes times = steps.at(frame.time);
        std::vector<PixelBox> regions, painted;
        if (last)
            painted = { PixelBox { last->lampX, last->lampY, last->lampX + 4, last->lampY + 4 }.united(lamp),
                PixelBox { last->dimX, last->dimY, last->dimX + 2, last->dimY + 1 }.united(dim) };
        else
            painted = { { 0, 0, scene.width, scene.height } };
        for (PixelBox& box : painted)
            box = box.intersected({ 0, 0, scene.width, scene.height });
        if (!last || last->mood != frame.mood || last->cam != frame.cam || steps.at(last->time) != times) {
            regions.push_back({ 0, 0, scene.width, scene.height });
        } else {
            // Where the lamp and the spot were and are, and as far around as the shade reads.
            constexpr int reach = 5;
            for (PixelBox around : { PixelBox { last->lampX, last->lampY, last->lampX + 4, last->lampY + 4 }.united(lamp),
                     PixelBox { last->dimX, last->dimY, last->dimX + 2, last->dimY + 1 }.united(dim) })
                regions.push_back(PixelBox { around.left - reach, around.top - reach, around.right + reach, around.bottom + reach }
                                      .intersected({ 0, 0, scene.width, scene.height }));
            if (regions[0].intersects(regions[1]))
                regions = { regions[0].united(regions[1]) };
        }
        const Image keptBefore = keptTarget;
        Damage changes;
        changes.reset(scene.width, scene.height);
        regional.shade(in, times, scene, regionalTarget, pool, regions);
        kept.shade(in, times, scene, keptTarget, pool, regions, true, &changes);
        told.shade(in, times, scene, toldTarget, pool, regions, true, nullptr, painted);
        // A shader of its own each frame: a whole shade that keeps nothing from earlier frames.
        PostFX::Shader().shade(in, times, scene, wholeTarget, pool);
        ASSERT_EQ(regionalTarget, wholeTarget);
        ASSERT_EQ(keptTarget, wholeTarget);
        ASSERT_EQ(toldTarget, wholeTarget);
        std::span<const PixelBox> marked = changes.boxes();
        for (int y = 0; last && y < scene.height; ++y) {
            for (int x = 0; x < scene.width; ++x) {
                if (std::equal(keptTarget.pixel(x, y), keptTarget.pixel(x, y) + 4, keptBefore.pixel(x, y)))
                    continue;
                ASSERT_TRUE(std::any_of(marked.begin(), marked.end(), [&](const PixelBox& box) { return box.intersects({ x, y, x + 1, y + 1 }); }))
                    << "changed at " << x << ", " << y << " but not marked";
            }
        }
        last = &frame;
    }
}

// By night a lamp keeps its colour by how much brighter it is than its inner ring: a pixel of that
// ring that changes without giving bloom, in the sharp band, changes the lamp's output, which only
// the light mask's reach tells. The lamp stands in a frame of grey just under the bloom threshold,
// so that its mask is neither full nor empty.
TEST(PostFXShader, ALampFollowsItsInnerRing)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 3, "postfx-test");
    Image scene = groundOf(false, 12345);
    ASSERT_FALSE(scene.empty());
    auto paint = [&scene](const PixelBox& box, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                scene.pixel(x, y)[0] = red, scene.pixel(x, y)[1] = green, scene.pixel(x, y)[2] = blue;
    };
    paint({ 96, 66, 108, 78 }, 190, 190, 190);
    paint({ 100, 70, 104, 74 }, 255, 220, 90);
    const PostFX::ShaderInputs in = PostFX::shaderInputs(PostFX::shaderUniforms(Light::kindLook(LightKind::night), {}));
    const auto times = PostFX::TermTimes::all(20);
    PostFX::Shader kept;
    Image keptTarget, before, after;
    kept.shade(in, times, scene, keptTarget, pool);
    PostFX::Shader().shade(in, times, scene, after, pool);
    // A pixel two from the lamp's edge on each side, one after another, and the lamp pixel whose
    // ring it is on.
    struct Change {
        int x, y, lampX, lampY;
    };
    for (const Change& change : { Change { 105, 71, 103, 71 }, Change { 98, 72, 100, 72 }, Change { 101, 68, 101, 70 }, Change { 102, 75, 102, 73 } }) {
        SCOPED_TRACE(change.x);
        before = after;
        paint({ change.x, change.y, change.x + 1, change.y + 1 }, 120, 120, 120);
        constexpr int reach = 5;
        const PixelBox region { change.x - reach, change.y - reach, change.x + 1 + reach, change.y + 1 + reach };
        kept.shade(in, times, scene, keptTarget, pool, { &region, 1 }, true);
        PostFX::Shader().shade(in, times, scene, after, pool);
        const std::uint8_t* lamp = after.pixel(change.lampX, change.lampY);
        ASSERT_FALSE(std::equal(lamp, lamp + 4, before.pixel(change.lampX, change.lampY))) << "the lamp did not change";
        ASSERT_EQ(keptTarget, after);
    }
}

// Within one step, the shafts' light changes by at most two levels: with the dapple and fog off,
// the frame at the step's end is within two levels of the frame at its start.
TEST(PostFXShader, ShaftsChangeByTwoLevelsAtMostWithinAStep)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 3, "postfx-test");
    const Image ground = groundOf(false, 12345);
    ASSERT_FALSE(ground.empty());
    for (LightKind mood : { LightKind::day, LightKind::dusk, LightKind::dawn, LightKind::tropical, LightKind::arid }) {
        PostFX::ShaderInputs in = PostFX::shaderInputs(PostFX::shaderUniforms(Light::kindLook(mood), {}));
        ASSERT_GT(in.shafts[3], 0) << int(mood);
        in.fx[2] = 0;
        in.extra[1] = 0;
        double step = PostFX::timeSteps(in).shafts;
        PostFX::Shader shader;
        Image start, end;
        for (double at : { 0.0, 40.0, 777.0 }) {
            shader.shade(in, PostFX::TermTimes::all(at), ground, start, pool);
            shader.shade(in, PostFX::TermTimes::all(at + step * 0.999), ground, end, pool);
            EXPECT_LE(largestDifference(start, end), 2) << "mood " << int(mood) << " at " << at;
        }
    }
}
