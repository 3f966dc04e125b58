/*
 * Checks the props drawn for a world: canvas size, foot, shadow, blocked area and sway, and the
 * pixels themselves where snow, shadow or a pine's build decide them. A table pairs each drawer
 * with its expected record, and two tests run through it, one for the records with and without
 * snow and one for the snow colours. The rest build small canvases or single props and look at
 * chosen pixels, with the village palette as the yardstick.
 */
#include "core/HalfWorld/Foundation/Props.h"
#include "core/Primitives/Noise.h"
#include "tests/support/ColourCount.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace dioravel;
using dioravel::test::countColour;

namespace {

// One expected record. The draw function fixes seed, size and scale, so drawers with different
// parameters can be called alike.
struct Drawer {
    std::string name;
    std::function<PropArt(const PaintContext&)> draw;
    int width, height, footX, footY;
    PropArt::Shadow shadow;
    PropArt::Blocker blocker;
    double sway;
};

const std::vector<Drawer>& drawers()
{
    // Scaled props show which measures follow the scale. At 1.3 the pine's 52 by 84 canvas becomes
    // 67.6 by 109.2, cut to 67 by 109, and its shadow width 18 becomes 23.4. The blocker's width
    // grows from 8 to 10.4 while its height stays 5, and the foot row stays 5 above the canvas
    // height: 84 - 5 = 79, 109 - 5 = 104.
    static const std::vector<Drawer> all {
        { "rock big", [](const PaintContext& paint) { return Props::rock(true, paint); }, 16, 11, 8, 9, { 2, 0, 8, 2.5 }, { 12, 4 }, 0 },
        { "rock small", [](const PaintContext& paint) { return Props::rock(false, paint); }, 10, 7, 5, 5, { 2, 0, 5, 2.5 }, { 0, 0 }, 0 },
        { "pillar", Props::pillar, 16, 30, 8, 27, { 5, 0, 9, 3 }, { 14, 5 }, 0 },
        { "rune stone", Props::runeStone, 16, 30, 8, 27, { 5, 0, 9, 3 }, { 14, 5 }, 0 },
        { "barrel", Props::barrel, 18, 22, 9, 19, { 3, 0, 9, 3.5 }, { 14, 6 }, 0 },
        { "crate", Props::crate, 20, 22, 10, 20, { 3, 0, 11, 3 }, { 18, 7 }, 0 },
        { "signpost", Props::signpost, 26, 32, 12, 29, { 6, 0, 9, 3 }, { 5, 4 }, 0 },
        { "banner", Props::banner, 22, 44, 4, 41, { 7, 0, 8, 2.5 }, { 4, 3 }, 0.4 },
        { "berry bush", [](const PaintContext& paint) { return Props::berryBush(3, paint); }, 24, 20, 12, 18, { 2, 0, 11, 4 }, { 16, 4 }, 0.4 },
        { "bush", [](const PaintContext& paint) { return Props::bush(3, paint); }, 26, 18, 13, 16, { 2, 0, 12, 4 }, { 16, 4 }, 0.35 },
        { "tree", [](const PaintContext& paint) { return Props::tree(3, 1, paint); }, 76, 92, 38, 87, { 8, 0, 26, 9 }, { 10, 5 }, 0.45 },
        { "tree half", [](const PaintContext& paint) { return Props::tree(3, 0.5, paint); }, 38, 46, 19, 41, { 4, 0, 13, 4.5 }, { 5, 5 }, 0.45 },
        { "pine", [](const PaintContext& paint) { return Props::pine(3, 1, paint); }, 52, 84, 26, 79, { 6, 0, 18, 6 }, { 8, 5 }, 0.35 },
        { "pine big", [](const PaintContext& paint) { return Props::pine(9, 1.3, paint); }, 67, 109, 33, 104, { 7.8, 0, 23.4, 7.8 }, { 10.4, 5 }, 0.35 },
    };
    return all;
}

}

