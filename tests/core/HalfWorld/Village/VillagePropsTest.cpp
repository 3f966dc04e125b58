/*
 * Pins down what the VillageProps drawers return. One table of expected records feeds two checks:
 * a comparison of sizes, feet, shadows, blockers, glows and sway, and a single digest of the drawn
 * pixels, to which the waterfall frames are added. The digest tells that something changed but not
 * what, so the remaining tests probe chosen pixels, counts and seeds, and their messages name the
 * rule. The tests share nothing but the constant table and colours.
 */
#include "core/HalfWorld/Village/VillageProps.h"
#include "core/HalfWorld/Foundation/Fnv1a.h"
#include "tests/support/ColourCount.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dioravel {
namespace {

using namespace VillageProps;

// The expected colours are written out here and not taken from the drawers, so a changed palette
// makes the pixel checks fail instead of moving along with them.
constexpr RGBA ink { 74, 47, 30, 255 };
constexpr RGBA woodLight { 178, 127, 76, 255 };
constexpr RGBA woodDark { 107, 69, 41, 255 };
constexpr RGBA woodOutline { 51, 36, 26, 255 };
constexpr RGBA stoneBase { 143, 139, 127, 255 };
constexpr RGBA stoneTop { 194, 190, 174, 255 };
constexpr RGBA stoneDark { 110, 107, 98, 255 };
constexpr RGBA moss { 126, 149, 49, 255 };
constexpr RGBA mossLight { 145, 167, 58, 255 };
constexpr RGBA mossDark { 93, 114, 38, 255 };
constexpr RGBA lampGlass { 255, 211, 110, 255 };
constexpr RGBA lampCore { 255, 241, 184, 255 };
constexpr RGBA washingLine { 232, 224, 204, 255 };
constexpr RGBA sunflowerOutline { 58, 46, 20, 255 };

struct Record {
    std::string name;
    // A std::function lets a drawer without arguments, such as arch, and a lambda that fixes the
    // arguments, such as block(1), stand in the same column.
    std::function<PropArt()> draw;
    int width, height, footX, footY;
    PropArt::Shadow shadow;
    PropArt::Blocker blocker;
    std::vector<PropArt::Point> glow;
    double sway;
};

const std::vector<Record>& records()
{
    // Built once, on the first call, and handed out by reference. The rows fill Record by
    // position. For fence(175) the width is 175 + 4 = 179, the foot is at 179 / 2 = 89, rounded
    // down, and the shadow's rx is 175 / 2 = 87.5.
    static const std::vector<Record> table = {
        { "arch", arch, 80, 112, 40, 107, { 14, 0, 36, 6 }, { 74, 8 }, {}, 0 },
        { "column", [] { return column(46, 2); }, 26, 62, 13, 59, { 10, 0, 14, 4 }, { 20, 8 }, {}, 0 },
        { "block", [] { return block(1); }, 30, 34, 15, 31, { 6, 0, 16, 5 }, { 28, 10 }, {}, 0 },
        { "stall", stall, 104, 96, 52, 90, { 12, 0, 50, 9 }, { 92, 18 }, { { 98, 40 } }, 0 },
        { "well", well, 64, 84, 32, 78, { 10, 0, 30, 8 }, { 54, 20 }, {}, 0 },
        { "lanternPost", lanternPost, 26, 64, 7, 60, { 8, 0, 9, 3 }, { 8, 6 }, { { 19, 22 } }, 0 },
        { "signpost", [] { return signpost({ "EAST" }); }, 46, 56, 22, 53, { 10, 0, 14, 4 }, { 8, 6 }, {}, 0 },
        { "fence64", [] { return fence(64); }, 68, 26, 34, 23, { 2, 1, 32, 3 }, { 64, 6 }, {}, 0 },
        { "fence175", [] { return fence(175); }, 179, 26, 89, 23, { 2, 1, 87.5, 3 }, { 175, 6 }, {}, 0 },
        { "fencePost", fencePost, 9, 28, 4, 25, { 2, 0, 4, 2 }, { 8, 18 }, {}, 0 },
        { "laundry", laundry, 96, 64, 48, 60, { 6, 0, 44, 4 }, { 0, 0 }, {}, 0 },
        { "barrel", barrel, 28, 34, 14, 30, { 5, 0, 14, 5 }, { 22, 10 }, {}, 0 },
        { "crate", crate, 32, 34, 16, 31, { 5, 0, 17, 5 }, { 30, 12 }, {}, 0 },
        { "woodpile", woodpile, 44, 32, 22, 29, { 4, 0, 21, 5 }, { 40, 10 }, {}, 0 },
        { "cartWheel", cartWheel, 30, 32, 15, 29, { 3, 0, 10, 3 }, { 20, 6 }, {}, 0 },
        { "rockBig", [] { return rock(true); }, 32, 22, 16, 19, { 3, 0, 16, 4 }, { 26, 8 }, {}, 0 },
        { "rockSmall", [] { return rock(false); }, 18, 12, 9, 9, { 3, 0, 9, 4 }, { 0, 0 }, {}, 0 },
        { "bush", [] { return bush(5, RGBA { 148, 121, 194, 255 }); }, 54, 42, 27, 38, { 6, 0, 25, 7 }, { 36, 10 }, {}, 0.3 },
        { "sunflower", [] { return sunflower(2); }, 18, 44, 9, 42, { 3, 0, 5, 2 }, { 0, 0 }, {}, 0.35 },
    };
    return table;
}

std::uint64_t propsDigest(const Canvas& canvas)
{
    // Hashes raw bytes, so RGBA must hold nothing but its channels: padding would bring arbitrary
    // bytes into the digest. Width and height are not part of it.
    return fnv1a64({ reinterpret_cast<const char*>(canvas.px.data()), canvas.px.size() * sizeof(RGBA) });
}

TEST(VillageProps, RecordsCarryTheirSizesFeetShadowsBlockersGlowsAndSway)
{
    for (const Record& record : records()) {
        SCOPED_TRACE(record.name);
        PropArt art = record.draw();
        EXPECT_EQ(art.canvas->width(), record.width);
        EXPECT_EQ(art.canvas->height(), record.height);
        EXPECT_EQ(art.footX, record.footX);
        EXPECT_EQ(art.footY, record.footY);
        EXPECT_EQ(art.shadow.dx, record.shadow.dx);
        EXPECT_EQ(art.shadow.dy, record.shadow.dy);
        EXPECT_EQ(art.shadow.rx, record.shadow.rx);
        EXPECT_EQ(art.shadow.ry, record.shadow.ry);
        EXPECT_EQ(art.blocker.w, record.blocker.w);
        EXPECT_EQ(art.blocker.h, record.blocker.h);
        EXPECT_EQ(art.glow, record.glow);
        EXPECT_EQ(art.sway, record.sway);
        EXPECT_TRUE(art.smoke.empty());
        EXPECT_FALSE(art.customKey || art.isCustom || art.natural || art.label || art.anim);
        // Draws a second time: a drawer that took its randomness from shared state and not from
        // its arguments would differ here.
        EXPECT_TRUE(*art.canvas == *record.draw().canvas) << "the same arguments give the same pixels";
    }
}

TEST(VillageProps, DrawnPixelsArePinned)
{
    // Any change of a drawer's geometry, colours or draws shows up here.
    std::uint64_t hash = 0;
    // Multiplying by 31 before adding makes the order count, and unsigned overflow just wraps.
    // Adding, removing or reordering rows of the table therefore changes the pinned number even
    // when no drawer has changed.
    for (const Record& record : records())
        hash = hash * 31 + propsDigest(*record.draw().canvas);
    for (const Canvas& frame : waterfallFrames(64, 40))
        hash = hash * 31 + propsDigest(frame);
    EXPECT_EQ(hash, 5560822910029156217u);
}

TEST(VillageProps, GlowPointsLieInTheLampLight)
{
    EXPECT_EQ(stall().canvas->get(98, 40), lampGlass);
    EXPECT_EQ(lanternPost().canvas->get(19, 22), lampCore);
}

TEST(VillageProps, FencePostsStandEverySixteenPixelsWithinTheLength)
{
    struct Case {
        int length, posts, lastPost;
    };
    // Posts stand at 1, 17, 33 and so on: length 64 ends at 49 with 4 posts, length 176 at 161
    // with 11. The first element has to name its type, as the list's type is deduced from it.
    for (Case c : { Case { 64, 4, 49 }, { 176, 11, 161 }, { 0, 0, -1 }, { -5, 0, -1 } }) {
        PropArt art = fence(c.length);
        const Canvas& canvas = *art.canvas;
        EXPECT_EQ(canvas.width(), std::max(c.length, 0) + 4) << c.length;
        int posts = 0;
        int last = -1;
        for (int x = 0; x < canvas.width(); ++x) {
            // A post shows one light pixel in row 1, so counting pixels counts posts. The canvas
            // begins 2 columns before the fence's own zero, hence x - 2: the post at 49 is found
            // in column 51.
            if (canvas.get(x, 1) == woodLight) {
                ++posts;
                last = x - 2;
            }
        }
        EXPECT_EQ(posts, c.posts) << c.length;
        EXPECT_EQ(last, c.lastPost) << c.length;
        EXPECT_EQ(canvas.get(0, 9), woodLight) << "the rails run the whole width";
        EXPECT_EQ(canvas.get(canvas.width() - 1, 18), woodDark);
    }
}

TEST(VillageProps, SignpostLettersOnlyItsFirstLineInItsFourGlyphs)
{
    // An empty sign has no ink, so the count measures the letters alone. EAST and WEST differ by
    // 34 - 24 = 10 pixels, which is the A, since W adds nothing.
    auto inkOf = [](std::vector<std::string> text) { return test::countColour(*signpost(text).canvas, ink); };
    EXPECT_EQ(inkOf({ "EAST" }), 34);
    EXPECT_EQ(inkOf({ "WEST" }), 24) << "W has no glyph";
    EXPECT_EQ(inkOf({}), 0);
    EXPECT_EQ(inkOf({ "east" }), 0) << "no case change";
    // Letters start 5 columns apart from column 6, so the ninth would start at 6 + 8 * 5 = 46,
    // just past a canvas 46 wide. Both texts begin with the same eight letters and so look alike.
    EXPECT_EQ(inkOf({ "TEASTEASTEAST" }), inkOf({ "TEASTEAST" })) << "letters past the canvas are lost";

    Canvas east = *signpost({ "EAST" }).canvas;
    EXPECT_TRUE(east == *signpost({ "EAST", "WEST" }).canvas) << "a second line never appears";
    for (int x : { 6, 7, 8 })
        EXPECT_EQ(east.get(x, 9), ink) << "E's top row";
    EXPECT_EQ(east.get(12, 9), ink) << "A's apex";
    EXPECT_NE(east.get(11, 9), ink);
    EXPECT_EQ(east.get(21, 9), ink) << "T begins at 21";

    Canvas west = *signpost({ "WEST" }).canvas;
    EXPECT_TRUE(west == *signpost({ " EST" }).canvas) << "a character without a glyph still takes its place";
    for (int y = 9; y <= 13; ++y) {
        for (int x = 6; x <= 8; ++x)
            EXPECT_NE(west.get(x, y), ink) << "the blank W at " << x << "," << y;
    }
    for (int x : { 11, 12, 13 })
        EXPECT_EQ(west.get(x, 9), ink) << "E's top row";
}

TEST(VillageProps, ColumnsKeepTheirPlinthAndMossWithinTheShaft)
{
    // The plinth starts at row height + 7: row 18 for height 11 and row 53 for height 46.
    Canvas shortest = *column(11, 7).canvas;
    EXPECT_EQ(shortest.get(5, 14), moss) << "with height 11 the moss always sits on rows 14 to 16";
    EXPECT_EQ(shortest.get(6, 15), mossLight);
    EXPECT_EQ(shortest.get(5, 16), mossDark);
    EXPECT_EQ(shortest.get(10, 17), stoneBase) << "the shaft runs down to row 17";
    EXPECT_EQ(shortest.get(10, 18), stoneTop) << "the plinth's top";
    EXPECT_TRUE(*column(3, 7).canvas == shortest) << "shorter heights are drawn as 11";

    Canvas two = *column(46, 2).canvas;
    Canvas three = *column(46, 3).canvas;
    EXPECT_FALSE(two == three);
    // From the plinth down the second argument changes nothing. Above it, in rows 14 to 52, it may
    // touch only columns 0 to 7, where the moss sits.
    for (int y = 53; y < two.height(); ++y) {
        for (int x = 0; x < two.width(); ++x)
            EXPECT_EQ(two.get(x, y), three.get(x, y)) << x << "," << y;
    }
    EXPECT_EQ(two.get(1, 53), stoneTop);
    for (int y = 14; y <= 52; ++y) {
        for (int x = 8; x < two.width(); ++x) {
            EXPECT_EQ(two.get(x, y), three.get(x, y)) << "only the top and the moss differ, " << x << "," << y;
        }
    }
}

TEST(VillageProps, BlockCracksRunDownAndToTheRight)
{
    for (std::int64_t seed = 1; seed <= 24; ++seed) {
        Canvas canvas = *block(seed).canvas;
        int previous = -1;
        for (int row = 13; row <= 27; ++row) {
            int found = -1;
            for (int x = 4; x <= 24; ++x) {
                if (canvas.get(x, row) == stoneDark) {
                    EXPECT_EQ(found, -1) << "one crack pixel a row, seed " << seed;
                    found = x;
                }
            }
            if (row == 13) {
                EXPECT_GE(found, 8) << seed;
                EXPECT_LE(found, 19) << seed;
            }
            if (found >= 0 && previous >= 0) {
                EXPECT_GE(found, previous) << seed;
                EXPECT_LE(found, previous + 1) << seed;
            }
            // A row without a crack pixel keeps the last column, so a gap cannot hide a jump: 12,
            // a blank row, then 14 fails, as 14 is more than 12 + 1.
            if (found >= 0)
                previous = found;
        }
    }
}

TEST(VillageProps, LaundrySagsAndItsClothsHangFromTheLine)
{
    Canvas canvas = *laundry().canvas;
    EXPECT_EQ(canvas.get(76, 13), washingLine) << "3 in exact arithmetic, just below 3 in doubles";
    EXPECT_EQ(canvas.get(89, 11), washingLine);
    EXPECT_EQ(canvas.get(35, 16), washingLine);
    struct Cloth {
        int x, top;
        RGBA colour;
    };
    // Rows are measured from each cloth's own top, which follows the sag: the cloth at 16 has its
    // top in row 14, its peg in row 13 and its fringe in row 14 + 21 = 35.
    for (Cloth c : { Cloth { 16, 14, { 241, 238, 228, 255 } }, { 38, 16, { 191, 214, 232, 255 } }, { 62, 15, { 241, 238, 228, 255 } } }) {
        EXPECT_EQ(canvas.get(c.x + 1, c.top), c.colour) << c.x;
        EXPECT_EQ(canvas.get(c.x + 2, c.top - 1), woodDark) << "peg, " << c.x;
        EXPECT_EQ(canvas.get(c.x, c.top + 21), woodOutline) << "the fringe, " << c.x;
        EXPECT_EQ(canvas.get(c.x + 1, c.top + 21), c.colour) << c.x;
        EXPECT_EQ(canvas.get(c.x + 4, c.top + 5), c.colour.scaled(0.9)) << "a fold, " << c.x;
    }
}

TEST(VillageProps, SunflowerSeedOnlyShiftsTheHead)
{
    EXPECT_TRUE(*sunflower(1).canvas == *sunflower(4).canvas);
    Canvas one = *sunflower(1).canvas;
    Canvas two = *sunflower(2).canvas;
    RGBA rim { 224, 169, 46, 255 };
    EXPECT_EQ(one.get(1, 8), rim);
    EXPECT_EQ(one.get(0, 8), sunflowerOutline);
    // Seed 2 puts the head one column further right than seed 1. The rim then reaches column 17,
    // the last of a canvas 18 wide.
    EXPECT_EQ(two.get(2, 8), rim);
    EXPECT_EQ(two.get(17, 8), rim);
    EXPECT_NE(one.get(17, 8), rim);
}

TEST(VillageProps, BushFlowersOnlyAddToTheSameLeaves)
{
    RGBA flower { 148, 121, 194, 255 };
    Canvas plain = *bush(10, std::nullopt).canvas;
    Canvas flowered = *bush(10, flower).canvas;
    int changed = 0;
    for (std::size_t i = 0; i < plain.px.size(); ++i) {
        if (plain.px[i] == flowered.px[i])
            continue;
        ++changed;
        EXPECT_EQ(plain.px[i].a, 255) << "flowers only on leaves";
    }
    // Without this the test would also pass if no flower were drawn at all.
    EXPECT_GT(changed, 0);
    EXPECT_LE(changed, 18 * 5);
    EXPECT_FALSE(*bush(11, std::nullopt).canvas == plain) << "the seed moves the leaves";
}

TEST(VillageProps, WaterfallFramesFallEightRowsAFrame)
{
    constexpr int w = 40, h = 60;
    std::vector<Canvas> frames = waterfallFrames(w, h);
    ASSERT_EQ(frames.size(), 4u);
    for (const Canvas& frame : frames) {
        EXPECT_EQ(frame.width(), w);
        EXPECT_EQ(frame.height(), h + 10);
        EXPECT_EQ(frame.get(1, 10).a, 0) << "the outer columns stay clear";
    }
    // Rows start at 8 so that y - 8 stays on the canvas. Three pairs of frames by 48 rows by 36
    // columns make 5184 comparisons, and ASSERT stops at the first that differs.
    for (std::size_t f = 1; f < frames.size(); ++f) {
        for (int y = 8; y <= h - 5; ++y) {
            for (int x = 2; x <= w - 3; ++x)
                ASSERT_EQ(frames[f].get(x, y), frames[f - 1].get(x, y - 8)) << f << ": " << x << "," << y;
        }
    }

    // Two columns on each side stay free of water, so a width of 4 leaves no column for it and
    // only the partly clear foam is drawn.
    for (const Canvas& frame : waterfallFrames(4, 30)) {
        EXPECT_TRUE(std::ranges::none_of(frame.px, [](RGBA p) { return p.a == 255; })) << "only foam";
        EXPECT_TRUE(std::ranges::any_of(frame.px, [](RGBA p) { return p.a > 0; }));
    }
    std::vector<Canvas> flat = waterfallFrames(2, -5);
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[0].height(), 10) << "a negative height counts as 0";
}

}
}
