/*
 * Checks the sprites that stand in a world's feature slots: buildings, gates, lamps, crags and
 * cacti. The first tests compare what Features::art returns with a direct call of the painter
 * expected for that kind, culture and seed. The later ones call painters directly and check canvas
 * size, foot point and telling pixels over many seeds, since a seed decides size and details. Sets
 * and totals gathered over the seeds prove that the variants really occur, while checks inside the
 * loops hold for each picture.
 */
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

#include "DrawingWorld.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace dioravel;
using Kind = WorldSpec::Feature::Kind;
using Culture = Houses::Culture;

namespace {

// Compares the pixels and not the canvas pointers, so two separately painted sprites can match.
// Glow, blocker and sway take no part.
bool samePicture(const PropArt& a, const PropArt& b)
{
    return *a.canvas == *b.canvas && a.footX == b.footX && a.footY == b.footY;
}

// Builds a world that is judged to have the given culture. Desert comes from arid light alone, the
// others from a word passed along with daylight. City leaves the switch and shares the final
// return.
Theme worldOf(Culture culture)
{
    switch (culture) {
    case Culture::european:
        return test::worldIn(LightKind::day, false, "medieval");
    case Culture::desert:
        return test::worldIn(LightKind::arid);
    case Culture::asian:
        return test::worldIn(LightKind::day, false, "eastasian");
    case Culture::city:
        break;
    }
    return test::worldIn(LightKind::day, false, "modern");
}

// Runs of a colour on one row: how many windows a storey shows by their shine lines.
int runsOf(const Canvas& c, int y, RGBA colour)
{
    // A run is counted at its first pixel, the one whose left neighbour has another colour, so a
    // shine line counts once however wide it is: a row S S . S gives 2.
    int runs = 0;
    for (int x = 0; x < c.width(); ++x)
        runs += c.get(x, y) == colour && c.get(x - 1, y) != colour;
    return runs;
}

// A shop banner hangs over the outermost windows of its side.
bool bannerShown(const Canvas& c, int width, const Palette& p)
{
    // Looks at one pixel near each side on row 14 and accepts any of the five sign colours. The
    // width passed in is that of the house without its margins.
    for (RGBA sign : { p.banner, p.berry, RGBA { 58, 127, 192, 255 }, RGBA { 224, 160, 48, 255 }, RGBA { 74, 160, 112, 255 } })
        if (c.get(3, 9 + 5) == sign || c.get(width - 3, 9 + 5) == sign)
            return true;
    return false;
}

}

