/*
 * Checks the plant, water and stone recipes, both as models and as painted details. Most tests
 * build a context with drawing(seed), run a model function, then read the model through
 * SculptProbe or run its paint step alone on opaque black with paintAlone. On that black canvas a
 * colour can come only from the paint step, which is what makes the exact pixel counts meaningful.
 * Some tests also run the whole recipe to check the blocker, shadow or sway of the finished art.
 */
#include "core/HalfWorld/Props/Recipes/Nature.h"
#include "tests/core/HalfWorld/Props/Recipes/RecipeProbe.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

#include <set>

namespace dioravel::PropLibrary {
namespace {

using namespace RecipeProbe;
using SculptProbe::filled;
using SculptProbe::material;

// Compares heights, normals, material indices and the material list. The mirror flag and the paint
// step are not compared, so two models that differ only there count as the same.
bool sameModel(const Sculpt& a, const Sculpt& b)
{
    return std::ranges::equal(a.z(), b.z()) && std::ranges::equal(a.n(), b.n()) && std::ranges::equal(a.m(), b.m())
        && std::ranges::equal(a.mats(), b.mats());
}

Draw withColour(std::int64_t seed, RGBA colour)
{
    Draw draw = drawing(seed);
    // The request has no kind but sets a material, a colour and the statue word, so a recipe that
    // reads one of them has something to react to. The material differs from the colours the tests
    // pass in, which shows up a mix-up of the two.
    draw.req = Request { .kind = std::nullopt, .noun = "thing", .statue = false, .material = RGBA { 1, 2, 3, 255 }, .color = colour, .statueWord = true };
    return draw;
}

TEST(Nature, FixedModelsIgnoreSeedAndRequest)
{
    using Model = Sculpted (*)(const Draw&);
    // Seed 7 is positive and odd, so a recipe that mirrored by seed would fail here; the second
    // comparison changes both the seed and the request.
    for (Model model : { Model(lilyPadsModel), Model(coralModel), Model(shellModel), Model(stumpModel), Model(bouldersModel), Model(waterfallModel) }) {
        Sculpted a = model(drawing(0));
        EXPECT_TRUE(sameModel(*a.model, *model(drawing(7)).model));
        EXPECT_TRUE(sameModel(*a.model, *model(withColour(-4, { 9, 9, 9, 255 })).model));
    }
    // The lotus is checked for the seed alone, because its petals do change with the request
    // colour.
    EXPECT_TRUE(sameModel(*lotusModel(drawing(0)).model, *lotusModel(drawing(5)).model));
}

TEST(LilyPads, FlatWithVeinsAndABud)
{
    Sculpted pads = lilyPadsModel(drawing(0));
    Canvas painted = paintAlone(pads);
    RGBA vein = Palette().leaves[4];
    for (auto [x, y] : { std::pair { 7, 8 }, { 20, 6 }, { 26, 12 }, { 14, 13 } })
        EXPECT_EQ(painted.get(x, y), vein) << x;
    EXPECT_EQ(painted.get(22, 4), (RGBA { 255, 240, 160, 255 }));
    EXPECT_EQ(pads.model->mats()[1].tex, PropMat::Tex::smooth);
    // Each Draw is gone before the loop body runs, so the art must not refer back to it.
    for (PropArt art : { lilyPads(*std::make_unique<Draw>(drawing(0))), lotus(*std::make_unique<Draw>(drawing(0))) }) {
        EXPECT_EQ(art.blocker.w, 0);
        EXPECT_EQ(art.blocker.h, 0);
        EXPECT_EQ(art.shadow.rx, 0.5);
        EXPECT_EQ(art.shadow.ry, 0.5);
        EXPECT_EQ(art.shadow.dx, 0);
    }
}

TEST(Lotus, PetalsTakeTheRequestColour)
{
    const Palette pal;
    RGBA veil { 255, 255, 255, 128 };
    Sculpted plain = lotusModel(drawing(0));
    Sculpted tinted = lotusModel(withColour(0, veil));
    // Without a request the petals start from a default pink. The middle shade of the ramp is the
    // tinted colour itself.
    EXPECT_EQ(plain.model->mats()[1].ramp[2], tint(pal, { 244, 160, 192, 255 }));
    EXPECT_EQ(tinted.model->mats()[1].ramp[2], tint(pal, veil));
    // The tint mixes alpha along with the colour, so a half transparent request comes out more
    // opaque than it was.
    EXPECT_GT(tint(pal, veil).a, 128);
    EXPECT_EQ(tinted.model->mats()[0], plain.model->mats()[0]);
    EXPECT_EQ(tinted.model->mats()[2], plain.model->mats()[2]);
    Canvas painted = paintAlone(plain);
    EXPECT_EQ(painted.get(13, 7), (RGBA { 248, 224, 112, 255 }));
    EXPECT_EQ(painted.get(12, 8), (RGBA { 248, 224, 112, 255 }));
}

TEST(Reeds, StemsComeFromTheSeedAlone)
{
    Draw draw = drawing(4);
    Sculpted first = reedsModel(draw);
    // Advancing the context's generator must change nothing: the stems draw from a generator of
    // their own, made from the seed.
    draw.rng.next();
    EXPECT_TRUE(sameModel(*first.model, *reedsModel(draw).model));
    EXPECT_FALSE(sameModel(*first.model, *reedsModel(drawing(5)).model));
    // Cattail heads on four stems: the head material shows.
    EXPECT_TRUE(usesMaterial(*first.model, 2));
    EXPECT_TRUE(usesMaterial(*first.model, 1));
    EXPECT_TRUE(usesMaterial(*first.model, 0));

    // A negative seed seeds by its bit pattern and draws like any other.
    Sculpted negative = reedsModel(drawing(-1));
    // The unsigned sum wraps: the bits of -1 are the largest 64-bit value, and adding 3 gives 2.
    // The first draw moves the first stem by up to one column around 4, so this must stay the same
    // seed offset and the same first call as in the recipe.
    SeededRNG rng(std::uint64_t(-1) + 3);
    double a = rng.realThrough(-1, 1);
    EXPECT_TRUE(filled(*negative.model, int(4 + a), 31));

    PropArt art = reeds(*std::make_unique<Draw>(drawing(4)));
    EXPECT_EQ(art.sway, 0.1);
    EXPECT_EQ(art.blocker.w, 0);
    EXPECT_GT(art.shadow.rx, 2);
}

TEST(Coral, TreeGrowsByTheBranchRule)
{
    Sculpted reef = coralModel(drawing(0));
    const Sculpt& m = *reef.model;
    // A point belongs to the pixel its coordinates truncate to, so a twig tip near (25.5, 10.5) is
    // looked up at (25, 10).
    EXPECT_EQ(material(m, 20, 21), 0); // the trunk from (20, 26) up to (20, 18)
    EXPECT_EQ(material(m, 17, 13), 0); // the left limb's end near (17.3, 13.1)
    EXPECT_EQ(material(m, 22, 13), 0); // the right limb's end near (22.4, 13.0)
    EXPECT_EQ(material(m, 25, 10), 0); // a twig tip near (25.5, 10.5)
    EXPECT_EQ(material(m, 10, 22), 1); // the sponge covers the fan
    EXPECT_EQ(material(m, 8, 6), 2);
}

TEST(Shell, RibsStayOnTheShell)
{
    Sculpted scallop = shellModel(drawing(0));
    Canvas clear(scallop.model->w, scallop.model->h);
    scallop.paint(clear);
    // On a transparent canvas the paint step must leave every pixel untouched: ribs may only
    // recolour pixels that are already drawn.
    EXPECT_EQ(countColour(clear, RGBA {}), scallop.model->w * scallop.model->h);
    Canvas rendered = scallop.render(0, PaintContext {});
    Canvas bare = scallop.model->render({}, 0);
    for (std::size_t i = 0; i < rendered.px.size(); ++i)
        EXPECT_EQ(rendered.px[i].a, bare.px[i].a);
    // Without this check, a paint step that did nothing would pass the two checks above.
    EXPECT_NE(rendered.px, bare.px);
}

TEST(Log, MirrorsWithItsMarks)
{
    // Only the positive odd seed moves the marks and the cut face to the other end; -3 behaves
    // like an even seed.
    for (auto [seed, marks, cutFace] : { std::tuple { 3, 36, 37 }, { 0, 7, 7 }, { 2, 7, 7 }, { -3, 7, 7 } }) {
        Draw draw = drawing(seed); // the paint step reads the context: it must outlive the model
        Sculpted log = logModel(draw);
        EXPECT_EQ(material(*log.model, cutFace, 12), 1) << seed;
        Canvas painted = paintAlone(log);
        EXPECT_EQ(painted.get(marks, 12), Palette().woodDark) << seed;
        EXPECT_EQ(painted.get(marks, 10), Palette().wood) << seed;
        EXPECT_EQ(painted.get(marks, 14), Palette().wood) << seed;
    }
}

TEST(Stump, RingsAndCrack)
{
    Canvas painted = paintAlone(stumpModel(drawing(0)));
    std::set<std::pair<int, int>> wood;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.get(x, y) == Palette().wood)
                wood.insert({ x, y });
        }
    }
    std::set<std::pair<int, int>> expected {
        { 9, 9 }, { 10, 8 }, { 10, 9 }, { 10, 10 }, { 11, 8 }, { 11, 10 }, { 12, 8 }, { 12, 10 }, { 13, 8 }, { 13, 10 },
        { 14, 10 }, { 15, 10 }, { 16, 8 }, { 16, 9 }, { 16, 10 }, { 17, 9 },
        { 12, 9 }, { 14, 9 }, { 15, 9 }, // the inner ring
        // (13, 9), (14, 8) and (15, 8) of the rings lie under the crack.
    };
    // Comparing whole sets catches extra wood pixels as well as missing ones.
    EXPECT_EQ(wood, expected);
    for (auto [x, y] : { std::pair { 13, 9 }, { 14, 8 }, { 15, 8 }, { 16, 7 }, { 17, 6 } })
        EXPECT_EQ(painted.get(x, y), Palette().woodDark);
}

