/*
 * Checks how a request becomes a picture, mostly by drawing a thing twice, once through makeRecipe
 * or a fallback function and once by calling the expected recipe directly, and comparing the
 * results with samePicture. Requests with a kind come first, then the stone versions of animals
 * and their plinth, then nouns without a kind, which end as a generated animal, a borrowed sprite
 * or recipe, or a plaque. The scenery hook is shared state, so the test that installs it must also
 * clear it.
 */
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Props/Recipes/Animals.h"
#include "core/HalfWorld/Props/Recipes/Fallback.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/HalfWorld/Props/Recipes/RecipeDispatch.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/Primitives/Noise.h"
#include "tests/core/HalfWorld/Props/Recipes/RecipeProbe.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel::PropLibrary {
namespace {

using namespace RecipeProbe;
using SculptProbe::filled;

// Requests use gold as the material and blue as the colour, so when both are given the result
// shows which of the two a recipe obeyed.
constexpr RGBA dispatchGold { 212, 175, 55, 255 };
constexpr RGBA dispatchBlue { 40, 60, 220, 255 };

// A context of a kind (or none) with the request fields a test names.
Draw requested(std::optional<Kind> kind, std::string noun, std::int64_t seed, bool statue = false, std::optional<RGBA> material = {},
    std::optional<RGBA> color = {}, bool statueWord = false)
{
    Draw draw = drawing(seed);
    // The kind goes into both the Draw and its request, so a recipe finds the same answer
    // whichever of them it reads.
    draw.kind = kind;
    draw.req = Request { .kind = kind, .noun = std::move(noun), .statue = statue, .material = material, .color = color, .statueWord = statueWord };
    return draw;
}

bool samePicture(const PropArt& a, const PropArt& b)
{
    // The width is compared as well as the pixels because one run of pixels could be wrapped at
    // another width. Glow, sway, shadow and blocker are not compared, so a change in them alone
    // goes unnoticed here.
    return a.canvas->width() == b.canvas->width() && a.canvas->px == b.canvas->px && a.footX == b.footX && a.footY == b.footY;
}

TEST(Dispatch, EveryKindDrawsAndRepeats)
{
    for (Kind kind : allCases()) {
        for (std::int64_t seed : { 0, 3, -7 }) {
            Draw first = context(kind, seed, PaintContext {});
            // The copy is taken before the first drawing, so that both runs start from the same
            // state even if makeRecipe changes its Draw.
            Draw second = first;
            PropArt a = makeRecipe(first);
            PropArt b = makeRecipe(second);
            EXPECT_TRUE(samePicture(a, b)) << rawValue(kind) << " " << seed;
            EXPECT_GT(a.canvas->width(), 0);
            // The foot row must be a real canvas row: with a height of 40, anything from 0 to 39.
            EXPECT_GE(a.footY, 0);
            EXPECT_LT(a.footY, a.canvas->height());
        }
    }
}

TEST(Dispatch, NoKindFallsBack)
{
    Draw a = requested(std::nullopt, "spaceship", 2);
    Draw b = a;
    EXPECT_TRUE(samePicture(makeRecipe(a), fallbackRecipe(b)));
    // This Draw keeps the request that drawing() gives it, and must come out like an explicit
    // request for the noun "thing".
    Draw bare = drawing(2);
    bare.kind = std::nullopt;
    Draw thing = requested(std::nullopt, "thing", 2);
    EXPECT_TRUE(samePicture(makeRecipe(bare), fallbackRecipe(thing)));
}

TEST(Dispatch, StatueRequestsForAnimalsOnly)
{
    // The statue flag sends these four kinds to animalStatue. Barrels and crystal, tried below
    // with the same flag, must still match their ordinary recipes.
    for (Kind kind : { Kind::frog, Kind::turtle, Kind::deer, Kind::owl }) {
        Draw statue = requested(kind, "x", 1, true);
        Draw direct = statue;
        EXPECT_TRUE(samePicture(makeRecipe(statue), animalStatue(direct, kind))) << rawValue(kind);
    }
    Draw barrels = requested(Kind::barrels, "barrel", 1, true);
    Draw direct = barrels;
    EXPECT_TRUE(samePicture(makeRecipe(barrels), drawVillageKind(direct, Kind::barrels)));
    Draw crystalStatue = requested(Kind::crystal, "crystal", 1, true);
    Draw plainCrystal = crystalStatue;
    EXPECT_TRUE(samePicture(makeRecipe(crystalStatue), crystal(plainCrystal)));
}

TEST(Dispatch, BirdColours)
{
    struct Case {
        std::int64_t seed;
        std::optional<RGBA> colour;
        RGBA body, wing;
    };
    const Bird hen = birdSpec(Kind::chicken);
    // Without a request colour the seed decides: 4 and -2 give the same brown pair, while 5 keeps
    // the colours of birdSpec. A request colour beats the seed and darkens to 0.8 for the wing, so
    // blue expects the same pair at 4 and 5.
    const Case cases[] = {
        { 4, std::nullopt, { 192, 122, 58, 255 }, { 138, 74, 40, 255 } },
        { -2, std::nullopt, { 192, 122, 58, 255 }, { 138, 74, 40, 255 } },
        { 5, std::nullopt, hen.bodyColor, hen.wingColor },
        { 4, dispatchBlue, dispatchBlue, dispatchBlue.scaled(0.8) },
        { 5, dispatchBlue, dispatchBlue, dispatchBlue.scaled(0.8) },
    };
    for (const Case& c : cases) {
        Draw draw = c.colour ? requested(Kind::chicken, "chicken", c.seed, false, {}, c.colour) : context(Kind::chicken, c.seed, PaintContext {});
        Bird expected = hen;
        expected.bodyColor = c.body;
        expected.wingColor = c.wing;
        Draw direct = draw;
        EXPECT_TRUE(samePicture(makeRecipe(draw), bird(direct, expected))) << c.seed;
    }
    // Seed 4 recolours the chicken but must leave the duck at its plain spec.
    Draw duck = context(Kind::duck, 4, PaintContext {});
    Draw direct = duck;
    EXPECT_TRUE(samePicture(makeRecipe(duck), bird(direct, birdSpec(Kind::duck))));
    // With both given, a live animal follows the colour and ignores the material; the golden deer
    // below shows the reverse for statues.
    Draw cat = requested(Kind::cat, "cat", 4, false, dispatchGold, dispatchBlue);
    Draw catDirect = cat;
    EXPECT_TRUE(samePicture(makeRecipe(cat), quadruped(catDirect, quadSpec(Kind::cat, dispatchBlue))));
}

TEST(AnimalStatues, StoneSpecs)
{
    const Palette pal;
    RGBA S = statueStone(pal);
    Quad deer = statueQuad(Kind::deer, S);
    EXPECT_EQ(deer.color, S);
    EXPECT_FALSE(deer.bellyColor);
    EXPECT_EQ(deer.darkColor, S.scaled(0.8));
    EXPECT_EQ(deer.tex, PropMat::Tex::stone);
    EXPECT_TRUE(deer.statue);
    EXPECT_EQ(deer.ears, Quad::Ears::antlers);

    // The giraffe loses its pattern but keeps a mane, recoloured to a shade of the stone. The dog
    // ends up without one, so carving does not add a mane to every animal.
    Quad giraffe = statueQuad(Kind::giraffe, dispatchGold);
    EXPECT_FALSE(giraffe.patternColor);
    EXPECT_EQ(giraffe.maneColor, dispatchGold.scaled(0.9));
    EXPECT_FALSE(statueQuad(Kind::dog, dispatchGold).maneColor);
    // The fox's legs and tail tip are exceptions: they keep these fixed colours instead of taking
    // shades of the gold.
    Quad fox = statueQuad(Kind::fox, dispatchGold);
    EXPECT_EQ(fox.legColor, (RGBA { 58, 36, 32, 255 }));
    EXPECT_EQ(fox.tailTipColor, (RGBA { 246, 240, 228, 255 }));
    EXPECT_EQ(statueQuad(Kind::frog, S).bodyRx, quadSpec(Kind::barrels, std::nullopt).bodyRx);

    Bird peacock = statueBird(Kind::peacock, S);
    EXPECT_EQ(peacock.bodyColor, S);
    EXPECT_EQ(peacock.wingColor, S.scaled(0.85));
    EXPECT_EQ(peacock.beakColor, S.scaled(0.8));
    EXPECT_EQ(peacock.legColor, S.scaled(0.85));
    EXPECT_TRUE(peacock.statue && peacock.fanTail);
    EXPECT_TRUE(statueBird(Kind::chicken, S).comb);

    // The request material carves the statue; its colour word does not.
    Draw golden = requested(Kind::deer, "deer", 0, true, dispatchGold, dispatchBlue);
    // The inner quadruped call finishes before onPlinth runs, so the animal uses the Draw first
    // and the plinth second.
    Draw direct = golden;
    EXPECT_TRUE(samePicture(animalStatue(golden, Kind::deer), onPlinth(direct, quadruped(direct, statueQuad(Kind::deer, dispatchGold)))));
}

TEST(AnimalStatues, PlinthFitsTheSubject)
{
    struct Case {
        int w, h;
        int plinthWidth, canvasWidth;
    };
    // Subjects 30 and 60 wide get plinths of 0.7 of their width, 21 and 42. At 14 wide that would
    // be about 10, but the plinth stays at 18 and the canvas widens to 24.
    for (Case c : { Case { 30, 24, 21, 30 }, Case { 14, 20, 18, 24 }, Case { 60, 40, 42, 60 } }) {
        Sculpted plinth = plinthModel(drawing(0), c.w, c.h);
        const Sculpt& m = *plinth.model;
        EXPECT_EQ(m.w, c.canvasWidth);
        EXPECT_EQ(m.h, c.h + 14);
        // The body box spans p columns from 0.5 W - 0.5 p (rounded), rows h - 1 to h + 9.
        int left = int(std::round(0.5 * c.canvasWidth - 0.5 * c.plinthWidth));
        // For the 30 wide subject, 15 - 10.5 is 4.5, which std::round takes to 5. Columns 5 and 25
        // are then the edges of the box and column 4 is empty.
        EXPECT_TRUE(filled(m, left, c.h + 5));
        EXPECT_TRUE(filled(m, left + c.plinthWidth - 1, c.h + 5));
        EXPECT_FALSE(filled(m, left - 1, c.h + 5));
        EXPECT_EQ(m.bottom(), c.h + 13);
    }
    // The subject lands centred at the top, keeps its pixels, and loses its glow.
    Draw draw = drawing(0);
    PropArt gem = crystal(draw);
    // The loop below reads gem again, so the comparison relies on onPlinth leaving the gem's own
    // canvas unchanged.
    PropArt statue = onPlinth(draw, gem);
    EXPECT_TRUE(statue.glow.empty());
    EXPECT_EQ(statue.sway, 0);
    int x = (statue.canvas->width() - gem.canvas->width()) / 2;
    for (int y = 0; y < gem.canvas->height(); ++y) {
        for (int gx = 0; gx < gem.canvas->width(); ++gx) {
            // Only opaque pixels are compared, since a part-transparent one may take on colour
            // from whatever is drawn with it.
            if (gem.canvas->get(gx, y).a == 255) {
                EXPECT_EQ(statue.canvas->get(x + gx, y), gem.canvas->get(gx, y));
            }
        }
    }
    EXPECT_EQ(statue.footY, statue.canvas->height() - 2);
}

TEST(Fallback, StatueWordsPutAnimalsAndBirdsOnPlinths)
{
    Draw eagleStatue = requested(std::nullopt, "eagle", 3, false, {}, {}, true);
    PropArt onStone = fallbackRecipe(eagleStatue);
    // Unlike in the other tests, the copies are taken after the first drawing, so the match also
    // relies on fallbackRecipe leaving eagleStatue in a state that draws the same.
    Draw copy = eagleStatue;
    // Calling bird directly skips the step in fallbackRecipe that acts on the statue word, so the
    // mode is set by hand. The caller's own Draw must still read false afterwards, or later
    // drawings from it could turn to stone.
    copy.statueMode = true;
    Draw plinthDraw = eagleStatue;
    EXPECT_TRUE(samePicture(onStone, onPlinth(plinthDraw, bird(copy, fallbackBird(copy, "eagle")))));
    EXPECT_FALSE(eagleStatue.statueMode);

    Draw live = requested(std::nullopt, "eagle", 3);
    Draw liveDirect = live;
    EXPECT_TRUE(samePicture(fallbackRecipe(live), bird(liveDirect, fallbackBird(liveDirect, "eagle"))));

    // Other nouns ignore the statue word.
    Draw word = requested(std::nullopt, "spaceship", 3, false, {}, {}, true);
    Draw wordDirect = word;
    EXPECT_TRUE(samePicture(fallbackRecipe(word), fallbackArt(wordDirect, "spaceship")));
}

TEST(Fallback, GeneratedAnimals)
{
    Draw plain = requested(std::nullopt, "otter", 0);
    Quad otter = fallbackQuad(plain, "otter");
    EXPECT_EQ(otter.ears, Quad::Ears::floppy); // 5 letters: index 5 mod 3
    EXPECT_EQ(otter.tail, Quad::Tail::bushy); // 5 mod 4
    EXPECT_EQ(otter.color, (RGBA { 160, 138, 106, 255 }));
    EXPECT_EQ(otter.tex, PropMat::Tex::fur);
    EXPECT_FALSE(otter.statue || otter.bellyColor || otter.maneColor || otter.trunk || otter.crouching);
    double u1 = Noise::hash(5, 'o', 77);
    EXPECT_DOUBLE_EQ(otter.bodyRx, 6 + 5 * u1);
    EXPECT_DOUBLE_EQ(otter.legLength, 4 + 6 * Noise::hash(5, 3, 9));

    // "oxbow" shares its five letters' length and its first letter with "otter", the values fed to
    // the hash above, so the body must match although the other letters differ.
    Quad otherO = fallbackQuad(plain, "oxbow");
    EXPECT_EQ(otherO.bodyRx, otter.bodyRx);
    EXPECT_EQ(otherO.ears, otter.ears);

    // These two nouns are carved even with no statue word and no statueMode; "unicorn" below is
    // not.
    for (std::string_view stone : { "dragon", "griffin" }) {
        Quad creature = fallbackQuad(plain, stone);
        EXPECT_TRUE(creature.statue);
        EXPECT_EQ(creature.tex, PropMat::Tex::stone);
        EXPECT_EQ(creature.color, statueStone(Palette()));
    }
    EXPECT_FALSE(fallbackQuad(plain, "unicorn").statue);
    // The colour is preferred to the material, and the material to the generated colour.
    EXPECT_EQ(fallbackQuad(requested(std::nullopt, "otter", 0, false, dispatchGold, dispatchBlue), "otter").color, dispatchBlue);
    EXPECT_EQ(fallbackQuad(requested(std::nullopt, "otter", 0, false, dispatchGold), "otter").color, dispatchGold);

    Bird eagle = fallbackBird(requested(std::nullopt, "eagle", 0, false, {}, dispatchBlue), "eagle");
    EXPECT_EQ(eagle.bodyColor, dispatchBlue);
    // The wing shade is 0.75 here, against 0.8 for a recoloured chicken and 0.85 for statueBird,
    // so the three cannot share one factor.
    EXPECT_EQ(eagle.wingColor, dispatchBlue.scaled(0.75));
    EXPECT_EQ(eagle.beakColor, (RGBA { 224, 160, 64, 255 }));
    EXPECT_EQ(eagle.legColor, (RGBA { 200, 144, 64, 255 }));
    EXPECT_EQ(eagle.bodyRx, 4.5 + 2); // 5 letters
    EXPECT_EQ(eagle.legLength, 3 + 2 * 1);
    Draw statueMode = requested(std::nullopt, "eagle", 0, false, dispatchGold, {}, true);
    statueMode.statueMode = true;
    Bird stoneEagle = fallbackBird(statueMode, "eagle");
    EXPECT_EQ(stoneEagle.bodyColor, dispatchGold);
    EXPECT_EQ(stoneEagle.beakColor, dispatchGold.scaled(0.8));
    EXPECT_EQ(stoneEagle.legColor, dispatchGold.scaled(0.85));
    EXPECT_TRUE(stoneEagle.statue);
}

std::optional<PropArt> markerSprite(Scenery scenery, std::int64_t)
{
    // The width encodes which scenery was asked for: value 0 gives 3 columns, value 8 gives 11. A
    // test can then recognise the sprite by its width alone.
    return PropArt(std::make_shared<Canvas>(3 + int(scenery), 3), 1, 1, { 0, 0, 1, 1 }, { 0, 0 });
}

TEST(Fallback, NounsFindTheirSprites)
{
    auto widthOf = [](std::string_view noun) {
        Draw draw = requested(std::nullopt, std::string(noun), 2);
        return fallbackArt(draw, noun).canvas->width();
    };
    installScenery(markerSprite);
    struct Case {
        std::string_view noun;
        int width;
    };
    // Longer nouns must not be caught by shorter ones inside them: "lamppost" differs from "lamp",
    // and "lighthouse" is 40 wide, not the 11 of "house". The tree and bush rows use seed 2
    // because widthOf does.
    const Case cases[] = {
        { "cactus", 3 },
        { "palm", 4 },
        { "pagoda", 5 },
        { "torii", 6 },
        { "lamp", 7 },
        { "lamppost", 8 },
        { "kiosk", 9 },
        { "shop", 10 },
        { "inn", 10 },
        { "cottage", 11 },
        { "house", 11 },
        { "lighthouse", 40 },
        { "tree", Props::tree(2, 0.8, PaintContext {}).canvas->width() },
        { "bush", Props::bush(2, PaintContext {}).canvas->width() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(widthOf(c.noun), c.width) << c.noun;
    // The hook outlives this test, so it is cleared here. EXPECT failures do not leave the
    // function, so this line still runs after a mismatch above.
    installScenery(nullptr);

    // Vehicles and plants borrow village recipes; without the scenery installed, "palm" goes on
    // to the plants.
    for (auto [noun, kind] : { std::pair { "sleigh", Kind::rowboat }, { "sled", Kind::rowboat }, { "car", Kind::wagon }, { "rose", Kind::flowerPots }, { "palm", Kind::flowerPots } }) {
        Draw draw = requested(std::nullopt, noun, 2);
        Draw direct = draw;
        EXPECT_TRUE(samePicture(fallbackArt(draw, noun), drawVillageKind(direct, kind))) << noun;
    }
}

TEST(Plaque, LabelSizesTheStone)
{
    struct Case {
        std::string_view noun;
        int width;
        int labelX;
        int textWidth;
    };
    // The text widths fit 4n - 1 for n shown letters: "thing" gives 19, and "spaceships" gives 23,
    // as for six letters. Digits take no room, so "r2d2" measures like "ox". The stone is the text
    // plus 20, but at least 32 wide.
    const Case cases[] = {
        { "thing", 39, 10, 19 },
        { "123", 32, 16, 0 },
        { "spaceships", 43, 10, 23 },
        { "r2d2", 32, 13, 7 },
        { "ox", 32, 13, 7 },
    };
    RGBA emblem = Palette().emblem;
    for (const Case& c : cases) {
        Draw draw = requested(std::nullopt, std::string(c.noun), 0);
        Sculpted stone = plaqueModel(draw, c.noun, std::nullopt);
        EXPECT_EQ(stone.model->w, c.width) << c.noun;
        EXPECT_EQ(stone.model->h, 58);
        Canvas painted = paintAlone(stone);
        // The frame stands two columns outside the text. For "thing", with text in columns 10 to
        // 28, its edges are columns 8 and 30, and column 31 carries no paint.
        EXPECT_EQ(painted.get(c.labelX - 2, 43), emblem.scaled(0.75)) << c.noun;
        EXPECT_EQ(painted.get(c.labelX + c.textWidth + 1, 50), emblem.scaled(0.75)) << c.noun;
        EXPECT_EQ(painted.get(c.labelX + c.textWidth + 2, 50), blank) << c.noun;
        EXPECT_EQ(painted.get(c.labelX - 1, 44), emblem) << c.noun;
    }
    // "ox" and "r2d2" both show two letters.
    EXPECT_EQ(countColour(paintAlone(plaqueModel(drawing(0), "r2d2", std::nullopt)), emblem.scaled(0.35)),
        countColour(paintAlone(plaqueModel(drawing(0), "rd", std::nullopt)), emblem.scaled(0.35)));
}

TEST(Plaque, SculptureColourAndStability)
{
    const Palette pal;
    struct Case {
        std::optional<RGBA> material, colour;
        RGBA sculpture;
        PropMat::Tex tex;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, statueStone(pal), PropMat::Tex::stone },
        { dispatchGold, std::nullopt, dispatchGold, PropMat::Tex::smooth },
        { dispatchGold, dispatchBlue, dispatchBlue, PropMat::Tex::smooth },
        { std::nullopt, dispatchBlue, dispatchBlue, PropMat::Tex::smooth },
    };
    for (const Case& c : cases) {
        Draw draw = requested(std::nullopt, "spaceship", 0, false, c.material, c.colour);
        PropArt art = fallbackArt(draw, "spaceship");
        Draw direct = requested(std::nullopt, "spaceship", 0, false, c.material, c.colour);
        // fallbackArt is expected to make this same choice, colour before material, before it
        // calls plaqueModel. With neither, the sculpture falls back to statue stone and its
        // texture.
        Sculpted stone = plaqueModel(direct, "spaceship", c.colour ? c.colour : c.material);
        // Entry 2 of the ramp holds the base colour unshaded, so it can be compared with the
        // requested colour directly.
        EXPECT_EQ(stone.model->mats()[0].ramp[2], c.sculpture);
        EXPECT_EQ(stone.model->mats()[0].tex, c.tex);
        EXPECT_EQ(art.canvas->px, stone.render(0, PaintContext {}).px);
    }
    // Called directly without a colour, the plaque carves the request material in stone.
    Sculpted carved = plaqueModel(requested(std::nullopt, "x", 0, false, dispatchGold), "x", std::nullopt);
    EXPECT_EQ(carved.model->mats()[0].ramp[2], dispatchGold);
    EXPECT_EQ(carved.model->mats()[0].tex, PropMat::Tex::stone);

    // The sculpture follows the noun, not the seed.
    auto heights = [](std::int64_t seed) {
        // The heights are copied into a vector because the model belongs to this local and is gone
        // once the lambda returns.
        Sculpted stone = plaqueModel(drawing(seed), "spaceship", std::nullopt);
        return std::vector<double>(stone.model->z().begin(), stone.model->z().end());
    };
    EXPECT_EQ(heights(0), heights(-9));
    // "spacesuit" has the same length and the same first six letters as "spaceship", so the
    // heights must depend on more of the noun than that.
    auto other = plaqueModel(drawing(0), "spacesuit", std::nullopt);
    EXPECT_NE(heights(0), std::vector<double>(other.model->z().begin(), other.model->z().end()));
}

}
}
