/*
 * Follows a custom prop from its words to pixels: the name selects a Shape, the shape fills a Mask
 * of a given size, and the mask is drawn as a faint placeholder or a coloured stub. The later
 * tests take finished art and enlarge, mirror or wade it, checking that foot, shadow, blocker and
 * glow are handled along with the pixels. They share one small piece of art with marked corners,
 * so a misplaced pixel shows at once.
 */
#include "core/HalfWorld/Library/PlaceholderArt.h"
#include "core/HalfWorld/Foundation/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

using Shape = CustomPropStore::Shape;

LayoutPlan::CustomProp prop(std::string name, std::string size = "medium", std::string description = "")
{
    LayoutPlan::CustomProp p;
    p.name = std::move(name);
    p.description = std::move(description);
    p.size = std::move(size);
    return p;
}

// One pixel of exactly this colour is enough; a blended or shaded shade of it does not count.
bool holdsColour(const Canvas& canvas, RGBA colour)
{
    return std::ranges::find(canvas.px, colour) != canvas.px.end();
}

TEST(PlaceholderArt, ShapesFromWords)
{
    // Words are found inside other words and the first matching list wins, so the order of the
    // lists is the rule under test. "Lighthouse" would otherwise be a house, and "Dragon statue"
    // goes by the dragon while "Statue of a lion" goes by the lion. Text with no match, like
    // "Teapot", becomes a blob.
    const std::vector<std::pair<const char*, Shape>> cases {
        { "Lighthouse on the cliff", Shape::tower }, // the early tower list comes before houses
        { "Treehouse inn", Shape::house },
        { "Statue of a lion", Shape::beast },
        { "Dragon statue", Shape::dragon },
        { "Cathedral", Shape::beast }, // it holds "cat"
        { "Teapot", Shape::blob },
        { "Pink FLAMINGO", Shape::bird },
        { "old castle", Shape::castle },
        { "ship wreck", Shape::ship },
        { "stone arch", Shape::castle },
        { "willow", Shape::tree },
    };
    for (const auto& [text, shape] : cases)
        EXPECT_EQ(CustomPropStore::shape(text), shape) << text;
}

TEST(PlaceholderArt, MasksAreClippedToTheirSize)
{
    for (Shape s : { Shape::bird, Shape::tower, Shape::castle, Shape::house, Shape::beast, Shape::dragon, Shape::tree, Shape::ship, Shape::blob }) {
        // 3 by 2 and 0 by 0 are there for the clipping: shapes must still yield exactly w * h
        // cells, which is none for the empty size.
        for (auto [w, h] : { std::pair { 24, 30 }, { 3, 2 }, { 128, 88 }, { 0, 0 } }) {
            CustomPropStore::Mask m = CustomPropStore::mask(s, w, h);
            ASSERT_EQ(m.cells.size(), std::size_t(w) * h);
            // Tiny masks may lose their shape. From 24 wide on, more than an eighth must be
            // filled: over 90 cells of 24 by 30.
            if (w >= 24) {
                EXPECT_GT(std::ranges::count(m.cells, true), w * h / 8) << int(s);
            }
        }
    }
    // The tree: a crown and a trunk three cells wide reaching the bottom row.
    CustomPropStore::Mask tree = CustomPropStore::mask(Shape::tree, 24, 30);
    // at takes the column first. Row 29 is the last of 30, and columns 9 and 13 just outside the
    // trunk must be clear.
    EXPECT_TRUE(tree.at(10, 29) && tree.at(12, 29) && !tree.at(9, 29) && !tree.at(13, 29));
    EXPECT_TRUE(tree.at(12, 12));
}

