/*
 * Pins how a sculpted model becomes pixels: light, dither, ground darkening, creases, textures,
 * outline, snow and seeds. Small blocks are deposited with a chosen normal and height, rendered,
 * and read back as shade levels through a ramp whose red channel encodes the level. Most blocks
 * end well above the canvas bottom, because the lowest rows are darkened and would disturb the
 * other effects.
 */
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"
#include "core/Primitives/Noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

// Shade k of a test ramp is (10 + 10k, 0, 0): the red channel tells the level.
PropMat::Ramp testRamp(std::uint8_t green = 0)
{
    // Green is the same in each shade and tags the ramp, so a test can tell an alternative ramp
    // from the main one.
    PropMat::Ramp ramp;
    for (int k = 0; k < PropMat::shadeCount; ++k)
        ramp[std::size_t(k)] = RGBA { std::uint8_t(10 + 10 * k), green, 0, 255 };
    return ramp;
}

// Blue, which the test ramps leave at 0, so an outline pixel cannot pass for a shade.
constexpr RGBA outlineInk { 0, 0, 200, 255 };

PropMat plainMaterial(PropMat::Tex tex = PropMat::Tex::smooth)
{
    return PropMat { .ramp = testRamp(), .tex = tex, .outline = outlineInk, .alt = std::nullopt, .flat = false };
}

// Undoes the ramp: red 40 is level 3. A clear pixel has red 0 and gives -1, so it is not mistaken
// for shade 0.
int level(const Canvas& canvas, int x, int y)
{
    return (canvas.get(x, y).r - 10) / 10;
}

// Fills the rectangle with one material, height and normal.
void fill(Sculpt& model, int x0, int y0, int w, int h, int mat, Vec3 normal = { 0, 0, 1 }, double z = 0)
{
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            model.deposit(x, y, z, normal, mat);
    }
}

// A model of width x height whose top `rows` rows are one block of the material, rendered.
Canvas renderBlock(const PropMat& m, int width, int height, int rows, Vec3 normal = { 0, 0, 1 }, std::int64_t seed = 0)
{
    // Rows below the block stay empty, which keeps it clear of the darkened ground rows when the
    // height leaves enough room.
    Sculpt model(width, height);
    fill(model, 0, 0, width, rows, model.mat(m), normal);
    return model.render({}, seed);
}

TEST(SculptRender, EmptyModelsGiveClearCanvases)
{
    Sculpt model(6, 5);
    int calls = 0;
    Canvas canvas = model.render([&](Canvas&) { ++calls; }, 1);
    // The paint step runs once even when nothing was deposited.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(canvas, Canvas(6, 5));
    EXPECT_EQ(Sculpt(0, 4).render().px.size(), 0u);
}

TEST(SculptRender, LightAndCheckerDither)
{
    const double lx = -0.55, ly = -0.7, lz = 0.62;
    struct Case {
        Vec3 normal;
        int even;
        int odd;
    };
    // The dither moves H only a little: 2.436 and 0.55 lie near a half and split between two
    // shades on the checker, while 3.85 rounds to 4 on both squares.
    const Case cases[] = {
        { { 0, 0, 1 }, 3, 2 }, // H = 2.436
        { { lx, ly, lz }, 4, 4 }, // H = 3.85
        { { -lx, -ly, -lz }, 1, 0 }, // H = 0.55
    };
    for (const Case& c : cases) {
        Canvas canvas = renderBlock(plainMaterial(), 8, 20, 10, c.normal);
        // Skips the block's rim, so that each pixel compared has filled neighbours on its four
        // sides.
        for (int y = 1; y < 9; ++y) {
            for (int x = 1; x < 7; ++x)
                EXPECT_EQ(level(canvas, x, y), (x + y) % 2 == 0 ? c.even : c.odd) << x << "," << y;
        }
    }
}

TEST(SculptRender, RowsNearTheGroundDarken)
{
    Canvas canvas = renderBlock(plainMaterial(), 6, 12, 12);
    for (int x = 1; x < 5; ++x) {
        // On a canvas 12 high, row 7 still shows the undarkened 3 and 2. Rows 8 to 10 lose enough
        // to settle at 2 on both squares, and the last row loses more and splits into 2 and 1.
        for (int y : { 8, 9, 10 })
            EXPECT_EQ(level(canvas, x, y), 2) << x << "," << y;
        EXPECT_EQ(level(canvas, x, 11), (x + 11) % 2 == 0 ? 2 : 1) << x;
        EXPECT_EQ(level(canvas, x, 7), (x + 7) % 2 == 0 ? 3 : 2) << x;
    }
}

