/*
 * Paints the village's larger props, from the arch to the washing line, each on a canvas of its
 * own. Every function follows the same path: make the Sprite, lay down the parts from back to
 * front with fill, post, blockPx or single pixels, and hand the result through outlined() at the
 * end, so that the outline encloses all that was painted. The order of the parts therefore decides
 * what hides what. Column and block draw their damage and moss from a generator seeded by the
 * caller, so the order of those draws is part of their look; the other props depend on their size
 * or text, or on nothing.
 */
#include "core/HalfWorld/Village/VillagePaint.h"
#include "core/HalfWorld/Village/VillageProps.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

namespace dioravel::VillageProps {

using namespace VillagePaint;

namespace {

constexpr int minimumColumnHeight = 11; // the moss needs rows below the broken top

// A masonry block: stone with a lit top and left edge and a dark bottom and right edge.
void blockPx(Canvas& canvas, int x, int y, int w, int h)
{
    // The order settles the corners: the left edge takes the upper left one, and the dark edges,
    // painted last, take the other three.
    canvas.rect(x, y, w, h, stoneBase);
    canvas.hline(x, y, w, stoneTop);
    canvas.vline(x, y, h, stoneLight);
    canvas.hline(x, y + h - 1, w, stoneDark);
    canvas.vline(x + w - 1, y, h, stoneDark);
}

// A wooden post columns x ... x + 4 of rows top ... bottom, lit on the left, shaded on the right.
void post(Canvas& canvas, int x, int top, int bottom)
{
    fill(canvas, x, x + 4, top, bottom, woodMid);
    fill(canvas, x, x, top, bottom, woodLight);
    fill(canvas, x + 4, x + 4, top, bottom, woodDark);
}

// A letter as 5 rows of 3 cells, '1' being inked. signpost() reads three characters from every row
// without a check, so a shorter row would be read past its end.
struct Glyph {
    std::string_view character;
    std::array<std::string_view, 5> rows;
};
// The letters a sign can show. The match is exact, so a lower-case letter finds nothing and leaves
// a gap.
constexpr Glyph glyphs[] = {
    { "E", { "111", "100", "110", "100", "111" } },
    { "A", { "010", "101", "111", "101", "101" } },
    { "S", { "011", "100", "010", "001", "110" } },
    { "T", { "111", "010", "010", "010", "010" } },
};

// x is the centre column; the body, its highlight and its rim are all scaled from r.
struct Ware {
    int x;
    double r;
    RGBA colour;
};
constexpr Ware stallWares[] = { { 20, 7, rgb(162, 100, 58) }, { 34, 6, rgb(192, 128, 72) }, { 78, 8, rgb(142, 90, 52) } };
// x is the middle of five columns.
struct Bolt {
    int x;
    RGBA colour;
};
// The two bolts cover columns 84 to 88 and 88 to 92; the second takes the column they share.
constexpr Bolt stallBolts[] = { { 86, rgb(155, 196, 216) }, { 90, rgb(232, 196, 106) } };
constexpr int stallPosts[] = { 8, 92 };
constexpr RGBA awningRed = rgb(163, 94, 60);
constexpr RGBA awningCream = rgb(239, 228, 202);
constexpr RGBA awningEdge = rgb(122, 62, 38);
constexpr RGBA apple = rgb(200, 58, 42);
constexpr RGBA appleShine = rgb(240, 122, 90);

constexpr int wellPosts[] = { 8, 52 };
constexpr RGBA wellWater = rgb(43, 92, 134);
constexpr RGBA wellGlint = rgb(85, 152, 196);
constexpr RGBA rope = rgb(216, 203, 168);
constexpr RGBA roofEdge = rgb(122, 47, 31);
constexpr RGBA roofTiles[] = { rgb(169, 71, 46), rgb(200, 99, 63) };

// The top row of each rail, which is two light rows and a dark one below.
constexpr int fenceRails[] = { 9, 16 };
constexpr int fencePostSpacing = 16;

constexpr int laundryPosts[] = { 4, 87 };
// x is the left column, w the width; the height is the same for all.
struct Cloth {
    int x, w;
    RGBA colour;
};
constexpr Cloth laundryCloths[] = { { 16, 16, rgb(241, 238, 228) }, { 38, 18, rgb(191, 214, 232) }, { 62, 14, rgb(241, 238, 228) } };
constexpr RGBA washingLine = rgb(232, 224, 204);

// The laundry line's row at column x: it sags 6 rows between the posts (truncated toward zero).
int lineRow(int x)
{
    // For example row 11 at column 6, row 17 at column 48 in the middle, and row 11 again at
    // column 89.
    return 11 + int(std::sin(double(x - 6) / 84 * std::numbers::pi) * 6);
}

}

PropArt arch()
{
    Sprite sprite(80, 112, 40, 107, { 14, 0, 36, 6 }, { 74, 8 });
    Canvas& canvas = *sprite.canvas;
    // The upper left corners of two pillars of five courses, 12 rows each. Every second course is
    // set one pixel inward on both sides, which keeps the pillars mirrored.
    constexpr int blocks[][2] = { { 4, 50 }, { 58, 50 }, { 5, 62 }, { 57, 62 }, { 4, 74 }, { 58, 74 }, { 5, 86 }, { 57, 86 }, { 4, 98 }, { 58, 98 } };
    for (auto [x, y] : blocks)
        blockPx(canvas, x, y, 18, 12);

    // Nine voussoirs over the upper half of a ring around (40, 52).
    for (int y = 8; y <= 55; ++y) {
        for (int x = 4; x <= 75; ++x) {
            int dx = x - 40;
            int dy = y - 52;
            double d = std::sqrt(double(dx * dx + dy * dy));
            // The ring goes on for two rows below its centre and overlaps the pillars, which start
            // at row 50, so no gap shows where they meet. It must be painted after them.
            if (dy > 2 || d < 22 || d > 36)
                continue;
            // Maps the upper half circle, from left over the top to right, to 0 to 9, so the whole
            // part numbers the stone. Straight up, atan2 gives -pi / 2 and v is 4.5, the middle of
            // stone 4, the keystone.
            double v = (std::atan2(double(dy), double(dx)) + std::numbers::pi) / std::numbers::pi * 9;
            double m = std::floor(v);
            RGBA colour;
            // Within 0.06 of a stone's end the pixel is a joint: about 1.3 pixels for both sides
            // together at a radius of 30. Inside the joints the colour goes by radius, and the
            // body's shade hangs on the stone's number, so a whole stone has one shade.
            if (d > 35 || std::abs(v - (m + 0.5)) > 0.44)
                colour = stoneDark;
            else if (d < 23.5)
                colour = stoneDeep;
            else if (d > 33)
                colour = stoneTop;
            else
                colour = Noise::hash(std::int64_t(m), 0, 131) < 0.5 ? stoneBase : stoneLight;
            canvas.set(x, y, colour);
        }
    }

    int x = 8;
    // A vine down the left pillar. It starts at column 8, steps to 9 at row 24, back to 8 at row
    // 30 and so on, and has leaves at every fourth row.
    for (int y = 20; y <= 95; ++y) {
        if (y % 6 == 0)
            x += y % 12 == 0 ? 1 : -1;
        canvas.set(x, y, mossDark);
        if (y % 4 != 0)
            continue;
        canvas.set(x + 1, y, mossLight);
        canvas.set(x + 2, y, moss);
        canvas.set(x - 1, y + 1, rgb(112, 134, 44));
    }
    return sprite.outlined(stoneOutline);
}

PropArt column(int height, std::int64_t seed)
{
    // A lower height is raised to 11, where h - 10 is 1 and the moss below still has one row to
    // choose from.
    int h = std::max(height, minimumColumnHeight);
    Sprite sprite(26, h + 16, 13, h + 13, { 10, 0, 14, 4 }, { 20, 8 });
    Canvas& canvas = *sprite.canvas;
    fill(canvas, 1, 24, h + 7, h + 13, stoneBase);
    fill(canvas, 1, 24, h + 7, h + 7, stoneTop);
    fill(canvas, 20, 24, h + 8, h + 13, stoneDark);

    // The tops are drawn before the moss; changing the order or number of draws would change the
    // look of every seed.
    SeededRNG rng { std::uint64_t(seed) };
    // One entry for each of the shaft's columns, 4 to 21, so the size must follow the loop below.
    std::array<int, 18> tops {};
    for (int& top : tops)
        top = 6 + int(rng.below(7)); // a jagged broken top
    for (int x = 4; x <= 21; ++x) {
        int top = tops[std::size_t(x - 4)];
        canvas.set(x, top, stoneTop);
        RGBA colour = x <= 7 ? stoneLight : x <= 17 ? stoneBase
                                                    : stoneDark;
        if (x % 4 == 3)
            colour = colour.scaled(0.86); // the flutes
        // The shaft runs down to the row above the base, which starts at h + 7.
        fill(canvas, x, x, top + 1, h + 6, colour);
    }
    for (int i = 0; i < 5; ++i) {
        // k is 14 to h + 3. The broken top lies at rows 6 to 12, so the moss is on stone
        // throughout, and its lowest pixel, at k + 2, stays above the base.
        int k = 14 + int(rng.below(std::uint64_t(h - 10)));
        canvas.set(5, k, moss);
        canvas.set(6, k + 1, mossLight);
        canvas.set(5, k + 2, mossDark);
    }
    return sprite.outlined(stoneOutline);
}

PropArt block(std::int64_t seed)
{
    Sprite sprite(30, 34, 15, 31, { 6, 0, 16, 5 }, { 28, 10 });
    Canvas& canvas = *sprite.canvas;
    // The top face is rows 1 to 10, the front rows 11 to 31.
    fill(canvas, 1, 28, 1, 10, stoneTop);
    fill(canvas, 1, 28, 1, 1, stoneShine);
    fill(canvas, 1, 28, 11, 31, stoneBase);
    fill(canvas, 1, 3, 11, 31, stoneLight);
    fill(canvas, 25, 28, 11, 31, stoneDark);
    canvas.hline(1, 11, 28, stoneDark.mix(stoneBase, 0.4));

    SeededRNG rng { std::uint64_t(seed) };
    int cx = 8 + int(rng.below(12));
    for (int row = 13; row <= 27; ++row) {
        // The crack starts at column 8 to 19 and may step right after each row, so by the last of
        // its 15 rows it could be at 19 + 14 = 33, beyond the canvas of 30 columns.
        if (cx <= 29)
            canvas.set(cx, row, stoneDark);
        if (rng.boolean())
            ++cx;
    }
    // 3 to 8 tufts, three columns apart; the eighth ends at column 24, still on the top face.
    int tufts = 3 + int(rng.below(6));
    for (int m = 0; m < tufts; ++m) {
        canvas.set(2 + 3 * m, m % 2 == 0 ? 1 : 2, moss);
        canvas.set(3 + 3 * m, 2, mossLight);
    }
    return sprite.outlined(stoneOutline);
}

PropArt stall()
{
    Sprite sprite(104, 96, 52, 90, { 12, 0, 50, 9 }, { 92, 18 });
    // The centre of the lamp's glass, columns 96 to 100 and rows 37 to 43, painted at the end; the
    // two must move together.
    sprite.art.glow = { { 98, 40 } };
    Canvas& canvas = *sprite.canvas;
    for (int x0 : stallPosts) {
        fill(canvas, x0, x0 + 4, 12, 91, woodDark);
        fill(canvas, x0, x0, 12, 91, woodMid);
    }
    fill(canvas, 6, 97, 54, 60, woodTop);
    fill(canvas, 6, 97, 54, 54, woodShine);
    fill(canvas, 6, 97, 60, 60, woodDark);
    fill(canvas, 10, 93, 61, 88, woodMid);
    // Planks nine columns wide, a dark seam with a lit edge to its right; the last pair is at
    // columns 91 and 92, inside the front.
    for (int f = 10; f <= 91; f += 9) {
        fill(canvas, f, f, 61, 88, woodDark);
        fill(canvas, f + 1, f + 1, 61, 88, woodLight);
    }
    fill(canvas, 10, 93, 88, 88, ink);

    for (const Ware& ware : stallWares) {
        // Placed so that the foot is about level with the counter at row 54: for r = 7 the body
        // spans roughly rows 42 to 54.
        canvas.ellipse(ware.x, 48, ware.r, 0.9 * ware.r, ware.colour);
        canvas.ellipse(ware.x - 2, 46, 0.4 * ware.r, 0.3 * ware.r, ware.colour.mix(white, 0.3));
        canvas.ellipse(ware.x, 48 - 0.8 * ware.r, 0.55 * ware.r, 2, ware.colour.scaled(0.6));
    }
    fill(canvas, 46, 67, 44, 53, woodLight);
    fill(canvas, 46, 67, 44, 44, woodTop);
    // Seven apples side by side, their tops on row 41 and 42 in turn, heaped over the edge of the
    // box at row 44 and so painted after it.
    for (int o = 0; o < 7; ++o) {
        int y0 = 41 + o % 2;
        fill(canvas, 48 + 3 * o, 50 + 3 * o, y0, y0 + 2, apple);
        canvas.set(48 + 3 * o, y0, appleShine);
    }
    for (const Bolt& bolt : stallBolts) {
        fill(canvas, bolt.x - 2, bolt.x + 2, 44, 52, bolt.colour);
        fill(canvas, bolt.x - 2, bolt.x + 2, 43, 43, woodDark);
    }

    // A striped awning that widens a pixel each side every nine rows and ends in scallops.
    for (int y = 4; y <= 31; ++y) {
        int u = (y - 4) / 9;
        for (int x = 2 - u; x <= 101 + u; ++x) {
            // Stripes are 11 columns wide. The 400 keeps the sum positive even at x = -1 on the
            // last row, since division of negative numbers rounds toward zero and would upset the
            // count.
            bool red = ((x + 400) / 11) % 2 == 1;
            RGBA colour = red ? awningRed : awningCream;
            if (y <= 6)
                colour = colour.mix(white, 0.15);
            if (y >= 27) {
                // f runs from -5 to 5 across a stripe, so each stripe ends in one scallop: its
                // middle reaches row 30, its outermost columns only row 28.
                int f = (x + 400) % 11 - 5;
                if (!(y - 26 <= 0.9 * std::sqrt(30.25 - f * f)))
                    continue;
            }
            canvas.set(x, y, colour);
        }
    }
    fill(canvas, 2, 101, 4, 4, awningEdge);

    fill(canvas, 94, 101, 34, 35, iron);
    fill(canvas, 95, 101, 36, 44, iron);
    fill(canvas, 96, 100, 37, 43, lampGlass);
    return sprite.outlined(woodOutline);
}

PropArt well()
{
    Sprite sprite(64, 84, 32, 78, { 10, 0, 30, 8 }, { 54, 20 });
    Canvas& canvas = *sprite.canvas;
    for (int y = 46; y <= 79; ++y) {
        // A course is seven rows of stone and one of mortar, and every second course is shifted by
        // 6, half a stone, so the upright joints do not line up.
        int g = (y - 46) % 8;
        int shift = ((y - 46) / 8) % 2 == 1 ? 6 : 0;
        for (int x = 6; x <= 57; ++x) {
            bool mortar = g == 7 || (x + shift) % 12 == 11;
            RGBA colour = mortar ? stoneDark : stoneLight;
            // u is the distance from the well's axis in radii. Darkening the right from column 47
            // on and lighting the left up to column 13 makes the flat wall look round.
            double u = (x - 32) / 26.0;
            if (u > 0.55)
                colour = colour.scaled(0.85);
            else if (u < -0.7)
                colour = colour.mix(stoneTop, 0.4);
            canvas.set(x, y, colour);
        }
    }
    // Each ellipse leaves a ring of the one before. The water lies a row lower and is flatter than
    // the shaft, so more of the shaft's wall shows behind it than in front.
    canvas.ellipse(32, 46, 26, 10, stoneDark);
    canvas.ellipse(32, 45, 25, 9, stoneTop);
    canvas.ellipse(32, 46, 19, 6.5, stoneDeep);
    canvas.ellipse(32, 47, 17, 5, wellWater);
    fill(canvas, 24, 31, 47, 47, wellGlint);

    // After the rim, so the posts stand in front of it; the roof later covers their tops.
    for (int x0 : wellPosts)
        post(canvas, x0, 18, 47);
    fill(canvas, 10, 55, 26, 28, woodDark);
    fill(canvas, 54, 59, 24, 26, woodDark);
    fill(canvas, 58, 59, 24, 31, woodDark);
    // The rope ends at row 40, behind the bucket, which is painted over it from row 38.
    fill(canvas, 32, 32, 29, 40, rope);
    fill(canvas, 28, 36, 38, 45, woodMid);
    fill(canvas, 28, 36, 38, 38, woodLight);
    fill(canvas, 28, 36, 41, 41, nail);

    // A tiled roof, a trapezoid widening downward, its courses five rows deep.
    for (int y = 2; y <= 21; ++y) {
        // The roof grows a pixel each side every two rows: columns 12 to 51 at row 2, columns 2 to
        // 61 at row 21.
        int o = (22 - y) / 2;
        for (int x = o + 2; x <= 61 - o; ++x) {
            RGBA colour;
            if (x < o + 4 || x > 59 - o || (y - 2) % 5 == 4)
                colour = roofEdge;
            else
                colour = roofTiles[(y / 5 + x / 6) % 2];
            canvas.set(x, y, colour);
        }
    }
    fill(canvas, 2, 61, 22, 22, roofEdge);
    return sprite.outlined(woodOutline);
}

PropArt lanternPost()
{
    Sprite sprite(26, 64, 7, 60, { 8, 0, 9, 3 }, { 8, 6 });
    // A point within the lantern's glass, columns 16 to 22 and rows 18 to 25; it has to follow if
    // the lantern is moved.
    sprite.art.glow = { { 19, 22 } };
    Canvas& canvas = *sprite.canvas;
    post(canvas, 5, 6, 61);
    fill(canvas, 5, 22, 6, 9, woodDark);
    fill(canvas, 5, 22, 6, 6, woodLight);
    // A slanting strut from the post at (9, 14) up to the arm at (16, 9).
    for (int k = 0; k <= 7; ++k)
        canvas.set(int(std::round(9 + 7.0 * k / 7)), int(std::round(14 - 5.0 * k / 7)), woodDark);
    fill(canvas, 19, 19, 10, 13, iron);
    // Housing, glass and core are nested, each painted over the one before.
    fill(canvas, 15, 23, 14, 26, iron);
    fill(canvas, 16, 22, 18, 25, lampGlass);
    fill(canvas, 17, 19, 19, 23, lampCore);
    fill(canvas, 16, 22, 27, 28, iron);
    fill(canvas, 3, 11, 58, 61, woodDark);
    return sprite.outlined(woodOutline);
}

PropArt signpost(const std::vector<std::string>& text)
{
    Sprite sprite(46, 56, 22, 53, { 10, 0, 14, 4 }, { 8, 6 });
    Canvas& canvas = *sprite.canvas;
    fill(canvas, 19, 24, 12, 53, woodMid);
    fill(canvas, 19, 19, 12, 53, woodLight);
    fill(canvas, 24, 24, 12, 53, woodDark);
    fill(canvas, 2, 35, 6, 19, woodLight);
    // Each column loses a row at top and bottom, from 14 rows at column 36 to two at column 42.
    for (int f = 0; f <= 6; ++f)
        fill(canvas, 36 + f, 36 + f, 6 + f, 19 - f, woodLight); // the arrow point
    fill(canvas, 2, 35, 6, 6, woodTop);
    fill(canvas, 2, 37, 19, 19, woodMid);
    canvas.hline(2, 12, 34, woodMid.mix(woodLight, 0.5));

    // Only the first string is written; without one the board stays bare.
    if (!text.empty()) {
        int left = 6;
        for (std::string_view character : Text::graphemes(text.front())) {
            if (left >= canvas.width())
                break; // the rest would start beyond the board
            auto glyph = std::find_if(std::begin(glyphs), std::end(glyphs), [&](const Glyph& g) { return g.character == character; });
            if (glyph != std::end(glyphs)) {
                for (int r = 0; r < 5; ++r) {
                    for (int c = 0; c < 3; ++c) {
                        if (glyph->rows[std::size_t(r)][std::size_t(c)] == '1')
                            canvas.set(left + c, 9 + r, ink);
                    }
                }
            }
            // Unknown characters advance too and leave a blank. A letter takes three columns and a
            // gap of two, so EAST starts at columns 6, 11, 16 and 21.
            left += 5;
        }
    }
    fill(canvas, 17, 26, 52, 54, woodDark);
    return sprite.outlined(woodOutline);
}

PropArt fence(int length)
{
    // A negative length counts as 0, which gives a canvas four columns wide with rails and no
    // post.
    int n = std::max(length, 0);
    Sprite sprite(n + 4, 26, (n + 4) / 2, 23, { 2, 1, 0.5 * n, 3 }, { double(n), 6 });
    Canvas& canvas = *sprite.canvas;
    for (int rail : fenceRails) {
        fill(canvas, 0, n + 3, rail, rail + 1, woodLight);
        fill(canvas, 0, n + 3, rail + 2, rail + 2, woodDark);
    }
    // Posts go over the rails, at columns 1, 17, 33 and so on: a length of 32 has two, one of 33
    // has three.
    for (int x = 1; x <= n; x += fencePostSpacing) {
        post(canvas, x, 3, 23);
        fill(canvas, x + 1, x + 3, 2, 2, woodLight); // a pointed cap
        canvas.set(x + 2, 1, woodLight);
    }
    return sprite.outlined(woodOutline);
}

PropArt fencePost()
{
    Sprite sprite(9, 28, 4, 25, { 2, 0, 4, 2 }, { 8, 18 });
    Canvas& canvas = *sprite.canvas;
    post(canvas, 2, 3, 25);
    // Here the rails are painted over the post, the other way round from fence(), and cross the
    // full width of the canvas.
    fill(canvas, 0, 8, 9, 11, woodLight);
    fill(canvas, 0, 8, 16, 18, woodLight);
    return sprite.outlined(woodOutline);
}

PropArt laundry()
{
    Sprite sprite(96, 64, 48, 60, { 6, 0, 44, 4 }, { 0, 0 });
    Canvas& canvas = *sprite.canvas;
    for (int x0 : laundryPosts) {
        fill(canvas, x0, x0 + 4, 8, 61, woodMid);
        fill(canvas, x0, x0, 8, 61, woodLight);
        fill(canvas, x0 - 4, x0 + 8, 8, 10, woodDark);
    }
    // The line begins and ends on the posts, which cover columns 4 to 8 and 87 to 91, so it is
    // painted after them.
    for (int x = 6; x <= 89; ++x)
        canvas.set(x, lineRow(x), washingLine);
    for (const Cloth& cloth : laundryCloths) {
        // For the first cloth, 16 wide at column 16, the middle is column 24 and the top row 14.
        int top = lineRow(cloth.x + cloth.w / 2); // hangs flat from the sag at its middle
        for (int y = top; y <= top + 21; ++y) {
            for (int i = 0; i < cloth.w; ++i) {
                if (y == top + 21 && i % 3 == 0)
                    continue; // the fringe
                canvas.set(cloth.x + i, y, i % 5 == 4 ? cloth.colour.scaled(0.9) : cloth.colour);
            }
        }
        // Pegs on the row above the cloth, two columns in from either side: columns 18 and 29 for
        // the first cloth.
        canvas.set(cloth.x + 2, top - 1, woodDark);
        canvas.set(cloth.x + cloth.w - 3, top - 1, woodDark);
    }
    return sprite.outlined(woodOutline);
}

}
