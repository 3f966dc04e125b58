/*
 * Looks up single pixels at positions worked out from the canvas height, and compares them with
 * the glow points the painters report. The house and pagoda tests use this to tie lanterns and lit
 * windows to the light of the world. The cottage tests instead pin a fixed layout, then paint
 * pairs that differ in roof, window box, palette or weather and check which rows may change.
 */
#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Buildings/CurvedRoof.h"
#include "core/HalfWorld/Buildings/Houses.h"

#include "DrawingWorld.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

constexpr RGBA openDoorLit { 201, 130, 46, 255 };

// Searches the 3 x 3 pixels around the point for an exact lit colour, so a glow point may sit one
// pixel beside the opening it belongs to.
bool litNear(const Canvas& c, PropArt::Point p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            RGBA colour = c.get(p.x + dx, p.y + dy);
            if (colour == Houses::litPanes[0] || colour == Houses::litPanes[1] || colour == openDoorLit)
                return true;
        }
    return false;
}

}

TEST(AsianHouse, EveryWindowGlowPointShinesOnAVisiblyLitOpening)
{
    // The upper storey of a two-storey house is painted twice; only the visible painting may
    // leave glow points.
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::night).spec);
    int twoStoreyHouses = 0;
    for (std::int64_t seed = 0; seed < 1000; ++seed) {
        // Even seeds paint townhouses and odd seeds the lower kind, which may have one storey or
        // two.
        PropArt art = Houses::asian(seed, seed % 2 == 0, world);
        // Recovers the storey count from the height: (61 - 35) / 26 = 1 and (87 - 35) / 26 = 2.
        const int s = (art.canvas->height() - 35) / 26;
        if (s != 2)
            continue;
        ++twoStoreyHouses;
        // Lantern points share this row, 69 for two storeys, and are left out because litNear
        // knows only the colours of windows and doors.
        const int lanternGlowRow = 26 * s + 17;
        for (PropArt::Point p : art.glow)
            if (p.y != lanternGlowRow) {
                EXPECT_TRUE(litNear(*art.canvas, p)) << seed << " at " << p.x << "," << p.y;
            }
    }
    // Keeps the loop from passing on too few houses. The 500 even seeds alone can't exceed this
    // number, so some odd seeds must give two storeys as well.
    EXPECT_GT(twoStoreyHouses, 500);
}

TEST(AsianHouse, DaylightLanternsAreUnlitAndLeaveNoGlow)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::tropical).spec);
    int withLanterns = 0;
    for (std::int64_t seed = 0; seed < 200; ++seed) {
        PropArt art = Houses::asian(seed, false, world);
        EXPECT_TRUE(art.glow.empty());
        // Always 15 rows above the canvas height: 46 for one storey and 72 for two.
        const int capRow = art.canvas->height() - 61 + 46; // the lantern's bottom cap, 26s + 20
        withLanterns += art.canvas->get(25, capRow) == RGBA { 30, 26, 26, 255 };
    }
    // Lanterns must appear for some seeds but not for all; a probe that missed the cap would count
    // none and fail here.
    EXPECT_GT(withLanterns, 0);
    EXPECT_LT(withLanterns, 200);
}

TEST(Pagoda, DaylightHangsOnlyTheLowestLanternsAndNightLightsEveryTier)
{
    for (LightKind mood : { LightKind::day, LightKind::night }) {
        const WorldPaintContext world = WorldPaintContext::of(test::worldIn(mood).spec);
        for (std::int64_t seed = 0; seed < 50; ++seed) {
            PropArt art = Houses::pagoda(seed, world);
            const int H = art.canvas->height();
            const int tiers = (H - 32) / 22;
            // Walks up the tiers from the lowest base row. The first body is 18 rows high and the
            // others 13, with 7 more rows up to the next base. A height of 98 gives bases 89, 64
            // and 44.
            int n = H - 9;
            int lanterns = 0;
            for (int m = 0; m < tiers; ++m) {
                const int top = n - (m == 0 ? 18 : 13);
                // Half the tier's width, which shrinks by 7 a tier: 23, 19, 16, 12, 9. The probe
                // at 33 - a thus moves inwards from column 10 to 14, 17 and so on.
                const int a = (46 - 7 * m) / 2;
                // A lantern counts when its pixel is painted and isn't this dark colour. Only the
                // left side is probed, so each tier adds at most one.
                lanterns += art.canvas->get(33 - a, top + 6).a > 0 && art.canvas->get(33 - a, top + 6) != RGBA { 24, 20, 26, 255 };
                n = top - 7;
            }
            EXPECT_EQ(lanterns, mood == LightKind::day ? 1 : tiers) << seed;
            if (mood == LightKind::night) {
                // Both lowest lanterns shine right after the lowest window.
                ASSERT_GE(art.glow.size(), 3u);
                EXPECT_EQ(art.glow[1].y, H - 9 - 18 + 7);
            }
        }
    }
}