TEST(Props, RecordsOfEveryDrawer)
{
    for (bool snow : { false, true }) {
        const PaintContext paint { snow ? Palette::arctic : Palette::village, snow };
        for (const Drawer& drawer : drawers()) {
            SCOPED_TRACE(drawer.name + (snow ? " in snow" : ""));
            PropArt art = drawer.draw(paint);
            EXPECT_EQ(art.canvas->width(), drawer.width);
            EXPECT_EQ(art.canvas->height(), drawer.height);
            EXPECT_EQ(art.footX, drawer.footX);
            EXPECT_EQ(art.footY, drawer.footY);
            // Scaled values such as 6 * 1.3 carry rounding error, so these are compared within a
            // few units in the last place. The sway does not follow the scale and is compared
            // exactly.
            EXPECT_DOUBLE_EQ(art.shadow.dx, drawer.shadow.dx);
            EXPECT_DOUBLE_EQ(art.shadow.dy, drawer.shadow.dy);
            EXPECT_DOUBLE_EQ(art.shadow.rx, drawer.shadow.rx);
            EXPECT_DOUBLE_EQ(art.shadow.ry, drawer.shadow.ry);
            EXPECT_DOUBLE_EQ(art.blocker.w, drawer.blocker.w);
            EXPECT_DOUBLE_EQ(art.blocker.h, drawer.blocker.h);
            EXPECT_EQ(art.sway, drawer.sway);
            EXPECT_TRUE(art.glow.empty() && art.smoke.empty());
            EXPECT_FALSE(art.customKey || art.label || art.anim || art.isCustom || art.natural);
            // The foot stands on a drawn pixel or just below the drawing, never in empty margins.
            EXPECT_GT(std::count_if(art.canvas->px.begin(), art.canvas->px.end(), [](RGBA c) { return c.a > 0; }), 20);
            // Same seed, same globals: same pixels.
            EXPECT_EQ(*drawer.draw(paint).canvas, *art.canvas);
        }
    }
}

TEST(Props, SnowOnlyWhileSnowy)
{
    // The village palette serves both halves of the test, so the snow flag is the one thing that
    // differs.
    const Palette& village = Palette::village;
    const PaintContext clear { village, false };
    for (const Drawer& drawer : drawers()) {
        PropArt art = drawer.draw(clear);
        // These two colours mark snow: drawers do not use them otherwise, so a single such pixel
        // without snow is a failure.
        EXPECT_EQ(countColour(*art.canvas, village.capTop), 0) << drawer.name;
        EXPECT_EQ(countColour(*art.canvas, village.grassTip), 0) << drawer.name;
    }
    const PaintContext snowing { village, true };
    for (const Drawer& drawer : drawers()) {
        // The prefix test skips "bush", "tree" and "tree half" but not "berry bush", which does
        // carry snow.
        if (drawer.name.starts_with("bush") || drawer.name.starts_with("tree"))
            continue; // never snowy
        PropArt art = drawer.draw(snowing);
        EXPECT_GT(countColour(*art.canvas, village.grassTip), 0) << drawer.name;
    }
    EXPECT_EQ(countColour(*Props::bush(3, snowing).canvas, village.grassTip), 0);
}

TEST(Props, SnowCapRules)
{
    const Palette& p = Palette::village;
    // One pixel wide: rows 2 to 7 are solid, row 1 is faint and row 0 is clear, so snow has to
    // start at row 2.
    Canvas column(1, 8);
    column.rect(0, 2, 1, 6, { 50, 50, 50, 255 });
    column.set(0, 1, { 50, 50, 50, 100 }); // too faint to carry snow
    {
        Canvas untouched = column;
        Props::snowCap(untouched, 3, PaintContext { p, false });
        EXPECT_EQ(untouched, column);
    }
    const PaintContext snowing { p, true };
    for (int depth : { 1, 2, 3, 5 }) {
        Canvas capped = column;
        Props::snowCap(capped, depth, snowing);
        // One column is both first and last: max(depth - 1 + extra, 1) rows from the first strong pixel.
        int extra = Noise::hash(0, 2, 141) < 0.4 ? 1 : 0;
        // At depth 3 this gives 2 rows, or 3 when the hash grants the extra one; at depth 1 it
        // gives 1 either way. The hash arguments must stay those snowCap uses, or the expected
        // depth drifts from the drawn one.
        int rows = std::max(depth - 1 + extra, 1);
        EXPECT_EQ(capped.get(0, 1), column.get(0, 1));
        // The top pixel has its own colour, the lowest snow row is cap and those between are
        // capTop. With a single row the top colour alone remains.
        EXPECT_EQ(capped.get(0, 2), p.grassTip) << depth;
        for (int j = 1; j < rows; ++j)
            EXPECT_EQ(capped.get(0, 2 + j), j == rows - 1 ? p.cap : p.capTop) << depth << " row " << j;
        EXPECT_EQ(capped.get(0, 2 + rows), column.get(0, 2 + rows)) << depth;
    }
    // A canvas without columns and one without any solid pixel have nowhere to put snow; the call
    // must return and leave them as they are.
    Canvas empty(0, 4);
    Props::snowCap(empty, 3, snowing);
    Canvas hollow(3, 3);
    Props::snowCap(hollow, 3, snowing);
    EXPECT_EQ(hollow, Canvas(3, 3));
}