TEST(FeatureDispatch, EveryKindInEveryCultureDrawsItsPainter)
{
    using Painter = std::function<PropArt(std::int64_t, const WorldPaintContext&)>;
    // One expected painter per culture, in the order european, desert, asian, city. The
    // initialisers below rely on that order.
    struct Case {
        Kind kind;
        Painter european, desert, asian, city;
    };
    const Painter tower = [](std::int64_t s, const WorldPaintContext& world) { return Houses::city(s, true, world); };
    // In a city both cottage and townhouse go to this painter, which differs from the tower only
    // in its flag.
    const Painter cityHouse = [](std::int64_t s, const WorldPaintContext& world) { return Houses::city(s, false, world); };
    // For kinds whose look does not depend on the culture: the same painter fills all four places.
    auto same = [](Kind kind, Painter painter) { return Case { kind, painter, painter, painter, painter }; };
    const std::vector<Case> cases {
        { Kind::cottage, [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, false, world); }, [](std::int64_t s, const WorldPaintContext& world) { return Houses::desert(s, false, world); },
            [](std::int64_t s, const WorldPaintContext& world) { return Houses::asian(s, false, world); }, cityHouse },
        { Kind::townhouse, [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, true, world); }, [](std::int64_t s, const WorldPaintContext& world) { return Houses::desert(s, true, world); },
            [](std::int64_t s, const WorldPaintContext& world) { return Houses::asian(s, true, world); }, cityHouse },
        same(Kind::tower, tower),
        same(Kind::stall, [](std::int64_t s, const WorldPaintContext& world) { return Houses::stall(s, world); }),
        same(Kind::pagoda, [](std::int64_t s, const WorldPaintContext& world) { return Houses::pagoda(s, world); }),
        same(Kind::hall, [](std::int64_t s, const WorldPaintContext& world) { return Houses::hall(s, world); }),
        same(Kind::torii, [](std::int64_t, const WorldPaintContext& world) { return Features::torii(world); }),
        same(Kind::lantern, [](std::int64_t, const WorldPaintContext& world) { return Features::lantern(world); }),
        same(Kind::streetlamp, [](std::int64_t, const WorldPaintContext& world) { return Features::streetlamp(world); }),
        same(Kind::crag, [](std::int64_t s, const WorldPaintContext& world) { return Features::crag(s, world); }),
        same(Kind::palm, [](std::int64_t s, const WorldPaintContext& world) { return Features::palm(s, world); }),
        same(Kind::cactus, [](std::int64_t s, const WorldPaintContext& world) { return s % 3 == 0 ? Features::pricklyPear(s, world) : Features::cactus(s, world); }),
    };
    for (Culture culture : { Culture::european, Culture::desert, Culture::asian, Culture::city }) {
        const WorldPaintContext world = WorldPaintContext::of(worldOf(culture).spec);
        // Stops the test if the world is not judged as intended; otherwise the mismatches below
        // would point at the dispatch.
        ASSERT_EQ(world.judgement.culture, culture);
        for (const Case& c : cases) {
            const Painter& expected = culture == Culture::european ? c.european
                : culture == Culture::desert                       ? c.desert
                : culture == Culture::asian                        ? c.asian
                                                                   : c.city;
            // Seeds 0 ... 6 hold multiples of three as well as others, so both cactus painters are
            // reached.
            for (std::int64_t seed = 0; seed <= 6; ++seed)
                EXPECT_TRUE(samePicture(Features::art(c.kind, seed, world), expected(seed, world))) << int(c.kind) << " culture " << int(culture) << " seed " << seed;
        }
    }
}

TEST(FeatureDispatch, CactusSeedsChooseThePadCactusEveryThirdSeed)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::arid).spec);
    for (std::int64_t seed = 0; seed <= 6; ++seed) {
        const PropArt art = Features::art(Kind::cactus, seed, world);
        // The canvas width tells the painters apart: 24 for the pad cactus on seeds 0, 3 and 6,
        // and 22 for the other.
        EXPECT_EQ(art.canvas->width(), seed % 3 == 0 ? 24 : 22) << seed;
    }
}

TEST(GateAndLamps, FixedSpritesRepeatPerPaletteAndFollowIt)
{
    using Painter = PropArt (*)(const PaintContext&);
    struct Case {
        Painter paint;
        int width, height, footX, footY;
    };
    const Case cases[] { { Features::torii, 46, 40, 23, 37 }, { Features::lantern, 14, 24, 7, 22 }, { Features::streetlamp, 14, 38, 6, 36 } };
    Theme warm = test::worldIn(LightKind::day);
    Theme cold = test::worldIn(LightKind::day);
    // Only emblem and banner differ between the two themes, so each of the three sprites must use
    // at least one of them for the last check in the loop to hold.
    cold.spec.palette.emblem = { 120, 170, 230, 255 };
    cold.spec.palette.banner = { 40, 60, 160, 255 };
    for (const Case& c : cases) {
        // The first context is gone once the lambda returns, so the picture has to own its pixels
        // and the second painting starts from a fresh context.
        PropArt first = [&] {
            const WorldPaintContext world = WorldPaintContext::of(warm.spec);
            return c.paint(world);
        }();
        const WorldPaintContext world = WorldPaintContext::of(warm.spec);
        const PropArt again = c.paint(world);
        EXPECT_EQ(*first.canvas, *again.canvas);
        EXPECT_EQ(first.canvas->width(), c.width);
        EXPECT_EQ(first.canvas->height(), c.height);
        EXPECT_EQ(first.footX, c.footX);
        EXPECT_EQ(first.footY, c.footY);
        EXPECT_TRUE(first.glow.empty());
        const WorldPaintContext other = WorldPaintContext::of(cold.spec);
        EXPECT_NE(*c.paint(other).canvas, *first.canvas);
    }
    // The torii lets walkers pass under it.
    EXPECT_EQ(Features::torii(PaintContext {}).blocker.w, 0);
}

