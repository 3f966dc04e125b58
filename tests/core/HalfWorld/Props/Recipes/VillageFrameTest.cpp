/*
 * Holds the shared finishing of the village props against one table of expected sizes, blockers,
 * sway and glow. For each kind in the table a fresh context is built from a seed and drawn, and
 * the result is compared with the sculpted model it came from, with the catalog's own route, or
 * with a second drawing. Drawing can advance the context's generator, so comparisons start from
 * separate contexts with equal seeds. Extreme seeds and the snow cap are covered as well.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "tests/core/HalfWorld/Props/Recipes/VillageTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace dioravel::PropLibrary {
namespace {

using VillageTest::context;

// What the kind itself decides about its finished art. The blocker is a share of the foot span,
// not a width in pixels, so a wider foot gives a wider blocker.
struct KindFinish {
    Kind kind;
    int width, height;
    std::optional<double> blocker; // none: the prop blocks nothing
    double sway;
    std::vector<PropArt::Point> glow;
};

const std::vector<KindFinish>& villageKinds()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<KindFinish> kinds {
        { Kind::barrels, 34, 30, 0.75, 0, {} },
        { Kind::crates, 36, 36, 0.75, 0, {} },
        { Kind::sacks, 34, 26, 0.75, 0, {} },
        { Kind::appleCart, 44, 34, 0.75, 0, {} },
        { Kind::flowerPots, 34, 28, 0.75, 0.5, {} },
        { Kind::banners, 30, 52, 0.3, 0.45, {} },
        { Kind::well, 40, 48, 0.75, 0, {} },
        { Kind::fountain, 52, 50, 0.75, 0, {} },
        { Kind::signpost, 30, 38, 0.3, 0, {} },
        { Kind::bench, 36, 24, 0.75, 0, {} },
        { Kind::campfire, 34, 36, 0.75, 0, { { 17, 24 } } },
        { Kind::tent, 52, 40, 0.75, 0, {} },
        { Kind::wagon, 56, 42, 0.75, 0, {} },
        { Kind::haystack, 38, 34, 0.75, 0, {} },
        { Kind::fence, 50, 22, 0.95, 0, {} },
        { Kind::scarecrow, 32, 50, 0.2, 0.6, {} },
        { Kind::windmill, 64, 92, 0.6, 0, {} },
        { Kind::rowboat, 44, 22, 0.75, 0, {} },
        { Kind::dock, 56, 34, std::nullopt, 0, {} },
        { Kind::bridge, 64, 36, std::nullopt, 0, {} },
        { Kind::chest, 24, 22, 0.75, 0, {} },
        { Kind::pumpkins, 30, 20, 0.75, 0, {} },
        { Kind::torch, 14, 36, 0.3, 0, { { 7, 5 } } },
        { Kind::beehive, 22, 30, 0.75, 0, {} },
        { Kind::snowman, 24, 36, 0.75, 0, {} },
        { Kind::totem, 34, 64, 0.75, 0, {} },
    };
    return kinds;
}

TEST(VillageFrame, VillageKindsAreBarrelsThroughTotem)
{
    for (Kind kind : allCases()) {
        int raw = ordinal(kind);
        // Both ends count, so the range 35 to 60 holds 26 ordinals, the number of rows expected in
        // the table.
        EXPECT_EQ(isVillageKind(kind), raw >= 35 && raw <= 60) << rawValue(kind);
    }
    EXPECT_EQ(villageKinds().size(), 26u);
}

// Foot, shadow and blocker come from the model's foot span; sway and glow from the kind.
TEST(VillageFrame, EveryKindIsFinishedFromItsModel)
{
    for (const KindFinish& row : villageKinds()) {
        SCOPED_TRACE(rawValue(row.kind));
        Draw forModel = context(row.kind, 4);
        Sculpted sculpted = villageModel(forModel, row.kind);
        // A second context with the same seed: building the model may already have moved the first
        // one's generator, and the art must start from the same state.
        Draw forArt = context(row.kind, 4);
        PropArt art = drawVillageKind(forArt, row.kind);

        ASSERT_EQ(art.canvas->width(), row.width);
        ASSERT_EQ(art.canvas->height(), row.height);
        auto [left, right] = sculpted.model->footSpan(4);
        // Both end columns belong to the foot, hence the + 1. For columns 5 to 28 the span is 24,
        // the foot sits at 33 / 2 = 16, the shadow gets dx 7.28, rx 15.2 and ry 4.08, and a
        // blocker share of 0.75 gives a width of 18.
        double span = double(right - left + 1);
        EXPECT_EQ(art.footX, (left + right) / 2);
        EXPECT_EQ(art.footY, sculpted.model->bottom() - 1);
        EXPECT_DOUBLE_EQ(art.shadow.dx, 0.22 * span + 2);
        EXPECT_EQ(art.shadow.dy, 0);
        EXPECT_DOUBLE_EQ(art.shadow.rx, 0.55 * span + 2);
        // The floor of 2.5 takes over for spans of 14 or less. The torch's canvas is 14 wide, so
        // its 0.17 share is at most 2.38 and the floor applies.
        EXPECT_DOUBLE_EQ(art.shadow.ry, std::max(0.17 * span, 2.5));
        // Without a share, as for the dock and the bridge, both blocker sizes must be 0.
        EXPECT_DOUBLE_EQ(art.blocker.w, row.blocker ? *row.blocker * span : 0);
        EXPECT_EQ(art.blocker.h, row.blocker ? 5 : 0);
        EXPECT_EQ(art.sway, row.sway);
        EXPECT_EQ(art.glow, row.glow);
        EXPECT_TRUE(art.smoke.empty());
        EXPECT_FALSE(art.customKey || art.isCustom || art.natural || art.label || art.anim);
    }
}

// The catalog's entry by kind reaches the same recipe and finish.
TEST(VillageFrame, LibraryArtDrawsTheRecipe)
{
    for (const KindFinish& row : villageKinds()) {
        SCOPED_TRACE(rawValue(row.kind));
        PropArt viaLibrary = art(row.kind, 3, PaintContext {});
        Draw draw = context(row.kind, 3);
        PropArt direct = drawVillageKind(draw, row.kind);
        EXPECT_EQ(*viaLibrary.canvas, *direct.canvas);
        EXPECT_EQ(viaLibrary.footX, direct.footX);
        EXPECT_EQ(viaLibrary.footY, direct.footY);
        EXPECT_EQ(viaLibrary.blocker.w, direct.blocker.w);
        EXPECT_EQ(viaLibrary.glow, direct.glow);
    }
}

// Only barrels and crates draw from the context's generator, one draw each.
TEST(VillageFrame, GeneratorMovesOnlyForBarrelsAndCrates)
{
    for (const KindFinish& row : villageKinds()) {
        SCOPED_TRACE(rawValue(row.kind));
        Draw draw = context(row.kind, 9);
        std::uint64_t start = draw.rng.state;
        PropArt first = drawVillageKind(draw, row.kind);
        bool draws = row.kind == Kind::barrels || row.kind == Kind::crates;
        // One draw adds the golden constant to the state once, so the difference counts the draws.
        // The state is unsigned, so wrapping past its end does no harm.
        EXPECT_EQ(draw.rng.state, start + (draws ? SeededRNG::golden : 0));

        Draw again = context(row.kind, 9);
        EXPECT_EQ(*drawVillageKind(again, row.kind).canvas, *first.canvas);
        if (draws)
            continue;
        // An unmoved state shows that nothing was drawn; a foreign state giving the same picture
        // also shows that the state was not read in some other way. Barrels and crates skip this,
        // since they do draw from it.
        Draw otherStream = context(row.kind, 9);
        otherStream.rng = SeededRNG::fromState(0x1234);
        EXPECT_EQ(*drawVillageKind(otherStream, row.kind).canvas, *first.canvas);
    }
}

// Tables picked by seed take the non-negative remainder; generators take the bit pattern.
TEST(VillageFrame, ExtremeSeedsDrawEveryKind)
{
    // The smallest value has no positive counterpart in 64 bits, so a recipe that negated it would
    // overflow; -7 and -1 catch a negative remainder used as an index.
    constexpr std::array<std::int64_t, 4> seeds { std::numeric_limits<std::int64_t>::min(), -7, -1, std::numeric_limits<std::int64_t>::max() };
    for (const KindFinish& row : villageKinds()) {
        for (std::int64_t seed : seeds) {
            SCOPED_TRACE(seed);
            Draw draw = context(row.kind, seed);
            PropArt art = drawVillageKind(draw, row.kind);
            EXPECT_EQ(art.canvas->width(), row.width) << rawValue(row.kind);
            // The foot is derived from the model, so a seed that spoiled the shape could push it
            // off the canvas.
            EXPECT_TRUE(art.canvas->contains(art.footX, art.footY)) << rawValue(row.kind);
        }
    }
}

// The snow cap comes after the paint step: a painted pixel on top of its column is capped.
TEST(VillageFrame, SnowCapsPaintedPixels)
{
    constexpr RGBA beeGold { 240, 192, 48, 255 };
    for (bool snow : { false, true }) {
        Draw draw = context(Kind::beehive);
        draw.snow = snow;
        PropArt art = drawVillageKind(draw, Kind::beehive);
        // The same pixel is bee gold without snow and the grass tip colour with it; a cap laid
        // before the paint step would leave it gold both times.
        EXPECT_EQ(art.canvas->get(16, 3), snow ? Palette::village.grassTip : beeGold);
    }
}

}
}
