/*
 * Pins down the fantasy props at fixed seeds. A model function gives the sculpted shape and its
 * materials, whose colours and filled cells are checked directly; paintAlone shows the paint
 * without the shape; and the finished recipe adds glow points, blocker, shadow and sway. Expected
 * pixels are exact, so moving or recolouring a detail means changing its numbers here too.
 * Negative seeds appear in many tests because the props do not treat them alike.
 */
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "tests/core/HalfWorld/Props/Recipes/RecipeProbe.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

namespace dioravel::PropLibrary {
namespace {

using namespace RecipeProbe;
using SculptProbe::filled;
using SculptProbe::material;

Draw coloured(std::int64_t seed, RGBA colour)
{
    Draw draw = drawing(seed);
    // The near-black material is a decoy: the recipes tried with this request must take the
    // colour, and one that read the material instead would fail.
    draw.req = Request { .kind = std::nullopt, .noun = "thing", .statue = false, .material = RGBA { 1, 1, 1, 255 }, .color = colour, .statueWord = false };
    return draw;
}

TEST(Crystal, ColourByNonNegativeRemainderOrRequest)
{
    struct Case {
        std::int64_t seed;
        RGBA colour;
    };
    // The seed is folded to a remainder from 0 to 3: 5 and -3 both give 1, -1 gives 3, and
    // INT64_MIN gives 0. INT64_MIN is listed because its absolute value does not fit in 64 bits,
    // so negating the seed first would overflow.
    const Case cases[] = {
        { 0, { 160, 112, 224, 255 } },
        { 5, { 96, 200, 232, 255 } },
        { 6, { 240, 128, 192, 255 } },
        { -1, { 112, 224, 168, 255 } },
        { -3, { 96, 200, 232, 255 } },
        { INT64_MIN, { 160, 112, 224, 255 } },
    };
    for (const Case& c : cases) {
        Draw draw = drawing(c.seed);
        Sculpted crystalModelled = crystalModel(draw);
        EXPECT_EQ(crystalModelled.model->mats()[0].ramp[2], c.colour) << c.seed;
        EXPECT_EQ(crystalModelled.model->mats()[0].tex, PropMat::Tex::crystal);
        PropArt art = crystal(draw);
        EXPECT_EQ(art.glow, (std::vector<PropArt::Point> { { 17, 20 } }));
    }
    RGBA red { 200, 20, 20, 255 };
    // Seed 5 alone would give the pale blue of the table, so red here proves that the request
    // beats the seed.
    Sculpted redCrystal = crystalModel(coloured(5, red));
    EXPECT_EQ(redCrystal.model->mats()[0].ramp[2], red);
    Canvas painted = paintAlone(redCrystal);
    EXPECT_EQ(painted.get(16, 10), red.mix({ 255, 255, 255, 255 }, 0.75));
    // Column 16 is still painted at row 27 and bare at row 28, which fixes where the highlight
    // ends.
    EXPECT_EQ(painted.get(16, 27), red.mix({ 255, 255, 255, 255 }, 0.75));
    EXPECT_EQ(painted.get(16, 28), blank);
    EXPECT_EQ(painted.get(15, 12), (RGBA { 255, 255, 255, 255 }));
    EXPECT_EQ(painted.get(29, 14), red.mix({ 255, 255, 255, 255 }, 0.6));
}

TEST(MushroomRing, SparklesAndCapsFromTheLattice)
{
    Sculpted ring = mushroomRingModel(drawing(0));
    Canvas painted = paintAlone(ring);
    RGBA sparkle { 248, 240, 160, 255 };
    for (auto [x, y] : { std::pair { 28, 9 }, { 15, 18 }, { 25, 7 }, { 20, 9 }, { 23, 17 }, { 32, 12 }, { 32, 15 }, { 32, 17 } })
        EXPECT_EQ(painted.get(x, y), sparkle) << x << "," << y;
    EXPECT_EQ(ring.model->mats()[0].ramp[2], (RGBA { 216, 74, 58, 255 }));
    EXPECT_EQ(ring.model->mats()[0].alt, PropMat::rampFor({ 244, 238, 224, 255 }, Palette()));
    // Seeds 1 and -1 must give the same second cap colour.
    EXPECT_EQ(mushroomRingModel(drawing(1)).model->mats()[0].ramp[2], (RGBA { 176, 112, 208, 255 }));
    EXPECT_EQ(mushroomRingModel(drawing(-1)).model->mats()[0].ramp[2], (RGBA { 176, 112, 208, 255 }));
    // A cap sits over each truncated place, such as the first drawn one at (20, 9).
    for (auto [x, y] : { std::pair { 20, 9 }, { 42, 13 }, { 22, 24 } })
        EXPECT_TRUE(filled(*ring.model, x, y - 1)) << x;

    // The recipe takes a Draw it may change, so a plain temporary will not bind; dereferencing the
    // unique_ptr supplies one within a single expression. That Draw is destroyed at the end of the
    // statement, so only the returned art may be used afterwards.
    PropArt art = mushroomRing(*std::make_unique<Draw>(drawing(0)));
    // The ring has an empty blocker box, yet it still casts a shadow.
    EXPECT_EQ(art.blocker.w, 0);
    EXPECT_EQ(art.blocker.h, 0);
    EXPECT_GT(art.shadow.rx, 2);
    EXPECT_EQ(art.glow, (std::vector<PropArt::Point> { { 25, 14 } }));
}

TEST(Cauldron, BrewGlowsInTheRequestColour)
{
    Sculpted pot = cauldronModel(drawing(0));
    const Sculpt& m = *pot.model;
    // ASSERT stops the test here if the count is wrong, because the lines below index up to entry
    // 3 and would read past the end.
    ASSERT_EQ(m.mats().size(), 4u);
    EXPECT_TRUE(m.mats()[1].flat);
    EXPECT_EQ(m.mats()[1].ramp[0], (RGBA { 122, 224, 90, 255 }));
    EXPECT_TRUE(m.mats()[3].flat);
    // The pot ball writes no row above 10: the rim and its brew cap cover the top.
    EXPECT_EQ(material(m, 15, 9), 1);
    // A material of -1 marks a cell that the model leaves empty.
    EXPECT_EQ(material(m, 1, 9), -1);
    RGBA blue { 40, 60, 220, 255 };
    Sculpted bluePot = cauldronModel(coloured(0, blue));
    EXPECT_EQ(bluePot.model->mats()[1].ramp[2], blue);
    Canvas painted = paintAlone(bluePot);
    // These two pixels keep their pale green although the brew has been requested in blue.
    EXPECT_EQ(painted.get(11, 7), (RGBA { 200, 240, 160, 255 }));
    EXPECT_EQ(painted.get(14, 2), (RGBA { 200, 240, 160, 255 }));
    EXPECT_EQ(cauldron(*std::make_unique<Draw>(drawing(3))).glow, (std::vector<PropArt::Point> { { 15, 9 } }));
}

TEST(WitchHut, MirrorsItsPaintOppositeTheModel)
{
    struct Case {
        std::int64_t seed;
        int window, doorLeft, plank;
    };
    const RGBA door { 42, 32, 36, 255 };
    const RGBA woodDark = Palette().woodDark;
    // Mirroring sends column x to 59 - x: the window moves from 18 to 41 and the plank from 33 to
    // 26. The door covers 30 to 36, so its left edge becomes 59 - 36 = 23. Seed -1 stays
    // unmirrored like 0.
    for (Case c : { Case { 0, 18, 30, 33 }, Case { -1, 18, 30, 33 }, Case { 1, 41, 23, 26 } }) {
        Sculpted hut = witchHutModel(drawing(c.seed));
        Canvas painted = paintAlone(hut);
        EXPECT_EQ(painted.get(c.window, 43), woodDark) << c.seed;
        EXPECT_EQ(painted.get(c.window, 40), woodDark) << c.seed;
        EXPECT_EQ(painted.get(c.doorLeft, 44), door) << c.seed;
        EXPECT_EQ(painted.get(c.doorLeft + 6, 55), door) << c.seed;
        EXPECT_EQ(painted.get(c.plank, 50), woodDark) << c.seed;
        EXPECT_EQ(painted.get(c.doorLeft - 1, 50), blank) << c.seed;
        PropArt art = witchHut(*std::make_unique<Draw>(drawing(c.seed)));
        EXPECT_EQ(art.glow, (std::vector<PropArt::Point> { { c.window, 43 } })) << c.seed;
    }
    // The window is a disc of 29 pixels: glint at the upper left, lamp light elsewhere, under its cross.
    Canvas painted = paintAlone(witchHutModel(drawing(0)));
    // The cross has two bars of 7 pixels sharing one, so it hides 13 of the 29 and leaves 16 for
    // the two light colours together.
    int glint = countColour(painted, { 255, 232, 154, 255 });
    int lamp = countColour(painted, { 232, 160, 64, 255 });
    EXPECT_EQ(glint + lamp + 13, 29); // the cross covers 13 disc pixels
    EXPECT_EQ(painted.get(16, 41), (RGBA { 255, 232, 154, 255 }));
    Canvas mirrored = paintAlone(witchHutModel(drawing(1)));
    EXPECT_EQ(mirrored.get(43, 41), (RGBA { 255, 232, 154, 255 }));
    EXPECT_NE(mirrored.get(17, 4), blank); // smoke
    EXPECT_NE(mirrored.get(16, 1), blank);
}

TEST(Graveyard, HeadstoneOrCrossBySeedAndFixedSkulls)
{
    RGBA engraving = Palette().stoneDark;
    // The cases fit the C++ remainder, which keeps the sign: 5 % 3 is 2 and gives a cross, but -4
    // % 3 is -1 and gives a headstone. Folding negatives as the crystal does would turn -1 and -4
    // into crosses.
    for (auto [seed, cross] : { std::pair { 2, true }, { 5, true }, { 0, false }, { 4, false }, { -1, false }, { -4, false } }) {
        Canvas painted = paintAlone(gravestoneModel(drawing(seed)));
        // Comparing the match itself with !cross checks both ways: the engraving must be there on
        // a headstone and absent on a cross.
        EXPECT_EQ(painted.get(8, 14) == engraving, !cross) << seed;
        EXPECT_EQ(painted.get(14, 17) == engraving, !cross) << seed;
        EXPECT_EQ(painted.get(5, 24), Palette().moss) << seed;
        EXPECT_EQ(countColour(painted, engraving.scaled(0.8)) > 0, !cross) << seed; // "RIP"
    }
    Canvas skulls = paintAlone(skullPileModel(drawing(0)));
    RGBA socket { 42, 32, 32, 255 };
    for (int x : { 11, 12, 14, 15 }) {
        EXPECT_EQ(skulls.get(x, 9), socket) << x;
        EXPECT_EQ(skulls.get(x, 10), socket) << x;
    }
    EXPECT_EQ(skulls.get(13, 11), (RGBA { 74, 58, 48, 255 }));
    EXPECT_EQ(skulls.get(12, 13), (RGBA { 106, 90, 72, 255 }));
    EXPECT_EQ(skulls.get(14, 13), (RGBA { 106, 90, 72, 255 }));
    EXPECT_EQ(skulls.get(17, 15), socket); // the second skull, y 15.5, from row 15
    EXPECT_EQ(skulls.get(18, 20), blank);
}

TEST(DeadTree, MirrorsButKeepsItsKnotHole)
{
    RGBA knot { 30, 22, 24, 255 };
    for (std::int64_t seed : { 1, -1, 0 }) {
        Sculpted tree = deadTreeModel(drawing(seed));
        // Only seed 1 of these three mirrors the tree; -1 does not count as odd here.
        EXPECT_EQ(tree.model->mirror, seed == 1);
        PropArt art = deadTree(*std::make_unique<Draw>(drawing(seed)));
        // The same columns are read for both directions, so the knot must be painted at a fixed
        // place instead of following the mirrored trunk.
        for (int y = 50; y <= 53; ++y) {
            for (int x = 27; x <= 29; ++x)
                EXPECT_EQ(art.canvas->get(x, y), knot);
        }
        EXPECT_EQ(art.sway, 0.5);
        auto [l, r] = tree.model->footSpan(4);
        // footSpan gives the first and last column, both included, hence the + 1: a foot from 20
        // to 31 is 12 columns wide and blocks 6.
        EXPECT_DOUBLE_EQ(art.blocker.w, 0.5 * (r - l + 1));
    }
    // The long left bough reaches the far side when mirrored: its tip at x 5 lands near 51.
    EXPECT_TRUE(filled(*deadTreeModel(drawing(0)).model, 5, 12));
    EXPECT_TRUE(filled(*deadTreeModel(drawing(1)).model, 50, 12));
}

TEST(GiantMushroom, CapBySeedOrRequestAndADoor)
{
    RGBA purple { 122, 96, 200, 255 };
    RGBA red { 208, 74, 56, 255 };
    // Purple needs a C++ remainder of 1 by 3. For -2 the remainder is -2, so it stays red, where
    // folding to a non-negative value would give 1 and purple.
    for (auto [seed, cap] : { std::pair { 1, purple }, { 4, purple }, { 0, red }, { 2, red }, { 3, red }, { -2, red } })
        EXPECT_EQ(giantMushroomModel(drawing(seed)).model->mats()[0].ramp[2], cap) << seed;
    EXPECT_EQ(giantMushroomModel(coloured(1, { 9, 9, 9, 255 })).model->mats()[0].ramp[2], (RGBA { 9, 9, 9, 255 }));

    Sculpted mushroom = giantMushroomModel(drawing(0));
    const Sculpt& m = *mushroom.model;
    for (int y = 52; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x)
            EXPECT_FALSE(filled(m, x, y) && material(m, x, y) == 0) << x << "," << y; // caps end at their centre rows
    }
    Canvas painted = paintAlone(mushroom);
    EXPECT_EQ(painted.get(24, 40), (RGBA { 90, 64, 48, 255 }));
    EXPECT_EQ(painted.get(26, 46), (RGBA { 42, 32, 36, 255 }));
    EXPECT_EQ(painted.get(27, 44), Palette().emblem);
    PropArt art = giantMushroom(*std::make_unique<Draw>(drawing(0)));
    auto [l, r] = m.footSpan(4);
    // The giant mushroom blocks 0.4 of its foot width, less than the dead tree's half.
    EXPECT_DOUBLE_EQ(art.blocker.w, 0.4 * (r - l + 1));
}

TEST(Portal, GlowColourBySeedAndSpiral)
{
    struct Case {
        std::int64_t seed;
        RGBA glow, light, rune;
    };
    // Light and rune are the glow moved towards white by 0.55 and 0.4. For seed 0 the red channel
    // goes from 112 to 112 + 0.55 * 143, about 191, and to 112 + 0.4 * 143, about 169.
    for (Case c : { Case { 0, { 112, 168, 240, 255 }, { 191, 216, 248, 255 }, { 169, 203, 246, 255 } },
             Case { 1, { 176, 112, 240, 255 }, { 219, 191, 248, 255 }, { 208, 169, 246, 255 } },
             Case { -1, { 176, 112, 240, 255 }, { 219, 191, 248, 255 }, { 208, 169, 246, 255 } } }) {
        Sculpted portalModelled = portalModel(drawing(c.seed));
        EXPECT_EQ(portalModelled.model->mats()[2].ramp[0], c.glow) << c.seed;
        EXPECT_EQ(portalModelled.model->mats()[3].ramp[2], c.glow) << c.seed;
        // The spiral is looked up in the full render, while the rune pixels below are read from
        // the paint alone.
        Canvas canvas = portalModelled.render(c.seed, PaintContext {});
        EXPECT_EQ(canvas.get(28, 38), c.light) << c.seed; // the spiral starts at the centre
        Canvas painted = paintAlone(portalModelled);
        EXPECT_EQ(painted.get(9, 32), c.rune) << c.seed;
        EXPECT_EQ(painted.get(9, 33), c.glow) << c.seed;
        PropArt art = portal(*std::make_unique<Draw>(drawing(c.seed)));
        EXPECT_EQ(art.glow, (std::vector<PropArt::Point> { { 28, 38 }, { 28, 9 } }));
    }
}

TEST(CastleTower, RoofByParityPoleAndLitWindow)
{
    const Palette pal;
    EXPECT_EQ(castleTowerModel(drawing(0)).model->mats()[2].ramp[2], pal.banner);
    EXPECT_EQ(castleTowerModel(drawing(1)).model->mats()[2].ramp[2], pal.banner.mix({ 58, 74, 138, 255 }, 0.6));
    // Seed -1 must take the same roof as 1, so a parity test written as seed % 2 == 1 would miss
    // it.
    EXPECT_EQ(castleTowerModel(drawing(-1)).model->mats()[2].ramp[2], pal.banner.mix({ 58, 74, 138, 255 }, 0.6));

    Sculpted tower = castleTowerModel(drawing(0));
    const Sculpt& m = *tower.model;
    for (int x = 0; x < m.w; ++x)
        EXPECT_FALSE(filled(m, x, 4) && material(m, x, 4) == 2); // the apex row stays empty
    EXPECT_EQ(material(m, 19, 5), 3); // the pole covers the roof's first pixels
    EXPECT_EQ(material(m, 20, 0), 3);
    EXPECT_EQ(material(m, 20, 10), 2);

    PropArt art = castleTower(*std::make_unique<Draw>(drawing(0)));
    EXPECT_EQ(art.glow, (std::vector<PropArt::Point> { { 19, 47 } }));
    // The glow point lies on the lit pane, so moving the window means moving both.
    EXPECT_EQ(art.canvas->get(19, 47), (RGBA { 232, 192, 112, 255 }));
    EXPECT_EQ(art.canvas->get(18, 46), (RGBA { 42, 36, 40, 255 }));
}

TEST(IceSpire, ConesStartAtTheirFirstRows)
{
    Sculpted spire = iceSpireModel(drawing(0));
    const Sculpt& m = *spire.model;
    struct Case {
        int cx, firstRow;
    };
    for (Case c : { Case { 28, 4 }, { 14, 34 }, { 42, 28 }, { 6, 61 }, { 50, 57 } }) {
        // Each tip is two columns wide, cx - 1 and cx, because the cone is centred on the border
        // between them. The row above must be empty in both.
        for (int x : { c.cx - 1, c.cx }) {
            EXPECT_TRUE(filled(m, x, c.firstRow)) << c.cx;
            EXPECT_FALSE(filled(m, x, c.firstRow - 1)) << c.cx;
        }
    }
    Palette bright;
    // A red ice colour separates what follows the palette from what is fixed: the outlines must
    // not change, while the base colour moves halfway and becomes 223, 115, 123.
    bright.ice = { 255, 0, 0, 255 };
    Sculpted other = iceSpireModel(drawing(0, bright));
    EXPECT_EQ(other.model->mats()[0].outline, (RGBA { 58, 106, 138, 255 }));
    EXPECT_EQ(other.model->mats()[1].outline, (RGBA { 42, 80, 112, 255 }));
    EXPECT_EQ(other.model->mats()[0].ramp[2], bright.ice.mix({ 191, 230, 246, 255 }, 0.5));

    Canvas painted = paintAlone(spire);
    EXPECT_EQ(painted.get(27, 40), (RGBA { 255, 255, 255, 255 }));
    EXPECT_EQ(painted.get(28, 44), (RGBA { 154, 216, 248, 255 }));
    EXPECT_EQ(painted.get(24, 91), (RGBA { 42, 74, 106, 255 }));
    EXPECT_EQ(painted.get(25, 59), (RGBA { 244, 252, 255, 255 }));
    EXPECT_EQ(iceSpire(*std::make_unique<Draw>(drawing(0))).glow, (std::vector<PropArt::Point> { { 28, 42 } }));
}

}
}