TEST(SculptRender, FlatMaterialsShowShadeThreeAndCreasesShadeZero)
{
    Sculpt model(8, 12);
    PropMat flat = plainMaterial(PropMat::Tex::stone);
    flat.flat = true;
    int back = model.mat(flat);
    int front = model.mat(plainMaterial());
    // A slanted normal, a stone texture and a block reaching the ground would each alter an
    // ordinary material; the flat one must ignore them.
    fill(model, 0, 0, 8, 12, back, { 0.3, -0.9, 0.1 });
    // The height of 5 puts this block in front, and the step is large enough for a crease between
    // two materials.
    fill(model, 3, 3, 2, 2, front, { 0, 0, 1 }, 5);
    Canvas canvas = model.render();
    EXPECT_EQ(level(canvas, 1, 1), 3);
    EXPECT_EQ(level(canvas, 6, 11), 3);
    // The flat pixels beside the nearer block are creases.
    EXPECT_EQ(level(canvas, 2, 3), 0);
    EXPECT_EQ(level(canvas, 3, 2), 0);
    EXPECT_EQ(level(canvas, 5, 4), 0);
    EXPECT_EQ(level(canvas, 1, 3), 3);
}

TEST(SculptRender, CreasesNeedAStepAbove3Point2OrAbove6InOneMaterial)
{
    struct Case {
        double step;
        bool sameMaterial;
        bool crease;
    };
    const Case cases[] = {
        { 3.2, false, false },
        { 3.21, false, true },
        { 6.0, true, false },
        { 6.01, true, true },
    };
    for (const Case& c : cases) {
        Sculpt model(6, 20);
        int low = model.mat(plainMaterial());
        // Reusing the index makes both halves one material, which needs the larger step.
        // Registering an equal material again gives a new index, and that counts as different.
        int high = c.sameMaterial ? low : model.mat(plainMaterial());
        fill(model, 0, 0, 6, 4, low);
        fill(model, 3, 0, 3, 4, high, { 0, 0, 1 }, c.step);
        Canvas canvas = model.render();
        // The crease falls on the lower pixel beside the step, and column 1, one further away,
        // must stay clear of it.
        EXPECT_EQ(level(canvas, 2, 1) == 0, c.crease) << c.step;
        EXPECT_NE(level(canvas, 1, 1), 0) << c.step;
    }
}

TEST(SculptRender, MetalFacingTheViewerShines)
{
    Canvas canvas = renderBlock(plainMaterial(PropMat::Tex::metal), 6, 20, 6);
    // The same normal gives 3 and 2 on a smooth material. Here an even and an odd square both
    // reach 4, so the shine outweighs the dither.
    EXPECT_EQ(level(canvas, 2, 2), 4);
    EXPECT_EQ(level(canvas, 3, 2), 4);
}

TEST(SculptRender, FeatherAndScaleMarksFollowTheirGrid)
{
    Canvas canvas = renderBlock(plainMaterial(PropMat::Tex::feather), 12, 30, 12);
    // A mark takes H from 2.436 to 1.636 (shade 2 always): visible where the checker would lift
    // the pixel to 3. Bands of 3 rows shift the marks by 2 columns.
    EXPECT_EQ(level(canvas, 4, 2), 2);
    EXPECT_EQ(level(canvas, 6, 2), 3);
    EXPECT_EQ(level(canvas, 4, 8), 2);
    EXPECT_EQ(level(canvas, 6, 8), 3);
    EXPECT_EQ(level(canvas, 3, 5), 3);

    Canvas scales = renderBlock(plainMaterial(PropMat::Tex::scales), 12, 30, 12);
    // Even rows lighten every fourth column from column 1: H 2.736 gives shade 3 on any square.
    EXPECT_EQ(level(scales, 1, 4), 3);
    EXPECT_EQ(level(scales, 3, 4), 2);
    EXPECT_EQ(level(scales, 5, 6), 3);
}

TEST(SculptRender, AltRampShowsInBlotchesOrStripes)
{
    const std::int64_t seed = 7;
    for (PropMat::Tex tex : { PropMat::Tex::spots, PropMat::Tex::stone, PropMat::Tex::stripes }) {
        PropMat m = plainMaterial(tex);
        m.alt = testRamp(99);
        Canvas canvas = renderBlock(m, 30, 30, 26, { 0, 0, 1 }, seed);
        int altPixels = 0;
        for (int y = 1; y < 25; ++y) {
            for (int x = 1; x < 29; ++x) {
                bool alt;
                if (tex == PropMat::Tex::stripes) {
                    // Restates the renderer's stripe rule: a pixel takes the alternative ramp in
                    // the first 0.9 of each 2.4 of u. The offsets 20 here and 21 for blotches keep
                    // the two noise fields apart for the same seed.
                    double u = 3 * Noise::value(0.25 * x, 0.25 * y, seed + 20) + 0.55 * x + 0.2 * y;
                    alt = std::fmod(u, 2.4) < 0.9;
                } else {
                    alt = Noise::value(x / 4.5, y / 3.5, seed + 21) > 0.6;
                }
                EXPECT_EQ(canvas.get(x, y).g == 99, alt) << x << "," << y;
                altPixels += alt;
            }
        }
        // Guards against a pass in which neither side picked the alternative ramp.
        EXPECT_GT(altPixels, 0);
    }

    // Without an alternative ramp, spots and stripes shade like smooth.
    for (PropMat::Tex tex : { PropMat::Tex::spots, PropMat::Tex::stripes })
        EXPECT_EQ(renderBlock(plainMaterial(tex), 8, 12, 8, { 0, 0, 1 }, 3), renderBlock(plainMaterial(), 8, 12, 8, { 0, 0, 1 }, 3));
}