TEST(GateAndLamps, SnowCapsTheTopsOnlyInSnowyWorlds)
{
    // Both worlds have daylight and differ only in the snow flag, so a difference between the two
    // canvases comes from snow.
    const WorldPaintContext plain = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    const Canvas bare = *Features::lantern(plain).canvas;
    const WorldPaintContext snowy = WorldPaintContext::of(test::worldIn(LightKind::day, true).spec);
    const Canvas capped = *Features::lantern(snowy).canvas;
    EXPECT_EQ(capped.get(7, 0), snowy.palette.grassTip); // the finial
    // Snow may change rows 0 ... 9 only; from row 10 down the lantern must match the bare one
    // pixel for pixel.
    for (int y = 10; y < capped.height(); ++y)
        for (int x = 0; x < capped.width(); ++x)
            EXPECT_EQ(capped.get(x, y), bare.get(x, y)) << x << "," << y;
}

TEST(Crag, FlanksFallToTheGroundAndSnowStaysHigh)
{
    // Both passes use the same 40 seeds. Without snow, a single pixel in one of the snow colours
    // fails the test.
    for (bool snow : { false, true }) {
        const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day, snow).spec);
        const Palette& p = world.palette;
        int snowyColumns = 0;
        for (std::int64_t seed = 0; seed < 40; ++seed) {
            const PropArt art = Features::crag(seed, world);
            const Canvas& c = *art.canvas;
            const int base = c.height() - 3;
            ASSERT_GE(c.width(), 64);
            ASSERT_LE(c.width(), 92);
            EXPECT_EQ(art.footX, c.width() / 2);
            EXPECT_EQ(art.footY, c.height() - 4);
            EXPECT_TRUE(art.natural);
            for (int x = 0; x < c.width(); ++x) {
                EXPECT_EQ(c.get(x, 0).a, 0) << "no peak reaches the top rows";
                // Distance to the nearer side of the canvas, 0 in the outermost column.
                const int e = std::min(x, c.width() - 1 - x);
                for (int y = 0; y < c.height(); ++y) {
                    const RGBA pixel = c.get(x, y);
                    // The outline colour is left out, because the edge may lie outside the rock's
                    // own slope.
                    const bool painted = pixel.a > 0 && pixel != p.edge;
                    if (painted && e <= 5) {
                        // The flank may rise at most four rows per column: two columns in, nothing
                        // but outline may lie above base - 8.
                        EXPECT_GE(y, base - 4 * e) << "seed " << seed << " column " << x;
                    }
                    const bool snowColour = pixel == p.cap || pixel == p.capTop || pixel == p.grassTip;
                    if (snowColour) {
                        // Snow needs a snowy world and has to stay more than ten rows above the
                        // base.
                        EXPECT_TRUE(snow && y < base - 10) << "seed " << seed << " at " << x << "," << y;
                    }
                }
                // Counts the columns that hold at least one pixel of the brightest snow colour.
                snowyColumns += snow && c.get(x, 0).a == 0 && [&] {
                    for (int y = 0; y < c.height(); ++y)
                        if (c.get(x, y) == p.grassTip)
                            return true;
                    return false;
                }();
            }
        }
        if (snow) {
            // The checks above would also pass if no snow were ever drawn, so some has to turn up
            // across the seeds.
            EXPECT_GT(snowyColumns, 0);
        }
    }
}

TEST(SlotSprites, PagodaHeightsFollowTiersAndTheStallOnlyDrawsItsAwning)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    std::set<int> heights;
    for (std::int64_t seed = 0; seed < 30; ++seed) {
        const PropArt art = Features::pagoda(seed, world);
        heights.insert(art.canvas->height());
        EXPECT_EQ(art.canvas->width(), 66);
        EXPECT_EQ(art.footX, 33);
        EXPECT_EQ(art.footY, art.canvas->height() - 2);
        EXPECT_EQ(art.canvas->get(33, art.footY).a, 255) << "the foot stands on the plinth";
    }
    // The heights are 18 rows apart. Comparing sets demands that each one occurs within 30 seeds
    // and that no other does.
    EXPECT_EQ(heights, (std::set<int> { 72, 90, 108 }));

    // Stalls whose one draw picks the same awning are the same stall.
    std::vector<Canvas> stalls;
    for (std::int64_t seed = 0; seed < 20; ++seed) {
        // Keeps a canvas only if no equal one is stored. Exactly four must remain, so a further
        // detail that varied with the seed would raise the count.
        Canvas c = *Features::stall(seed, world).canvas;
        if (std::find(stalls.begin(), stalls.end(), c) == stalls.end())
            stalls.push_back(c);
    }
    EXPECT_EQ(stalls.size(), 4u);
}