TEST(PlaceholderArt, PlaceholderIsATranslucentCheckeredSilhouette)
{
    Palette palette;
    PropArt art = CustomPropStore::placeholder(prop("Teapot", "small"), palette);
    // The small mask is 24 by 30. One column on each side makes 26, and 8 rows above it make 38,
    // so the foot rests on the last row, 37.
    ASSERT_EQ(art.canvas->width(), 26);
    ASSERT_EQ(art.canvas->height(), 38);
    EXPECT_EQ(art.footX, 13);
    EXPECT_EQ(art.footY, 37);
    EXPECT_DOUBLE_EQ(art.shadow.rx, 10.08);
    EXPECT_EQ(art.shadow.ry, 4);
    EXPECT_EQ(art.blocker.w, 12);
    EXPECT_EQ(art.blocker.h, 4);
    EXPECT_FALSE(art.isCustom);

    // The expected pixels are worked out from the mask itself, so the test follows a changed blob
    // and fixes just the way it is drawn.
    CustomPropStore::Mask m = CustomPropStore::mask(Shape::blob, 24, 30);
    const RGBA c = palette.stoneLight.mix(palette.grassLight, 0.35);
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 24; ++j) {
            // Mask cell (j, i) lies at (j + 1, i + 8) because of those margins.
            RGBA p = art.canvas->get(j + 1, i + 8);
            if (!m.at(j, i)) {
                EXPECT_EQ(p.a, 0);
                continue;
            }
            // A cell counts as inner when its upper and left neighbours are filled, so the strong
            // rim runs along top and left edges only. The i and j tests come first, so cell -1 is
            // not asked for.
            bool inner = i > 0 && j > 0 && m.at(j, i - 1) && m.at(j - 1, i);
            // Rim cells have alpha 120. Inner ones alternate: i 4 and j 6 sum to 10 and give 70,
            // while j 7 gives 0.
            int alpha = !inner ? 120 : (i + j) % 2 == 0 ? 70
                                                        : 0;
            ASSERT_EQ(p.a, alpha) << j << "," << i;
            if (alpha) {
                EXPECT_EQ((RGBA { p.r, p.g, p.b, 255 }), (RGBA { c.r, c.g, c.b, 255 }));
            }
        }
    }
}

TEST(PlaceholderArt, StubColoursAndMeasures)
{
    Palette palette;
    struct Case {
        const char* name;
        Shape shape;
        RGBA base;
    };
    // Shape and colour are chosen separately: "Golden" and "Jade" give two colours to the same
    // dragon shape.
    const std::vector<Case> cases {
        { "Golden Dragon", Shape::dragon, { 200, 160, 64, 255 } },
        { "Jade Dragon Statue", Shape::dragon, { 95, 168, 138, 255 } },
        { "Bronze Knight Statue", Shape::tower, { 160, 122, 68, 255 } },
        { "Crow", Shape::bird, { 58, 58, 72, 255 } },
        { "Barn house", Shape::house, palette.wood },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(CustomPropStore::shape(c.name), c.shape);
        PropArt art = CustomPropStore::stub(prop(c.name, "large"), palette, 7);
        // The canvas is two pixels larger than the art each way. The foot row h is therefore one
        // above the canvas's last row, h + 1.
        auto [w, h] = prop(c.name, "large").artSize();
        EXPECT_EQ(art.canvas->width(), w + 2);
        EXPECT_EQ(art.canvas->height(), h + 2);
        EXPECT_EQ(art.footX, w / 2 + 1);
        EXPECT_EQ(art.footY, h);
        EXPECT_TRUE(holdsColour(*art.canvas, c.base));
        EXPECT_TRUE(holdsColour(*art.canvas, palette.outline));
        // A bird has a blocker of height zero; the other shapes here get 5.
        EXPECT_EQ(art.blocker.h, c.shape == Shape::bird ? 0 : 5);
    }
    // The same seed gives the same pixels; another seed moves the speckles.
    EXPECT_EQ(*CustomPropStore::stub(prop("Teapot", "large"), palette, 1).canvas, *CustomPropStore::stub(prop("Teapot", "large"), palette, 1).canvas);
    EXPECT_NE(*CustomPropStore::stub(prop("Teapot", "large"), palette, 1).canvas, *CustomPropStore::stub(prop("Teapot", "large"), palette, 2).canvas);
}

// Transparent art with an opaque pixel in the top left corner and a half transparent one in the
// bottom right. Glow, key and label are filled in so that the tests can tell which of them a
// change keeps. The foot is at x 10, so w must be larger.
PropArt small(int w, int h)
{
    auto canvas = std::make_shared<Canvas>(w, h);
    canvas->set(0, 0, { 200, 10, 10, 255 });
    canvas->set(w - 1, h - 1, { 10, 200, 10, 128 });
    PropArt art(canvas, 10, h - 1, { 1, 2, 3, 4 }, { 5, 6 });
    art.glow = { { 2, 3 } };
    art.customKey = "w|k";
    art.label = "x";
    return art;
}