TEST(VillageCottage, FixedSizeGlowAndSmoke)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    for (bool sign : { false, true }) {
        PropArt art = Buildings::cottage(1, Buildings::Wall::plank, false, sign, RGBA { 240, 169, 201, 255 }, world);
        EXPECT_EQ(art.canvas->width(), 188);
        EXPECT_EQ(art.canvas->height(), 214);
        EXPECT_EQ(art.footX, 94);
        EXPECT_EQ(art.footY, 199);
        EXPECT_EQ(art.blocker.w, 148);
        EXPECT_EQ(art.blocker.h, 60);
        // Unlike the houses, the cottage reports a glow point even by day, and the sign adds a
        // second one after it.
        EXPECT_EQ(art.smoke, (std::vector<PropArt::Point> { { 132, 12 } }));
        std::vector<PropArt::Point> glow { { 117, 162 } };
        if (sign)
            glow.push_back({ 23, 157 });
        EXPECT_EQ(art.glow, glow);
    }
}

TEST(VillageCottage, SlateSwapsOnlyTheRoofAndThePaletteChangesNothing)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::night).spec);
    // The canvas is copied out because the art returned by the painter is a temporary.
    const Canvas red = *Buildings::cottage(3, Buildings::Wall::stone, false, false, std::nullopt, world).canvas;
    const Canvas slate = *Buildings::cottage(3, Buildings::Wall::stone, true, false, std::nullopt, world).canvas;
    EXPECT_NE(red.get(60, 60), slate.get(60, 60));
    // Walls, windows and door below the hood are the same.
    for (int y = 152; y < 214; ++y)
        for (int x = 0; x < 188; ++x)
            ASSERT_EQ(red.get(x, y), slate.get(x, y)) << x << "," << y;
    // A box hangs under the sills only when asked for.
    const Canvas boxed = *Buildings::cottage(3, Buildings::Wall::stone, false, false, RGBA { 1, 2, 3, 255 }, world).canvas;
    EXPECT_EQ(boxed.get(50, 177), Buildings::plank[4]);
    // Proves that the probe tells the two apart, since the pixel has another colour when there is
    // no box.
    EXPECT_NE(red.get(50, 177), Buildings::plank[4]);
    Theme arctic = test::worldIn(LightKind::night);
    // Only the palette changes here and the night light stays, so any difference in the whole
    // canvas would come from the palette.
    arctic.spec.palette = Palette::arctic;
    const WorldPaintContext otherPalette = WorldPaintContext::of(arctic.spec);
    EXPECT_EQ(*Buildings::cottage(3, Buildings::Wall::stone, false, false, std::nullopt, otherPalette).canvas, red);
}

TEST(VillageCottage, SnowOnlyChangesTheEaveShade)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    const Canvas plain = *Buildings::cottage(2, Buildings::Wall::stone, false, false, RGBA { 244, 241, 226, 255 }, world).canvas;
    const WorldPaintContext snowy = WorldPaintContext::of(test::worldIn(LightKind::snow, true).spec);
    const Canvas snow = *Buildings::cottage(2, Buildings::Wall::stone, false, false, RGBA { 244, 241, 226, 255 }, snowy).canvas;
    // Rows 132 to 141 hold the eave shade and are left out; the check after the loop makes sure
    // that they do change.
    for (int y = 0; y < 214; ++y)
        for (int x = 0; x < 188; ++x)
            if (y < 132 || y > 141) {
                ASSERT_EQ(plain.get(x, y), snow.get(x, y)) << x << "," << y;
            }
    EXPECT_NE(plain.get(60, 133), snow.get(60, 133));
}