TEST(SlotSprites, BuildingSizesAndWindowsByStyle)
{
    using Style = Features::BuildingStyle;
    struct Case {
        Style style;
        int margin, minWidth, maxWidth;
        std::set<int> heights;
    };
    // Margin is the empty strip on each side, and the width limits apply to the house without it.
    // Neighbouring heights of a style differ by 15, the height of one storey.
    const Case cases[] { { Style::cottage, 3, 46, 56, { 49 } }, { Style::townhouse, 1, 38, 48, { 44, 59 } },
        { Style::highrise, 1, 36, 44, { 89, 104, 119 } } };
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    for (const Case& c : cases) {
        std::set<int> heights;
        for (std::int64_t seed = 1; seed < 200; ++seed) {
            const PropArt art = Features::building(seed, c.style, world);
            const Canvas& canvas = *art.canvas;
            // Takes both margins off: a cottage canvas 52 wide holds a house of 52 - 6 = 46, the
            // smallest allowed.
            const int W = canvas.width() - 2 * c.margin;
            ASSERT_GE(W, c.minWidth);
            ASSERT_LE(W, c.maxWidth);
            heights.insert(canvas.height());
            EXPECT_EQ(art.footX, canvas.width() / 2);
            EXPECT_EQ(art.footY, canvas.height() - 3);
            if (c.style == Style::cottage) {
                // Two windows in every width: a middle third one gives way to the door.
                EXPECT_EQ(runsOf(canvas, canvas.height() - 5 - 22 + 5, world.palette.glassShine), 2) << "width " << W;
            } else if (c.style == Style::townhouse && !bannerShown(canvas, W, world.palette)) {
                // The second storey from the ground, four rows below its top: row 13 on a canvas
                // of 44 rows and row 28 on one of 59. Houses with a banner are left out because it
                // can cover a window's shine and lower the count.
                const int upperShine = canvas.height() - 5 - 2 * 15 + 4;
                // The fourth window appears at width 42; at 41 there are still three.
                EXPECT_EQ(runsOf(canvas, upperShine, world.palette.glassShine), W <= 41 ? 3 : 4) << "width " << W;
            }
        }
        EXPECT_EQ(heights, c.heights);
    }
}

TEST(SlotSprites, WindowsLightAtNightAndHighrisesByDay)
{
    constexpr RGBA nightGlass { 255, 212, 126, 255 };
    auto litPixels = [](const Canvas& c, RGBA colour) {
        return std::count(c.px.begin(), c.px.end(), colour);
    };
    {
        const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
        // Lit panes by day are the emblem colour mixed with pale yellow, so the value has to come
        // from the same palette the building is painted with.
        const RGBA dayLit = world.palette.emblem.mix({ 255, 240, 176, 255 }, 0.4);
        long highrise = 0;
        for (std::int64_t seed = 1; seed < 20; ++seed) {
            EXPECT_EQ(litPixels(*Features::building(seed, Features::BuildingStyle::townhouse, world).canvas, dayLit), 0);
            // Summed over the seeds, because a single highrise need not show a lit pane.
            // Townhouses must show none at all.
            highrise += litPixels(*Features::building(seed, Features::BuildingStyle::highrise, world).canvas, dayLit);
        }
        EXPECT_GT(highrise, 0);
    }
    const WorldPaintContext night = WorldPaintContext::of(test::worldIn(LightKind::night).spec);
    long lit = 0;
    for (std::int64_t seed = 1; seed < 20; ++seed)
        lit += litPixels(*Features::building(seed, Features::BuildingStyle::cottage, night).canvas, nightGlass);
    EXPECT_GT(lit, 0);
}
