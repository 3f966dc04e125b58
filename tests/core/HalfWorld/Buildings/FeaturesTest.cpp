#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/DrawingGlobals.h"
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

bool samePicture(const PropArt& a, const PropArt& b)
{
    return *a.canvas == *b.canvas && a.footX == b.footX && a.footY == b.footY;
}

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
    int runs = 0;
    for (int x = 0; x < c.width(); ++x)
        runs += c.get(x, y) == colour && c.get(x - 1, y) != colour;
    return runs;
}

// A shop banner hangs over the outermost windows of its side.
bool bannerShown(const Canvas& c, int width)
{
    const Palette& p = Pal::p;
    for (RGBA sign : { p.banner, p.berry, RGBA { 58, 127, 192, 255 }, RGBA { 224, 160, 48, 255 }, RGBA { 74, 160, 112, 255 } })
        if (c.get(3, 9 + 5) == sign || c.get(width - 3, 9 + 5) == sign)
            return true;
    return false;
}

}

TEST(FeatureDispatch, EveryKindInEveryCultureDrawsItsPainter)
{
    using Painter = std::function<PropArt(std::int64_t)>;
    struct Case {
        Kind kind;
        Painter european, desert, asian, city;
    };
    const Painter tower = [](std::int64_t s) { return Houses::city(s, true, WorldPaintContext::ofThisThread()); };
    const Painter cityHouse = [](std::int64_t s) { return Houses::city(s, false, WorldPaintContext::ofThisThread()); };
    auto same = [](Kind kind, Painter painter) { return Case { kind, painter, painter, painter, painter }; };
    const std::vector<Case> cases {
        { Kind::cottage, [](std::int64_t s) { return Houses::european(s, false, WorldPaintContext::ofThisThread()); }, [](std::int64_t s) { return Houses::desert(s, false, WorldPaintContext::ofThisThread()); },
            [](std::int64_t s) { return Houses::asian(s, false, WorldPaintContext::ofThisThread()); }, cityHouse },
        { Kind::townhouse, [](std::int64_t s) { return Houses::european(s, true, WorldPaintContext::ofThisThread()); }, [](std::int64_t s) { return Houses::desert(s, true, WorldPaintContext::ofThisThread()); },
            [](std::int64_t s) { return Houses::asian(s, true, WorldPaintContext::ofThisThread()); }, cityHouse },
        same(Kind::tower, tower),
        same(Kind::stall, [](std::int64_t s) { return Houses::stall(s, WorldPaintContext::ofThisThread()); }),
        same(Kind::pagoda, [](std::int64_t s) { return Houses::pagoda(s, WorldPaintContext::ofThisThread()); }),
        same(Kind::hall, [](std::int64_t s) { return Houses::hall(s, WorldPaintContext::ofThisThread()); }),
        same(Kind::torii, [](std::int64_t) { return Features::torii(Pal::context()); }),
        same(Kind::lantern, [](std::int64_t) { return Features::lantern(Pal::context()); }),
        same(Kind::streetlamp, [](std::int64_t) { return Features::streetlamp(Pal::context()); }),
        same(Kind::crag, [](std::int64_t s) { return Features::crag(s, Pal::context()); }),
        same(Kind::palm, [](std::int64_t s) { return Features::palm(s, Pal::context()); }),
        same(Kind::cactus, [](std::int64_t s) { return s % 3 == 0 ? Features::pricklyPear(s, Pal::context()) : Features::cactus(s, Pal::context()); }),
    };
    for (Culture culture : { Culture::european, Culture::desert, Culture::asian, Culture::city }) {
        ThemeSwitch world(worldOf(culture));
        ASSERT_EQ(WorldJudgement::current().culture, culture);
        for (const Case& c : cases) {
            const Painter& expected = culture == Culture::european ? c.european
                : culture == Culture::desert                       ? c.desert
                : culture == Culture::asian                        ? c.asian
                                                                   : c.city;
            for (std::int64_t seed = 0; seed <= 6; ++seed)
                EXPECT_TRUE(samePicture(Features::art(c.kind, seed, WorldPaintContext::ofThisThread()), expected(seed))) << int(c.kind) << " culture " << int(culture) << " seed " << seed;
        }
    }
}

