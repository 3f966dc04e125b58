#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "tests/core/HalfWorld/Props/Recipes/VillageTestContext.h"
#include "tests/core/HalfWorld/Props/SculptProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace dioravel::PropLibrary {
namespace {

using VillageTest::context;
using VillageTest::paintOnly;

// A generator whose first unit draw lies below 0.7 (or not).
SeededRNG streamWhoseFirstDraw(bool below)
{
    for (std::uint64_t state = 1;; ++state) {
        SeededRNG probe = SeededRNG::fromState(state);
        if ((probe.realUpTo(0, 1) < 0.7) == below)
            return SeededRNG::fromState(state);
    }
}

// The back barrel and the back crate stand only when the context's draw falls below 0.7.
TEST(MarketRecipes, BackPieceFollowsTheDraw)
{
    struct Case {
        Kind kind;
        Sculpted (*model)(Draw&);
        int backX, backY; // a pixel only the back piece covers
        std::size_t materialsWith, materialsWithout;
    };
    const std::array cases { Case { Kind::barrels, barrelsModel, 28, 15, 9, 6 }, Case { Kind::crates, cratesModel, 10, 9, 2, 2 } };
    for (const Case& c : cases) {
        for (bool below : { true, false }) {
            SCOPED_TRACE(rawValue(c.kind));
            Draw draw = context(c.kind);
            draw.rng = streamWhoseFirstDraw(below);
            Sculpted sculpted = c.model(draw);
            EXPECT_EQ(SculptProbe::filled(*sculpted.model, c.backX, c.backY), below);
            EXPECT_EQ(sculpted.model->mats().size(), below ? c.materialsWith : c.materialsWithout);
        }
    }
}

TEST(MarketRecipes, CrateBracesRunCornerToCorner)
{
    Draw draw = context(Kind::crates);
    Canvas paint = paintOnly(cratesModel(draw));
    RGBA ink = draw.pal.woodDark;
    for (auto [x, y] : std::array<std::pair<int, int>, 4> { { { 4, 32 }, { 15, 21 }, { 20, 33 }, { 30, 23 } } })
        EXPECT_EQ(paint.get(x, y), ink) << x << "," << y;
    EXPECT_EQ(VillageTest::countColour(paint, ink), 12 + 11); // one pixel a row
}

// Odd non-negative seeds mirror the cart, and its wheel follows to the mirrored centre.
TEST(MarketRecipes, AppleCartWheelFollowsTheMirror)
{
    struct Case {
        std::int64_t seed;
        bool mirrored;
        int hubX;
    };
    for (Case c : { Case { 0, false, 26 }, Case { 1, true, 18 }, Case { 2, false, 26 }, Case { 7, true, 18 }, Case { -1, false, 26 } }) {
        SCOPED_TRACE(c.seed);
        Draw draw = context(Kind::appleCart, c.seed);
        Sculpted sculpted = appleCartModel(draw);
        EXPECT_EQ(sculpted.model->mirror, c.mirrored);
        // The shaft reaches the far end on the side away from the wheel.
        EXPECT_TRUE(SculptProbe::filled(*sculpted.model, c.mirrored ? 2 : 41, 28));
        Canvas paint = paintOnly(sculpted);
        EXPECT_EQ(paint.get(c.hubX - 1, 24), VillageTest::hubShine(draw.pal));
        EXPECT_EQ(paint.get(c.hubX, 25), draw.pal.hoop);
    }
}

// Pot i takes flower colour (i + seed) mod 4, the remainder taken non-negative.
TEST(MarketRecipes, FlowerColoursFollowTheSeed)
{
    const Palette& pal = Palette::village;
    const std::array<RGBA, 4> colours { pal.flower, pal.banner.mix({ 240, 154, 176, 255 }, 0.4), RGBA { 232, 200, 74, 255 }, RGBA { 154, 122, 216, 255 } };
    struct Case {
        std::int64_t seed;
        std::array<std::size_t, 3> colourOfPot;
    };
    // Columns where only one pot's dots (and their shade pixels) can land.
    constexpr std::array<std::pair<int, int>, 3> potColumns { { { 0, 13 }, { 15, 22 }, { 25, 33 } } };
    for (Case c : { Case { 0, { 0, 1, 2 } }, Case { 1, { 1, 2, 3 } }, Case { 6, { 2, 3, 0 } }, Case { -1, { 3, 0, 1 } }, Case { -6, { 2, 3, 0 } } }) {
        SCOPED_TRACE(c.seed);
        Draw draw = context(Kind::flowerPots, c.seed);
        Canvas paint = paintOnly(flowerPotsModel(draw), { 90, 90, 90, 255 });
        for (std::size_t pot = 0; pot < potColumns.size(); ++pot) {
            // Plain variables, not a structured binding: clang 14 lets no lambda capture one.
            int first = potColumns[pot].first;
            int last = potColumns[pot].second;
            for (std::size_t colour = 0; colour < colours.size(); ++colour) {
                int found = VillageTest::countPixels(paint, [&](int x, int, RGBA p) { return x >= first && x <= last && p == colours[colour]; });
                if (colour == c.colourOfPot[pot])
                    EXPECT_GT(found, 0) << "pot " << pot;
                else
                    EXPECT_EQ(found, 0) << "pot " << pot << " colour " << colour;
            }
        }
    }
}

TEST(MarketRecipes, FlowerDotsLandOnlyOnDrawnPixels)
{
    Draw draw = context(Kind::flowerPots);
    Canvas paint = paintOnly(flowerPotsModel(draw));
    EXPECT_EQ(VillageTest::countPixels(paint, [](int, int, RGBA p) { return p.a != 0; }), 0);
}

TEST(MarketRecipes, EachPennantCarriesAnEmblem)
{
    Draw draw = context(Kind::banners);
    Canvas paint = paintOnly(bannersModel(draw));
    for (int b : { 11, 27 }) {
        for (int y = 14; y <= 16; ++y) {
            for (int x = b - 2; x <= b; ++x)
                EXPECT_EQ(paint.get(x, y), draw.pal.emblem);
        }
        EXPECT_EQ(paint.get(b - 1, 13), draw.pal.emblem);
        EXPECT_EQ(paint.get(b - 1, 17), draw.pal.emblem);
    }
    EXPECT_EQ(VillageTest::countColour(paint, draw.pal.emblem), 2 * 11);
}

}
}