TEST(PlaceholderArt, UpscaledTowardTheTargetHeight)
{
    PropArt art = small(20, 24);
    struct Case {
        const char* size;
        const char* name;
        // Whole factor expected for art 24 high: 70 / 24 = 2.9 gives 2 and 30 / 24 gives 1. The
        // large tower stops at 3, although 128 / 24 is over 5.
        int s;
    };
    // Targets: a large tall prop is 128 high, a medium tall one 70 and a small plain one 30.
    for (const Case& c : { Case { "large", "tower", 3 }, Case { "medium", "tower", 2 }, Case { "small", "rock", 1 } }) {
        SCOPED_TRACE(c.size);
        PropArt up = CustomPropStore::upscaled(art, prop(c.name, c.size));
        ASSERT_EQ(up.canvas->width(), 20 * c.s);
        if (c.s == 1) {
            // At factor 1 the very same canvas is shared: this compares pointers, not pixels.
            EXPECT_EQ(up.canvas, art.canvas);
            continue;
        }
        // At factor 3 the foot column 10 covers 30 to 32 and the foot takes the middle, 31. Its
        // row becomes 3 * 23 + 2 = 71, the last of 72.
        EXPECT_EQ(up.footX, c.s * 10 + 1);
        EXPECT_EQ(up.footY, c.s * 23 + c.s - 1);
        EXPECT_EQ(up.shadow.ry, 4 * c.s);
        EXPECT_EQ(up.blocker.h, 6 * c.s);
        EXPECT_EQ(up.glow, (std::vector<PropArt::Point> { { 2 * c.s, 3 * c.s } }));
        EXPECT_EQ(up.customKey, art.customKey);
        EXPECT_FALSE(up.label);
        // Each pixel becomes a solid block: the block's far corner keeps the colour and the next
        // column is still clear, so nothing is blended.
        EXPECT_EQ(up.canvas->get(c.s - 1, c.s - 1), art.canvas->get(0, 0));
        EXPECT_EQ(up.canvas->get(c.s, 0).a, 0);
        EXPECT_EQ(up.canvas->get(20 * c.s - 1, 24 * c.s - 1), art.canvas->get(19, 23));
    }
}

TEST(PlaceholderArt, FlippedTwiceGivesBackThePixelsAndFoot)
{
    PropArt art = small(30, 8);
    PropArt once = CustomPropStore::flipped(art);
    // Mirrored in a width of 30, column 10 becomes 30 - 1 - 10 = 19.
    EXPECT_EQ(once.footX, 19);
    EXPECT_EQ(once.shadow.dx, -1);
    // Glow points are dropped, not mirrored, so a second flip does not bring them back.
    EXPECT_TRUE(once.glow.empty());
    EXPECT_EQ(once.canvas->get(29, 0), art.canvas->get(0, 0));
    PropArt twice = CustomPropStore::flipped(once);
    EXPECT_EQ(*twice.canvas, *art.canvas);
    EXPECT_EQ(twice.footX, art.footX);
    EXPECT_FALSE(twice.label);
    EXPECT_EQ(art.canvas->get(29, 0).a, 0); // the art given in is not changed
}

TEST(PlaceholderArt, WadingWashesTheFeetAndKeysTheVariant)
{
    PropArt art = small(12, 10);
    // Fills over the marked corners with one grey, so that a changed pixel can only come from the
    // water.
    art.canvas->rect(0, 0, 12, 10, { 100, 100, 100, 255 });
    PropArt wet = CustomPropStore::wading(art, Palette::village);
    // Four columns are added on each side: 12 becomes 20 and the foot moves from 10 to 14. Source
    // column 0 is therefore column 4 below.
    EXPECT_EQ(wet.canvas->width(), 20);
    EXPECT_EQ(wet.footX, 14);
    EXPECT_EQ(wet.footY, 9);
    // The suffix gives the wet variant a key different from the dry one.
    EXPECT_EQ(wet.customKey, "w|k|wade");
    EXPECT_EQ(wet.canvas->get(4, 0), (RGBA { 100, 100, 100, 255 }));
    EXPECT_NE(wet.canvas->get(4, 9), (RGBA { 100, 100, 100, 255 })); // below the waterline
    EXPECT_EQ(wet.canvas->get(0, 9).a, 0);
    art.customKey.reset();
    // Without a key to extend, none is made up.
    EXPECT_FALSE(CustomPropStore::wading(art, Palette::village).customKey);
}

TEST(PlaceholderArt, EmptyArt)
{
    PropArt e = CustomPropStore::empty();
    // Empty art still has a canvas of one clear pixel, so it can be used without a null check.
    EXPECT_EQ(e.canvas->width(), 1);
    EXPECT_EQ(e.canvas->height(), 1);
    EXPECT_EQ(e.canvas->get(0, 0), RGBA {});
    EXPECT_EQ(e.sway, 0);
    EXPECT_EQ(e.blocker.w, 0);
    EXPECT_EQ(e.shadow.rx, 0);
}

}
}