TEST(FeatureDispatch, CactusSeedsChooseThePadCactusEveryThirdSeed)
{
    ThemeSwitch world(test::worldIn(LightKind::arid));
    for (std::int64_t seed = 0; seed <= 6; ++seed) {
        const PropArt art = Features::art(Kind::cactus, seed, WorldPaintContext::ofThisThread());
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
    cold.spec.palette.emblem = { 120, 170, 230, 255 };
    cold.spec.palette.banner = { 40, 60, 160, 255 };
    for (const Case& c : cases) {
        PropArt first = [&] {
            ThemeSwitch world(warm);
            return c.paint(Pal::context());
        }();
        ThemeSwitch world(warm);
        const PropArt again = c.paint(Pal::context());
        EXPECT_EQ(*first.canvas, *again.canvas);
        EXPECT_EQ(first.canvas->width(), c.width);
        EXPECT_EQ(first.canvas->height(), c.height);
        EXPECT_EQ(first.footX, c.footX);
        EXPECT_EQ(first.footY, c.footY);
        EXPECT_TRUE(first.glow.empty());
        ThemeSwitch other(cold);
        EXPECT_NE(*c.paint(Pal::context()).canvas, *first.canvas);
    }
    // The torii lets walkers pass under it.
    EXPECT_EQ(Features::torii(Pal::context()).blocker.w, 0);
}

TEST(GateAndLamps, SnowCapsTheTopsOnlyInSnowyWorlds)
{
    ThemeSwitch plain(test::worldIn(LightKind::day));
    const Canvas bare = *Features::lantern(Pal::context()).canvas;
    ThemeSwitch snowy(test::worldIn(LightKind::day, true));
    const Canvas capped = *Features::lantern(Pal::context()).canvas;
    EXPECT_EQ(capped.get(7, 0), Pal::p.grassTip); // the finial
    for (int y = 10; y < capped.height(); ++y)
        for (int x = 0; x < capped.width(); ++x)
            EXPECT_EQ(capped.get(x, y), bare.get(x, y)) << x << "," << y;
}

TEST(Crag, FlanksFallToTheGroundAndSnowStaysHigh)
{
    for (bool snow : { false, true }) {
        ThemeSwitch world(test::worldIn(LightKind::day, snow));
        const Palette& p = Pal::p;
        int snowyColumns = 0;
        for (std::int64_t seed = 0; seed < 40; ++seed) {
            const PropArt art = Features::crag(seed, Pal::context());
            const Canvas& c = *art.canvas;
            const int base = c.height() - 3;
            ASSERT_GE(c.width(), 64);
            ASSERT_LE(c.width(), 92);
            EXPECT_EQ(art.footX, c.width() / 2);
            EXPECT_EQ(art.footY, c.height() - 4);
            EXPECT_TRUE(art.natural);
            for (int x = 0; x < c.width(); ++x) {
                EXPECT_EQ(c.get(x, 0).a, 0) << "no peak reaches the top rows";
                const int e = std::min(x, c.width() - 1 - x);
                for (int y = 0; y < c.height(); ++y) {
                    const RGBA pixel = c.get(x, y);
                    const bool painted = pixel.a > 0 && pixel != p.edge;
                    if (painted && e <= 5) {
                        EXPECT_GE(y, base - 4 * e) << "seed " << seed << " column " << x;
                    }
                    const bool snowColour = pixel == p.cap || pixel == p.capTop || pixel == p.grassTip;
                    if (snowColour) {
                        EXPECT_TRUE(snow && y < base - 10) << "seed " << seed << " at " << x << "," << y;
                    }
                }
                snowyColumns += snow && c.get(x, 0).a == 0 && [&] {
                    for (int y = 0; y < c.height(); ++y)
                        if (c.get(x, y) == p.grassTip)
                            return true;
                    return false;
                }();
            }
        }
        if (snow) {
            EXPECT_GT(snowyColumns, 0);
        }
    }
}

TEST(SlotSprites, PagodaHeightsFollowTiersAndTheStallOnlyDrawsItsAwning)
{
    ThemeSwitch world(test::worldIn(LightKind::day));
    std::set<int> heights;
    for (std::int64_t seed = 0; seed < 30; ++seed) {
        const PropArt art = Features::pagoda(seed, WorldPaintContext::ofThisThread());
        heights.insert(art.canvas->height());
        EXPECT_EQ(art.canvas->width(), 66);
        EXPECT_EQ(art.footX, 33);
        EXPECT_EQ(art.footY, art.canvas->height() - 2);
        EXPECT_EQ(art.canvas->get(33, art.footY).a, 255) << "the foot stands on the plinth";
    }
    EXPECT_EQ(heights, (std::set<int> { 72, 90, 108 }));

    // Stalls whose one draw picks the same awning are the same stall.
    std::vector<Canvas> stalls;
    for (std::int64_t seed = 0; seed < 20; ++seed) {
        Canvas c = *Features::stall(seed, WorldPaintContext::ofThisThread()).canvas;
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
    const Case cases[] { { Style::cottage, 3, 46, 56, { 49 } }, { Style::townhouse, 1, 38, 48, { 44, 59 } },
        { Style::highrise, 1, 36, 44, { 89, 104, 119 } } };
    ThemeSwitch world(test::worldIn(LightKind::day));
    for (const Case& c : cases) {
        std::set<int> heights;
        for (std::int64_t seed = 1; seed < 200; ++seed) {
            const PropArt art = Features::building(seed, c.style, WorldPaintContext::ofThisThread());
            const Canvas& canvas = *art.canvas;
            const int W = canvas.width() - 2 * c.margin;
            ASSERT_GE(W, c.minWidth);
            ASSERT_LE(W, c.maxWidth);
            heights.insert(canvas.height());
            EXPECT_EQ(art.footX, canvas.width() / 2);
            EXPECT_EQ(art.footY, canvas.height() - 3);
            if (c.style == Style::cottage) {
                // Two windows in every width: a middle third one gives way to the door.
                EXPECT_EQ(runsOf(canvas, canvas.height() - 5 - 22 + 5, Pal::p.glassShine), 2) << "width " << W;
            } else if (c.style == Style::townhouse && !bannerShown(canvas, W)) {
                const int upperShine = canvas.height() - 5 - 2 * 15 + 4;
                EXPECT_EQ(runsOf(canvas, upperShine, Pal::p.glassShine), W <= 41 ? 3 : 4) << "width " << W;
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
        ThemeSwitch world(test::worldIn(LightKind::day));
        const RGBA dayLit = Pal::p.emblem.mix({ 255, 240, 176, 255 }, 0.4);
        long highrise = 0;
        for (std::int64_t seed = 1; seed < 20; ++seed) {
            EXPECT_EQ(litPixels(*Features::building(seed, Features::BuildingStyle::townhouse, WorldPaintContext::ofThisThread()).canvas, dayLit), 0);
            highrise += litPixels(*Features::building(seed, Features::BuildingStyle::highrise, WorldPaintContext::ofThisThread()).canvas, dayLit);
        }
        EXPECT_GT(highrise, 0);
    }
    ThemeSwitch night(test::worldIn(LightKind::night));
    long lit = 0;
    for (std::int64_t seed = 1; seed < 20; ++seed)
        lit += litPixels(*Features::building(seed, Features::BuildingStyle::cottage, WorldPaintContext::ofThisThread()).canvas, nightGlass);
    EXPECT_GT(lit, 0);
}