TEST(SculptRender, OutlineIsLitAboveAndLeft)
{
    Sculpt model(5, 12);
    PropMat m = plainMaterial();
    fill(model, 2, 2, 1, 1, model.mat(m));
    Canvas canvas = model.render();
    RGBA lit = outlineInk.mix(m.ramp[1], 0.35);
    EXPECT_EQ(canvas.get(1, 2), lit);
    EXPECT_EQ(canvas.get(2, 1), lit);
    EXPECT_EQ(canvas.get(3, 2), outlineInk);
    EXPECT_EQ(canvas.get(2, 3), outlineInk);
    // Diagonal neighbours stay clear, so the outline touches a shape along its edges and not at
    // its corners.
    for (auto [x, y] : { std::pair { 1, 1 }, { 3, 1 }, { 1, 3 }, { 3, 3 } })
        EXPECT_EQ(canvas.get(x, y).a, 0);

    // Between two shapes the right one decides.
    Sculpt pair(5, 12);
    PropMat left = plainMaterial();
    // A different ink, so that the shared pixel reveals whose outline it took. That pixel lies to
    // the left of the right-hand shape, so it also gets the lit mix.
    left.outline = { 1, 1, 1, 255 };
    fill(pair, 0, 2, 1, 1, pair.mat(left));
    fill(pair, 2, 2, 1, 1, pair.mat(m));
    EXPECT_EQ(pair.render().get(1, 2), lit);
}

TEST(SculptRender, OutlineFollowsTheModelNotThePaint)
{
    Sculpt model(10, 12);
    fill(model, 2, 2, 2, 2, model.mat(plainMaterial()));
    // One pixel is painted far from the model and one exactly where the outline would go. The
    // first gains no outline of its own, and the second keeps its painted colour.
    Canvas canvas = model.render([](Canvas& c) {
        c.set(7, 7, { 9, 9, 9, 255 });
        c.set(1, 2, { 8, 8, 8, 255 });
    });
    EXPECT_EQ(canvas.get(7, 7), (RGBA { 9, 9, 9, 255 }));
    EXPECT_EQ(canvas.get(6, 7).a, 0);
    EXPECT_EQ(canvas.get(1, 2), (RGBA { 8, 8, 8, 255 }));
    // The outline pixel next to the painted one is still drawn as usual.
    EXPECT_EQ(canvas.get(1, 3), outlineInk.mix(testRamp()[1], 0.35));
}

TEST(SculptRender, SnowNeverMovesTheOutline)
{
    Sculpt model(12, 16);
    fill(model, 2, 3, 8, 10, model.mat(plainMaterial(PropMat::Tex::stone)));
    auto renderWith = [&](bool snow) { return model.render({}, 4, { Palette::village, snow }); };
    Canvas bare = renderWith(false);
    Canvas snowy = renderWith(true);
    // Makes sure that snow changed something, since the comparison outside the model would also
    // hold if it did nothing.
    EXPECT_NE(bare, snowy);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 12; ++x) {
            bool inModel = x >= 2 && x < 10 && y >= 3 && y < 13;
            if (!inModel) {
                EXPECT_EQ(bare.get(x, y), snowy.get(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(SculptRender, SeedsChangeOnlySeededTextures)
{
    auto render = [](PropMat::Tex tex, std::int64_t seed) {
        // The tilted normal gives a light level other than that of the usual straight one.
        return renderBlock(plainMaterial(tex), 24, 24, 20, { 0.2, -0.3, 0.9 }, seed);
    };
    for (PropMat::Tex tex : { PropMat::Tex::cloth, PropMat::Tex::metal, PropMat::Tex::feather, PropMat::Tex::scales })
        EXPECT_EQ(render(tex, 1), render(tex, 2));
    for (PropMat::Tex tex : { PropMat::Tex::stone, PropMat::Tex::masonry, PropMat::Tex::wood, PropMat::Tex::fur,
             PropMat::Tex::wool, PropMat::Tex::leaf, PropMat::Tex::crystal, PropMat::Tex::hay, PropMat::Tex::bark,
             PropMat::Tex::planks }) {
        // Equal seeds must repeat exactly; otherwise the difference on the next line could come
        // from chance and not from the seed.
        EXPECT_EQ(render(tex, 1), render(tex, 1));
        EXPECT_NE(render(tex, 1), render(tex, 2)) << int(tex);
    }
}

}
}
