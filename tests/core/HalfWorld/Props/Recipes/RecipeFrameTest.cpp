/*
 * Pins down the helpers that recipes share: tinting, materials, seed rules, the finishing steps
 * that give art its foot, shadow and blocker, and the plinth and cone shapes. Colours are worked
 * out by hand from palettes with round values, and shapes are stamped into small empty models.
 * Recipes build on these results, so a changed constant here moves or recolours many props at
 * once.
 */
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel::PropLibrary {
namespace {

using SculptProbe::filled;
using SculptProbe::height;
using SculptProbe::material;

TEST(RecipeFrame, TintMovesTowardGrassThenInk)
{
    // Only the two palette colours that the tint reads are set. Green already equals the grass and
    // only loses 4 %, 100 to 96; blue goes from 100 to 95 and then to 91.2, which rounds to 91.
    Palette pal;
    pal.grassMid = { 200, 100, 0, 255 };
    pal.shadowInk = { 0, 0, 0, 55 };
    // 100 + 5 % of 100 = 105, then 4 % toward 0 = 100.8 -> 101; alpha 255 -> 255 - 8 = 247.
    EXPECT_EQ(tint(pal, { 100, 100, 100, 255 }), (RGBA { 101, 96, 91, 247 }));
}

TEST(RecipeFrame, StandardMaterialOutlineMixesAllChannels)
{
    Palette pal;
    pal.outline = { 0, 0, 0, 255 };
    // The 0.28 darkening applies to the colour channels and not to alpha, which only takes part in
    // the mix toward the outline.
    PropMat m = standardMaterial(pal, { 200, 100, 50, 55 }, PropMat::Tex::wood);
    EXPECT_EQ(m.ramp, PropMat::rampFor({ 200, 100, 50, 55 }, pal));
    EXPECT_EQ(m.tex, PropMat::Tex::wood);
    // 0.28 * 200 = 56 -> 30.8 -> 31; alpha 55 + 0.45 * 200 = 145.
    EXPECT_EQ(m.outline, (RGBA { 31, 15, 8, 145 }));
    EXPECT_FALSE(m.alt);
    EXPECT_FALSE(m.flat);
}

TEST(RecipeFrame, GlowMaterialIsFlatAndOneColour)
{
    Sculpt model(4, 4);
    // Equal colours still get an index each: materials are appended, not shared.
    int first = glowMat(model, { 255, 200, 80, 128 });
    int second = glowMat(model, { 255, 200, 80, 128 });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    const PropMat& m = model.mats()[0];
    for (RGBA shade : m.ramp)
        EXPECT_EQ(shade, (RGBA { 255, 200, 80, 128 }));
    // The outline is the colour at 0.55, for example 0.55 * 200 = 110, with alpha left as it was.
    EXPECT_EQ(m.outline, (RGBA { 140, 110, 44, 128 }));
    EXPECT_EQ(m.tex, PropMat::Tex::glow);
    EXPECT_TRUE(m.flat);
}

TEST(RecipeFrame, SeedRules)
{
    struct Case {
        std::int64_t seed;
        bool mirrors;
        std::size_t indexOf5;
    };
    // The two rules treat negative seeds differently. Mirroring needs a positive odd seed, while
    // the index is the non-negative remainder, so -1 gives 4 and not -1. INT64_MIN is included
    // because its absolute value does not fit the type.
    const Case cases[] = {
        { 0, false, 0 }, { 1, true, 1 }, { 3, true, 3 }, { 2, false, 2 },
        { -1, false, 4 }, { -3, false, 2 }, { -5, false, 0 },
        { INT64_MIN, false, 2 }, // -9223372036854775808 = 5 * -1844674407370955162 + 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mirrorsBySeed(c.seed), c.mirrors) << c.seed;
        EXPECT_EQ(seedIndex(c.seed, 5), c.indexOf5) << c.seed;
    }
    EXPECT_EQ(seedBits(-1), UINT64_MAX);
}

TEST(RecipeFrame, StandardFinishStandsOnTheFootSpan)
{
    Sculpt model(20, 20);
    Palette pal;
    int m = standardMat(model, pal, pal.stone, PropMat::Tex::stone);
    model.box(4, 10, 9, 6, 0, 0, m); // columns 4...12, rows 10...15
    PropArt art = standardFinish(model, model.render({}, 0), 0.6);
    // The foot is the middle of columns 4 to 12, one row above the model's lowest row 15. The
    // factors of 9 below are the width of that span.
    EXPECT_EQ(art.footX, 8);
    EXPECT_EQ(art.footY, 14);
    EXPECT_DOUBLE_EQ(art.shadow.dx, 0.22 * 9 + 2);
    EXPECT_DOUBLE_EQ(art.shadow.dy, 0);
    EXPECT_DOUBLE_EQ(art.shadow.rx, 0.55 * 9 + 2);
    EXPECT_DOUBLE_EQ(art.shadow.ry, 2.5); // 0.17 * 9 = 1.53 is below the least depth
    EXPECT_DOUBLE_EQ(art.blocker.w, 0.6 * 9);
    EXPECT_DOUBLE_EQ(art.blocker.h, 5);
    EXPECT_TRUE(art.glow.empty());
    EXPECT_EQ(art.sway, 0);

    // Dropping the blocker leaves the shadow as it was; the pad finish below shrinks the shadow as
    // well.
    PropArt none = zeroBlockerFinish(model, model.render({}, 0));
    EXPECT_EQ(none.blocker.w, 0);
    EXPECT_EQ(none.blocker.h, 0);
    EXPECT_DOUBLE_EQ(none.shadow.rx, 0.55 * 9 + 2);

    PropArt pad = padFinish(model, model.render({}, 0));
    EXPECT_EQ(pad.blocker.w, 0);
    EXPECT_DOUBLE_EQ(pad.shadow.rx, 0.5);
    EXPECT_DOUBLE_EQ(pad.shadow.ry, 0.5);
    EXPECT_DOUBLE_EQ(pad.shadow.dx, 0);
    EXPECT_EQ(pad.footX, 8);
}

TEST(RecipeFrame, PlinthIsThreeBoxes)
{
    Sculpt model(40, 40);
    Palette pal;
    int m = plinthMat(model, pal);
    EXPECT_EQ(model.mats()[0].tex, PropMat::Tex::masonry);
    // The body spans columns 10 to 21 and the foot reaches two columns further on each side. In
    // depth the foot is foremost at -19, then the cap at -19.5, then the body at -20.
    plinth(model, m, 10, 20, 12, 6);
    // Foot: columns 8...23, rows 26...29; cap ledge over the body's top rows 19...20.
    EXPECT_TRUE(filled(model, 8, 29));
    EXPECT_TRUE(filled(model, 23, 26));
    EXPECT_FALSE(filled(model, 24, 27));
    EXPECT_EQ(model.bottom(), 29);
    EXPECT_DOUBLE_EQ(height(model, 9, 19), -19.5);
    EXPECT_DOUBLE_EQ(height(model, 15, 22), -20);
    EXPECT_DOUBLE_EQ(height(model, 15, 27), -19);
}

TEST(RecipeFrame, ConeNarrowsToItsApexAndStandsOnAnEllipticRim)
{
    Sculpt model(30, 40);
    // Centre column 15, apex at 5, rim at 25, radius 8, rim depth 2, base height 1, material 0.
    cone(model, 15, 5, 25, 8, 2, 1, 0);
    // Near the apex only the middle columns hold; row 5 has radius 8 * 0.5 / 20 = 0.2: nothing.
    for (int x = 0; x < 30; ++x)
        EXPECT_FALSE(filled(model, x, 5));
    // Row 6 has radius 8 * 1.5 / 20 = 0.6, just enough to reach the pixel centres 0.5 from the
    // axis.
    EXPECT_TRUE(filled(model, 15, 6));
    // The centre column reaches the rim's lowest row, ceil(25 + 2) - 1 = 26; the edge columns stop sooner.
    EXPECT_TRUE(filled(model, 14, 26));
    EXPECT_FALSE(filled(model, 14, 27));
    // Column 7 lies 7.5 from the axis, where the rim is at 25 + 2 * sqrt(1 - (7.5 / 8)^2) = 25.7,
    // above the centre of row 26.
    EXPECT_FALSE(filled(model, 7, 26));
    // Height r k + z0 at the middle of row 15: r = 8 * 10.5 / 20 = 4.2, u = 0.5 / 4.2.
    double u = 0.5 / 4.2;
    EXPECT_DOUBLE_EQ(height(model, 15, 15), 4.2 * std::sqrt(1 - u * u) + 1);
    EXPECT_EQ(material(model, 15, 15), 0);
    Vec3 n = SculptProbe::normal(model, 15, 15);
    // Rows count downward, so a negative y means the surface leans up.
    EXPECT_LT(n.y, 0);
    EXPECT_GT(n.z, 0.8);
}

}
}