TEST(Boulders, CracksLieOnTheStone)
{
    Sculpted rocks = bouldersModel(drawing(0));
    Canvas bare = rocks.model->render({}, 0);
    Canvas painted = paintAlone(rocks);
    int cracks = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.get(x, y) != Palette().stoneDark)
                continue;
            ++cracks;
            // The bare render tells where the stone is: a crack pixel must fall on a fully opaque
            // pixel of it.
            EXPECT_EQ(bare.get(x, y).a, 255) << x << "," << y;
        }
    }
    EXPECT_EQ(cracks, 12);
}

TEST(Waterfall, MaterialsStreaksAndBlocker)
{
    Sculpted fall = waterfallModel(drawing(0));
    auto mats = fall.model->mats();
    // This has to stop the test, because the lines below index up to 6 and would read past the end
    // of a shorter list.
    ASSERT_EQ(mats.size(), 7u);
    EXPECT_EQ(mats[4], mats[5]);
    EXPECT_EQ(mats[5], mats[6]);
    EXPECT_EQ(mats[2].outline, Palette().seaDeep.scaled(0.7));
    EXPECT_EQ(mats[2].tex, PropMat::Tex::water);
    EXPECT_EQ(mats[4].outline, RGBA({ 68, 70, 71, 255 }).mix(Palette().outline, 0.45));

    Canvas painted = paintAlone(fall);
    RGBA shine = Palette().iceShine;
    struct Column {
        int x;
        std::vector<int> starts;
    };
    // Streaks are three pixels tall and repeat every 7 rows. Column i, counted from 0, starts at
    // 13 + (5 * i mod 7): i = 1 gives 18, i = 2 gives 13 + 3 = 16. No streak starts below row 45,
    // which is why column 19 ends with 39 and not 46.
    const Column columns[] = {
        { 16, { 13, 20, 27, 34, 41 } },
        { 19, { 18, 25, 32, 39 } },
        { 22, { 16, 23, 30, 37, 44 } },
        { 25, { 14, 21, 28, 35, 42 } },
        { 28, { 19, 26, 33, 40 } },
        { 31, { 17, 24, 31, 38, 45 } },
        { 34, { 15, 22, 29, 36, 43 } },
    };
    int total = 0;
    for (const Column& c : columns) {
        for (int start : c.starts) {
            for (int y = start; y < start + 3; ++y)
                EXPECT_EQ(painted.get(c.x, y), shine) << c.x << "," << y;
        }
        total += 3 * int(c.starts.size());
    }
    // The columns hold 33 streaks, so 99 pixels; an equal count means no shine outside them.
    EXPECT_EQ(countColour(painted, shine), total);
    // The last pixel of the streak starting at 45, the lowest one of all.
    EXPECT_EQ(painted.get(31, 47), shine);

    PropArt art = waterfall(*std::make_unique<Draw>(drawing(0)));
    auto [l, r] = fall.model->footSpan(4);
    // Both ends of the foot span are inclusive, hence the + 1.
    EXPECT_DOUBLE_EQ(art.blocker.w, 0.9 * (r - l + 1));
}

}
}
