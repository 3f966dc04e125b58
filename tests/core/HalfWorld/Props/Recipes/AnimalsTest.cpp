/*
 * Builds birds, four-legged animals, the frog and the turtle from their specs and checks the
 * sculpted model and the picture made from it. A spec sets the sizes and switches; the model built
 * from it holds a grid of cells with material numbers, and a paint step adds face pixels such as
 * eyes afterwards. Material numbers follow the order in which a spec's parts are added, so many
 * checks depend on that order. Where the tests probe mirroring, positive odd seeds flip the model
 * and the painted pixels together.
 */
#include "core/HalfWorld/Props/Recipes/Animals.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/Recipes/Birds.h"
#include "core/HalfWorld/Props/Recipes/Quadrupeds.h"
#include "core/Primitives/Canvas.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel::PropLibrary {
namespace {

using SculptProbe::filled;
using SculptProbe::material;

// The kind passed here is a neutral choice: the animal comes from the spec given to the model
// builder. Using one kind keeps the random start the same for each animal at a given seed, and
// this door leaves the request empty.
Draw animalDrawing(std::int64_t seed)
{
    return context(Kind::barrels, seed, PaintContext {});
}

// Tells whether a material really appears on the model. A material can be registered in the list
// without covering a single cell, so the list alone would not show that.
bool usesMaterial(const Sculpt& model, int index)
{
    return std::ranges::find(model.m(), std::int16_t(index)) != model.m().end();
}

// Needs an exact match including alpha, so a shaded or blended version of the colour does not
// count.
bool holdsColour(const Canvas& canvas, RGBA colour)
{
    return std::ranges::find(canvas.px, colour) != canvas.px.end();
}

// The canvas size comes out of the spec's proportions, so a changed body, neck or leg size shows
// up here first. The deer is no bird; its row fixes what the spec lookup gives for such a kind.
TEST(Birds, CanvasFollowsTheSpec)
{
    struct Case {
        Kind kind;
        int w, h;
    };
    const Case cases[] = {
        { Kind::flamingo, 36, 51 },
        { Kind::chicken, 32, 31 },
        { Kind::duck, 35, 26 },
        { Kind::swan, 39, 37 },
        { Kind::penguin, 35, 31 },
        { Kind::owl, 35, 29 },
        { Kind::crow, 32, 24 },
        { Kind::parrot, 32, 28 },
        { Kind::peacock, 49, 48 },
        { Kind::heron, 36, 44 },
        { Kind::deer, 34, 32 },
    };
    for (const Case& c : cases) {
        Sculpted bird = birdModel(animalDrawing(0), birdSpec(c.kind));
        EXPECT_EQ(bird.model->w, c.w) << rawValue(c.kind);
        EXPECT_EQ(bird.model->h, c.h) << rawValue(c.kind);
    }
    // Walks all kinds so that a new one cannot slip in unnoticed. Owl to heron is a range of
    // ordinals, the other five birds are named one by one.
    for (Kind kind : allCases())
        EXPECT_EQ(isBird(kind), kind == Kind::flamingo || kind == Kind::chicken || kind == Kind::duck || kind == Kind::swan || kind == Kind::penguin || (ordinal(kind) >= ordinal(Kind::owl) && ordinal(kind) <= ordinal(Kind::heron))) << rawValue(kind);
}

// Four materials are the base, so the swan and the crow have no extras, while the penguin's six
// add belly and face.
TEST(Birds, MaterialsFollowTheSwitches)
{
    struct Case {
        Kind kind;
        std::size_t materials;
    };
    // Body, wing, legs and beak, then fan, belly, wing tip, head, face and comb where they apply.
    const Case cases[] = {
        { Kind::flamingo, 5 },
        { Kind::chicken, 5 },
        { Kind::duck, 5 },
        { Kind::swan, 4 },
        { Kind::penguin, 6 },
        { Kind::owl, 5 },
        { Kind::crow, 4 },
        { Kind::parrot, 5 },
        { Kind::peacock, 5 },
        { Kind::heron, 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(birdModel(animalDrawing(0), birdSpec(c.kind)).model->mats().size(), c.materials) << rawValue(c.kind);
}

TEST(Birds, OnlyPositiveOddSeedsMirror)
{
    // In C++ -3 % 2 is -1, not 1, which fits the expectation that negative odd seeds stay
    // unmirrored.
    for (auto [seed, mirrored] : { std::pair { 3, true }, { 1, true }, { 2, false }, { 0, false }, { -3, false } }) {
        Draw draw = animalDrawing(seed);
        EXPECT_EQ(birdModel(draw, birdSpec(Kind::crow)).model->mirror, mirrored) << seed;
        // The eye follows the head: round(hx - 0.25 hr) = round(13.4 - 0.5), or W - 1 - 13 mirrored.
        Bird crow = birdSpec(Kind::crow);
        Sculpted model = birdModel(draw, crow);
        // Painting on plain black shows the paint step alone, without the shaded body that could
        // hide or imitate the eye colour.
        Canvas bare(model.model->w, model.model->h, RGBA { 0, 0, 0, 255 });
        model.paint(bare);
        int found = -1;
        for (int x = 0; x < bare.width(); ++x) {
            for (int y = 0; y < bare.height(); ++y) {
                if (bare.get(x, y) == RGBA { 22, 18, 26, 255 })
                    found = x;
            }
        }
        // The crow's canvas is 32 wide, so column 13 mirrors to 32 - 1 - 13 = 18.
        EXPECT_EQ(found, mirrored ? 18 : 13) << seed;
    }
}

TEST(Birds, LongLegsShrinkTheShadowAndBlockHalfTheFoot)
{
    Bird spec = birdSpec(Kind::duck);
    for (auto [legs, shadowScale] : { std::pair { 15.0, 0.8 }, { 8.0, 1.0 }, { 2.5, 1.0 } }) {
        spec.legLength = legs;
        Sculpted model = birdModel(animalDrawing(0), spec);
        auto [l, r] = model.model->footSpan(4);
        // Both ends belong to the span, hence the + 1. For s = 20 and long legs the shadow radii
        // are (11 + 2) * 0.8 = 10.4 and 3.4 * 0.8 = 2.72, while the offset stays 6.4 and the
        // blocker is 10 wide. The 2.5 minimum takes effect for spans below about 14.7.
        double s = r - l + 1;
        PropArt art = bird(animalDrawing(0), spec);
        EXPECT_DOUBLE_EQ(art.shadow.rx, (0.55 * s + 2) * shadowScale) << legs;
        EXPECT_DOUBLE_EQ(art.shadow.ry, std::max(0.17 * s, 2.5) * shadowScale) << legs;
        EXPECT_DOUBLE_EQ(art.shadow.dx, 0.22 * s + 2) << legs;
        EXPECT_DOUBLE_EQ(art.blocker.w, 0.5 * s) << legs;
    }
}

TEST(Birds, PartsFollowTheSwitches)
{
    // Index of the leg material, third after body and wing.
    constexpr int legs = 2;
    Bird legless = birdSpec(Kind::crow);
    legless.legLength = 0;
    EXPECT_FALSE(usesMaterial(*birdModel(animalDrawing(0), legless).model, legs));
    EXPECT_TRUE(usesMaterial(*birdModel(animalDrawing(0), birdSpec(Kind::crow)).model, legs));

    // A penguin gets a face patch (a sixth material) only while its body is dark.
    EXPECT_EQ(birdModel(animalDrawing(0), birdSpec(Kind::penguin)).model->mats().size(), 6u);
    Bird pale = birdSpec(Kind::penguin);
    // One brighter channel is enough to stop the body counting as dark: at 80, 10, 10 the face
    // patch and its material are gone.
    pale.bodyColor = { 80, 10, 10, 255 };
    EXPECT_EQ(birdModel(animalDrawing(0), pale).model->mats().size(), 5u);

    // The chicken's tail is in its wing material, right of the body.
    Sculpted chicken = birdModel(animalDrawing(0), birdSpec(Kind::chicken));
    EXPECT_EQ(chicken.model->mats().size(), 5u); // body, wing, legs, beak, comb
    EXPECT_EQ(chicken.model->mats()[4].tex, PropMat::Tex::smooth);
}

// First shows that the gold occurs in the coloured peacock, so that its absence from the statue
// means something. The statue's eye is the body colour at half: 100 becomes 50.
TEST(Birds, StatuesTurnToStoneButKeepTheirShape)
{
    constexpr RGBA gold { 232, 192, 64, 255 };
    EXPECT_TRUE(holdsColour(*bird(animalDrawing(0), birdSpec(Kind::peacock)).canvas, gold));
    Bird statue = birdSpec(Kind::peacock);
    statue.statue = true;
    statue.bodyColor = { 100, 100, 100, 255 };
    Sculpted model = birdModel(animalDrawing(0), statue);
    EXPECT_EQ(model.model->mats().size(), 5u); // the fan stays
    for (const PropMat& m : model.model->mats())
        EXPECT_EQ(m.tex, PropMat::Tex::stone);
    Canvas canvas = model.render(0, PaintContext {});
    EXPECT_FALSE(holdsColour(canvas, gold));
    EXPECT_TRUE(holdsColour(canvas, RGBA { 50, 50, 50, 255 })); // the eye

    // The flamingo is the exception to the stone texture: its last material, the wing tip, keeps
    // the smooth one.
    Bird flamingo = birdSpec(Kind::flamingo);
    flamingo.statue = true;
    Sculpted flamingoModel = birdModel(animalDrawing(0), flamingo); // mats() is a view into the model
    EXPECT_EQ(flamingoModel.model->mats().back().tex, PropMat::Tex::smooth); // the wing tip stays smooth
}

TEST(Quadrupeds, CanvasFollowsTheSpec)
{
    struct Case {
        Kind kind;
        int w, h;
    };
    // The barrels are no animal, so their row shows the size of the general spec used for kinds
    // without one of their own.
    const Case cases[] = {
        { Kind::deer, 47, 49 },
        { Kind::sheep, 46, 34 },
        { Kind::elephant, 60, 48 },
        { Kind::giraffe, 47, 64 },
        { Kind::rabbit, 37, 32 },
        { Kind::barrels, 51, 40 },
    };
    for (const Case& c : cases) {
        Sculpted animal = quadrupedModel(animalDrawing(0), quadSpec(c.kind, std::nullopt));
        EXPECT_EQ(animal.model->w, c.w) << rawValue(c.kind);
        EXPECT_EQ(animal.model->h, c.h) << rawValue(c.kind);
        // The ground row lies two above the canvas height, for example 47 for the deer's 49.
        EXPECT_EQ(animal.model->ground, c.h - 2);
    }
}

TEST(Quadrupeds, MaterialsFollowTheSpec)
{
    struct Case {
        Kind kind;
        std::size_t materials;
    };
    // Body, shade and dark, then mane, legs, puff, tail tip, belly, muzzle, tusk, antler and horn
    // where they apply.
    const Case cases[] = {
        { Kind::deer, 7 },
        { Kind::cat, 5 },
        { Kind::dog, 5 },
        { Kind::cow, 4 },
        { Kind::sheep, 3 },
        { Kind::horse, 4 },
        { Kind::fox, 7 },
        { Kind::bear, 3 },
        { Kind::camel, 3 },
        { Kind::pig, 3 },
        { Kind::goat, 4 },
        { Kind::wolf, 5 },
        { Kind::lion, 4 },
        { Kind::elephant, 4 },
        { Kind::giraffe, 5 },
        { Kind::zebra, 4 },
        { Kind::rabbit, 6 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(quadrupedModel(animalDrawing(0), quadSpec(c.kind, std::nullopt)).model->mats().size(), c.materials) << rawValue(c.kind);

    Sculpted rabbit = quadrupedModel(animalDrawing(0), quadSpec(Kind::rabbit, std::nullopt));
    // The rabbit has neither mane nor separate legs, which puts the puff at index 3. Its colour is
    // tinted by the palette first, and index 2 of the ramp holds that colour unshaded.
    EXPECT_EQ(rabbit.model->mats()[3].ramp[2], tint(Palette(), { 242, 234, 224, 255 })); // the puff
    // The lion's mane ruff and the horse's crest use the mane material (index 3).
    EXPECT_TRUE(usesMaterial(*quadrupedModel(animalDrawing(0), quadSpec(Kind::lion, std::nullopt)).model, 3));
    EXPECT_TRUE(usesMaterial(*quadrupedModel(animalDrawing(0), quadSpec(Kind::horse, std::nullopt)).model, 3));
}

TEST(Quadrupeds, DeerFacePixelsMirrorWithTheSeed)
{
    constexpr RGBA eye { 28, 22, 20, 255 };
    struct Case {
        std::int64_t seed;
        int eyeX, shineX, noseX;
    };
    // The deer's canvas is 47 wide, so column x mirrors to 46 - x: 18 to 28, 19 to 27 and 15 to
    // 31. Seed -3 keeps the unmirrored columns.
    for (const Case& c : { Case { 0, 18, 19, 15 }, Case { 3, 28, 27, 31 }, Case { -3, 18, 19, 15 } }) {
        Sculpted deer = quadrupedModel(animalDrawing(c.seed), quadSpec(Kind::deer, std::nullopt));
        Canvas canvas = deer.render(c.seed, PaintContext {});
        // The copy is only there for its size; its pixels are overwritten before painting.
        Canvas bare = canvas;
        // Paint on a blank canvas of the same size to see the step alone.
        std::ranges::fill(bare.px, RGBA { 0, 0, 0, 255 });
        deer.paint(bare);
        EXPECT_EQ(bare.get(c.eyeX, 24), eye) << c.seed;
        // The shine's exact colour is left open; it only has to differ from the black background.
        EXPECT_NE(bare.get(c.shineX, 23), (RGBA { 0, 0, 0, 255 })) << c.seed;
        EXPECT_EQ(bare.get(c.noseX, 25), (RGBA { 58, 42, 32, 255 }).scaled(0.7)) << c.seed;
    }
}

TEST(Quadrupeds, PartsFollowTheSpec)
{
    // Materials 0 body, 1 shade, 2 dark.
    Sculpted sheep = quadrupedModel(animalDrawing(0), quadSpec(Kind::sheep, std::nullopt));
    EXPECT_EQ(sheep.model->mats()[0].tex, PropMat::Tex::wool);
    EXPECT_EQ(sheep.model->mats().size(), 3u);
    // The lowest row with filled cells is where the legs end, so a hoof or another leg material
    // would show there.
    int bottom = sheep.model->bottom();
    for (int x = 0; x < sheep.model->w; ++x) {
        if (filled(*sheep.model, x, bottom)) {
            EXPECT_EQ(material(*sheep.model, x, bottom), 2) << x; // legs in the dark material, no hooves
        }
    }

    // Hooves (dark balls at the foot) from legs longer than 6.
    auto feetInDark = [](Kind kind) {
        // Looks for the dark material in the row just above the ground row, which is h - 2. It
        // judges by material alone, so dark legs reaching that row would count as hooves too; use
        // it for animals whose legs have another material.
        Sculpted animal = quadrupedModel(animalDrawing(0), quadSpec(kind, std::nullopt));
        int row = animal.model->h - 3;
        for (int x = 0; x < animal.model->w; ++x) {
            if (filled(*animal.model, x, row) && material(*animal.model, x, row) == 2)
                return true;
        }
        return false;
    };
    // The dog and the wolf lie on either side of the leg length from which hooves are added.
    EXPECT_FALSE(feetInDark(Kind::dog));
    EXPECT_TRUE(feetInDark(Kind::wolf));

    // The fox: leg, puff-less bushy tail with its tip, belly and muzzle materials; no hooves.
    Sculpted fox = quadrupedModel(animalDrawing(0), quadSpec(Kind::fox, std::nullopt));
    EXPECT_EQ(fox.model->mats().size(), 7u); // body, shade, dark, leg, tip, belly, muzzle
    EXPECT_FALSE(feetInDark(Kind::fox));

    // A statue has no muzzle and no catchlight; its eye is its colour at half.
    Quad statue = quadSpec(Kind::fox, std::nullopt);
    statue.statue = true;
    statue.color = { 120, 120, 120, 255 };
    // Without a belly colour its material is not added. With the muzzle gone too, the fox's seven
    // fall to five: body, shade, dark, leg and tail tip.
    statue.bellyColor = std::nullopt;
    Sculpted stone = quadrupedModel(animalDrawing(0), statue);
    EXPECT_EQ(stone.model->mats().size(), 5u);
    EXPECT_EQ(stone.model->mats()[0].tex, PropMat::Tex::stone);

    // The elephant: trunk, ear flap and tusks; no nose pixel.
    Sculpted elephant = quadrupedModel(animalDrawing(0), quadSpec(Kind::elephant, std::nullopt));
    EXPECT_EQ(elephant.model->mats().size(), 4u);
    EXPECT_EQ(elephant.model->mats()[3].ramp[2], (RGBA { 242, 234, 216, 255 }));
}

TEST(Quadrupeds, SpecRowsAndRequestColour)
{
    // The chicken is no quadruped, so the general values come back instead of an error.
    Quad fallback = quadSpec(Kind::chicken, std::nullopt);
    EXPECT_EQ(fallback.bodyRx, 9);
    EXPECT_EQ(fallback.tex, PropMat::Tex::fur);
    EXPECT_EQ(quadSpec(Kind::frog, std::nullopt).headRadius, 3.4);

    // A request colour replaces the body colour and derives the pattern at 0.45 of it: 200, 100,
    // 50 becomes 90, 45, 23 with 22.5 rounded up. Alpha stays 128, and the belly keeps its own
    // colour.
    Quad cat = quadSpec(Kind::cat, RGBA { 200, 100, 50, 128 });
    EXPECT_EQ(cat.color, (RGBA { 200, 100, 50, 128 }));
    EXPECT_EQ(cat.patternColor, (RGBA { 90, 45, 23, 128 }));
    EXPECT_EQ(cat.bellyColor, (RGBA { 244, 226, 200, 255 }));
    EXPECT_FALSE(cat.statue);

    Quad dog = quadSpec(Kind::dog, RGBA { 1, 2, 3, 255 });
    EXPECT_EQ(dog.color, (RGBA { 1, 2, 3, 255 }));
    // An animal without a pattern does not gain one from a request colour.
    EXPECT_FALSE(dog.patternColor);

    Quad zebra = quadSpec(Kind::zebra, RGBA { 100, 100, 100, 255 });
    EXPECT_EQ(zebra.patternColor, (RGBA { 45, 45, 45, 255 }));
    // The mane is not derived from the request, unlike the stripes at 0.45 * 100 = 45.
    EXPECT_EQ(zebra.maneColor, (RGBA { 38, 38, 42, 255 }));

    Quad rabbit = quadSpec(Kind::rabbit, std::nullopt);
    EXPECT_TRUE(rabbit.crouching);
    EXPECT_EQ(rabbit.ears, Quad::Ears::long_);
    Quad elephant = quadSpec(Kind::elephant, std::nullopt);
    EXPECT_TRUE(elephant.trunk && elephant.tusks);
    EXPECT_EQ(quadSpec(Kind::camel, std::nullopt).hump, 5);
}

TEST(SmallAnimals, FrogSitsOnItsPadWithFixedFace)
{
    constexpr RGBA pupil { 22, 18, 26, 255 };
    // An even and a positive odd seed expect the same pixels, so the frog is not mirrored as the
    // other animals are.
    for (std::int64_t seed : { 0, 7 }) {
        // Dereferencing the pointer gives an lvalue for the call. The drawing is destroyed at the
        // end of this statement, so the returned art must not refer back to it.
        PropArt frogArt = frog(*std::make_unique<Draw>(animalDrawing(seed)));
        EXPECT_EQ(frogArt.canvas->get(6, 4), pupil);
        EXPECT_EQ(frogArt.canvas->get(11, 4), pupil);
        EXPECT_EQ(frogArt.canvas->get(8, 8), (RGBA { 46, 90, 42, 255 }));
        // An empty blocker means the frog takes up no blocking area.
        EXPECT_EQ(frogArt.blocker.w, 0);
        EXPECT_EQ(frogArt.blocker.h, 0);
    }
    Draw coloured = context("a blue frog", 0, PaintContext {});
    Sculpted blue = frogModel(coloured);
    // The phrase's colour passes through the palette tint before it becomes the body material.
    // Without a request, as in the check below, the frog's own green takes its place.
    EXPECT_EQ(blue.model->mats()[0].ramp[2], tint(coloured.pal, *coloured.req->color));
    EXPECT_EQ(frogModel(animalDrawing(0)).model->mats()[0].ramp[2], tint(Palette(), { 94, 160, 64, 255 }));
}

TEST(SmallAnimals, TurtleMirrorsOnPositiveOddSeeds)
{
    constexpr RGBA eye { 22, 18, 26, 255 };
    // The turtle is 26 wide, so the eye at column 3 mirrors to 25 - 3 = 22.
    for (auto [seed, eyeX] : { std::pair { 7, 22 }, { 0, 3 }, { 2, 3 }, { -7, 3 } }) {
        Sculpted turtleModelled = turtleModel(animalDrawing(seed));
        const Sculpt& m = *turtleModelled.model;
        // The shell (material 0) is cut below row 10; the rim box holds rows 10 and 11.
        for (int y = 11; y < m.h; ++y) {
            for (int x = 0; x < m.w; ++x)
                EXPECT_FALSE(filled(m, x, y) && material(m, x, y) == 0);
        }
        EXPECT_EQ(material(m, 5, 10), 2); // the rim box: columns 5 to 20, and 26 - 5 - 16 = 5 mirrored
        // The head is probed at 4 or 22, which are not mirror images of each other; it is enough
        // that both columns fall on the head.
        int head = seed == 7 ? 22 : 4;
        EXPECT_EQ(material(m, head, 8), 1) << seed;
        // The model holds no eye, so the finished picture is drawn as well to check that the
        // painted pixel follows the mirrored head.
        PropArt art = turtle(*std::make_unique<Draw>(animalDrawing(seed)));
        EXPECT_EQ(art.canvas->get(eyeX, 7), eye) << seed;
    }
}

}
}