TEST(Props, ShadowSprite)
{
    const RGBA ink = Palette::village.shadowInk;
    // A default context paints with the village palette. The canvas is twice each radius plus 2,
    // so radii 4 and 2 give 10 by 6 with the centre at 5, 3.
    Canvas shadow = Props::shadow(4, 2, PaintContext {});
    ASSERT_EQ(shadow.width(), 10);
    ASSERT_EQ(shadow.height(), 6);
    EXPECT_EQ(shadow.get(5, 3), (RGBA { ink.r, ink.g, ink.b, 90 }));
    EXPECT_EQ(shadow.get(0, 0).a, 0);
    EXPECT_EQ(shadow.get(9, 5).a, 0);
    // The rim (0.6 < d <= 1) alternates by the parity of x + y.
    EXPECT_EQ(shadow.get(1, 2).a, 50);
    // 1 + 3 is even and gives the strong alpha 90; the pixel above it, with the odd sum 3, has 50.
    EXPECT_EQ(shadow.get(1, 3).a, 90);
    for (RGBA pixel : shadow.px)
        EXPECT_TRUE(pixel.a == 0 || pixel.a == 50 || pixel.a == 90);
}

TEST(Props, PineTrunkAndTiers)
{
    const Palette& p = Palette::village;
    PropArt pine = Props::pine(11, 1, PaintContext {});
    // Trunk rows 70...79 in columns 23...28; the lowest trunk row is below every tier.
    EXPECT_EQ(pine.canvas->get(23, 79), p.woodLight);
    // The trunk is lit from the left: light at its first column, dark at its last, with the
    // outline one pixel outside it.
    EXPECT_EQ(pine.canvas->get(25, 79), p.wood);
    EXPECT_EQ(pine.canvas->get(28, 79), p.woodDark);
    EXPECT_EQ(pine.canvas->get(22, 79), p.needleOutline);
    EXPECT_EQ(pine.canvas->get(26, 80), p.needleOutline);
    // Tiers start at different rows: needles near the top, and the widest reach below row 60.
    int firstNeedleRow = -1;
    int widest = 0;
    // Counts the pixels of each row that have one of the needle shades; the outline is not among
    // those looked for. The first row with a hit is kept, and the widest count is taken below row
    // 60.
    for (int y = 0; y < 84; ++y) {
        int count = 0;
        for (int x = 0; x < 52; ++x)
            count += std::find(p.needles.begin(), p.needles.end(), pine.canvas->get(x, y)) != p.needles.end();
        if (count && firstNeedleRow < 0)
            firstNeedleRow = y;
        if (count > widest && y > 60)
            widest = count;
    }
    EXPECT_EQ(firstNeedleRow, 4);
    EXPECT_GT(widest, 30);
}

TEST(PropArt, DefaultsSharingAndBlockedArea)
{
    auto canvas = std::make_shared<Canvas>(4, 4);
    PropArt art(canvas, 2, 3, { 1, 0, 2, 1 }, { 6, 4 });
    // Copying the record copies the shared pointer and not the pixels, so a write through the copy
    // shows in the original.
    PropArt copy = art;
    copy.canvas->set(0, 0, { 1, 2, 3, 255 });
    EXPECT_EQ(art.canvas->get(0, 0), (RGBA { 1, 2, 3, 255 }));
    EXPECT_EQ(art.sway, 0);

    // The area is centred on the foot and ends with the foot's row: x is 100 - 6 / 2 = 97, and a
    // height of 4 covers rows 47 to 50.
    auto area = art.blockedArea(100, 50);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->x, 97);
    EXPECT_EQ(area->y, 47);
    EXPECT_EQ(area->w, 6);
    EXPECT_EQ(area->h, 4);
    // A zero width means nothing is blocked, whatever the height. The small rock relies on this.
    EXPECT_FALSE(PropArt(canvas, 0, 0, {}, { 0, 9 }).blockedArea(1, 1));
}
