/*
 * Draws the built objects, each function painting one on its own canvas and wrapping it as an
 * Asset with its id and tags. Painting goes from back to front, because later pixels replace
 * earlier ones, and inking comes last so that the outline follows the finished silhouette. The
 * wood and stone ramps and the plank helper are shared, so a change to them shows in many of the
 * drawings at once.
 */
#include "tools/library-painter/Flora.h"

#include <cmath>

namespace dioravel::LibraryPainter {

namespace {

constexpr RGBA woodInk = rgb(46, 32, 26);
const Ramp wood { rgb(92, 60, 38), rgb(134, 92, 56), rgb(172, 124, 76), rgb(204, 160, 104) };
const Ramp stone { rgb(96, 98, 106), rgb(132, 134, 138), rgb(166, 166, 162), rgb(206, 204, 194) };

// A plank or post lit on its left and top.
void plank(Canvas& c, int x, int y, int w, int h)
{
    // The order of the four calls settles the corners: the top row is drawn over the left column,
    // so the upper left pixel takes the shine tone.
    c.rect(x, y, w, h, wood.mid);
    c.vline(x, y, h, wood.light);
    c.hline(x, y, w, wood.shine);
    // Starts one row down to leave the top edge bright to its end. On a plank 2 wide the light and
    // dark columns meet and no mid tone is left below the top row.
    c.vline(x + w - 1, y + 1, h - 1, wood.dark);
}

Asset mailbox()
{
    Canvas c(12, 20);
    // The post goes first: its top row, 8, disappears behind the dark lower edge of the box.
    plank(c, 5, 8, 2, 12);
    // The box: a rounded top over a blue body, its red flag raised.
    const RGBA body = rgb(62, 104, 170), light = rgb(104, 150, 214), dark = rgb(40, 68, 120);
    c.rect(1, 3, 9, 6, body);
    // Two columns shorter than the box and one row above it, which rounds the top corners.
    c.hline(2, 2, 7, light);
    c.hline(1, 3, 9, light);
    c.vline(1, 3, 6, light);
    c.hline(1, 8, 9, dark);
    c.rect(2, 5, 2, 2, rgb(30, 40, 60)); // the slot end
    c.vline(10, 1, 5, rgb(200, 52, 48));
    c.rect(10, 1, 2, 2, rgb(232, 74, 62));
    ink(c, woodInk);
    return { "mailbox", "structure", { "mailbox", "post", "letters" }, { c } };
}

Asset well()
{
    Canvas c(28, 30);
    // Stone ring.
    for (int y = 18; y < 29; ++y) {
        for (int x = 2; x < 26; ++x) {
            // Courses are three rows high with mortar in the third. Each course shifts its upright
            // joints by 3, half a stone: in the first they fall at x 6, 12, 18 and 24, in the
            // second at 3, 9, 15 and 21.
            bool mortar = (y - 18) % 3 == 2 || (x + ((y - 18) / 3) * 3) % 6 == 0;
            RGBA tone = mortar ? stone.dark : x < 8 ? stone.light
                : x > 20                            ? stone.mid.mix(stone.dark, 0.4)
                                                    : stone.mid;
            c.set(x, y, tone);
        }
    }
    // The rim covers the upper stones, and the smaller water ellipse on the same centre leaves a
    // band of it showing all round.
    c.ellipse(14, 18.5, 11.5, 3, stone.shine);
    c.ellipse(14, 18.5, 9.5, 2, rgb(36, 56, 80)); // dark water inside
    c.hline(11, 18, 4, rgb(96, 140, 190));
    // Posts and roof.
    plank(c, 3, 7, 2, 12);
    plank(c, 23, 7, 2, 12);
    c.hline(4, 9, 20, wood.dark);
    // The roof is drawn after the posts and hides their tops. Each row reaches 2 pixels further to
    // either side than the one above, and the alternating reds read as rows of tiles.
    for (int y = 0; y < 8; ++y) {
        int half = 4 + y * 2;
        c.hline(14 - half, y + 1, 2 * half, y % 2 ? rgb(156, 70, 54) : rgb(186, 90, 64));
    }
    // Replaces the lowest roof row with a darker one, as the shadowed eaves.
    c.hline(0, 8, 28, rgb(120, 52, 44));
    c.vline(14, 9, 6, rgb(120, 100, 80)); // rope
    // Drawn over the rope's last row, so the rope seems to be tied to it.
    c.rect(12, 14, 4, 3, wood.mid);
    c.hline(12, 14, 4, wood.light);
    ink(c, woodInk);
    // The footprint is the last field, so the fields before it must be written out even where they
    // keep their defaults.
    return { "stone-well", "structure", { "well", "water" }, { c }, {}, 0, 0, {}, {}, { 1, 1 } };
}

Asset signpost()
{
    Canvas c(20, 24);
    plank(c, 9, 4, 3, 20);
    // The boards come after the post and so cross in front of it.
    plank(c, 1, 5, 15, 5);
    // Three pixels narrow to a point on row 7, the middle of the board, so it points right; the
    // two at x 4 do the same for the lower board on the left.
    c.set(16, 6, wood.mid);
    c.set(16, 7, wood.mid);
    c.set(17, 7, wood.dark);
    plank(c, 5, 11, 14, 4);
    c.set(4, 12, wood.light);
    c.set(4, 13, wood.mid);
    // Painted letters read as strokes at this size.
    for (int x = 3; x < 14; x += 2)
        c.set(x, 7, rgb(70, 46, 30));
    for (int x = 7; x < 17; x += 2)
        c.set(x, 13, rgb(70, 46, 30));
    ink(c, woodInk);
    return { "signpost", "structure", { "signpost", "sign" }, { c } };
}

Asset fence()
{
    Canvas c(32, 16);
    for (int x : { 1, 15, 29 })
        plank(c, x, 2, 3, 14);
    // The rails run the full 32 columns, so they meet when pieces stand side by side. No column is
    // left beside them for the outline, which therefore cannot close their ends.
    plank(c, 0, 5, 32, 2);
    plank(c, 0, 10, 32, 2);
    for (int x : { 1, 15, 29 })
        c.hline(x, 1, 3, wood.shine);
    ink(c, woodInk);
    return { "wooden-fence", "structure", { "fence", "rail" }, { c } };
}

Asset scarecrow()
{
    // Capital letters are the shaded tone of the same material as the small letter: w and W wood,
    // h and H hat, s and S shirt, p and P trousers.
    std::map<char, RGBA> key { { 'w', wood.mid }, { 'W', wood.dark }, { 'h', rgb(196, 160, 84) }, { 'H', rgb(150, 116, 56) },
        { 'f', rgb(238, 214, 160) }, { 'e', rgb(40, 30, 26) }, { 's', rgb(196, 72, 58) }, { 'S', rgb(150, 48, 44) },
        { 'p', rgb(72, 96, 150) }, { 'P', rgb(50, 66, 110) }, { 'y', rgb(236, 204, 96) } };
    Canvas c = grid({
                        "........hhhh........",
                        "......hhhhhhhh......",
                        "....HHHHHHHHHHHH....",
                        ".......ffffff.......",
                        ".......fefeff.......",
                        ".......ffffff.......",
                        "........feef........",
                        "..y..ssssssssss..y..",
                        ".yysssssssssssssSyy.",
                        "..yss.ssssssssS.Sy..",
                        "......sssSsssS......",
                        "......ssssssss......",
                        "......pppppppP......",
                        "......ppppPppP......",
                        "......ppp..ppP......",
                        "......yyy..yyy......",
                        ".........wW.........",
                        ".........wW.........",
                        ".........wW.........",
                        ".........wW.........",
                        ".........wW.........",
                        ".........wW.........",
                        ".........wW.........",
                        ".........wW.........",
                        "........wwWW........",
                    },
        key);
    ink(c, woodInk);
    return { "scarecrow", "structure", { "scarecrow", "farm", "field" }, { c } };
}

Asset lantern()
{
    Canvas c(10, 26);
    plank(c, 4, 8, 2, 18);
    c.rect(2, 7, 6, 1, rgb(40, 40, 46));
    c.rect(1, 1, 8, 2, rgb(54, 54, 62));
    // The light is laid down first as a full block with a brighter core; the two bars then cover
    // its outer columns, x 2 and 7, leaving four columns of glow between them.
    c.rect(2, 3, 6, 4, rgb(255, 214, 120));
    c.rect(3, 4, 4, 2, rgb(255, 244, 196));
    c.vline(2, 3, 4, rgb(54, 54, 62));
    c.vline(7, 3, 4, rgb(54, 54, 62));
    c.set(4, 0, rgb(54, 54, 62));
    c.set(5, 0, rgb(54, 54, 62));
    ink(c, woodInk);
    return { "post-lantern", "structure", { "lantern", "light", "lamp" }, { c } };
}

Asset bench()
{
    Canvas c(24, 14);
    plank(c, 1, 2, 22, 3);
    plank(c, 0, 7, 24, 3);
    // The legs start right under the seat, at row 10, and reach the last row, 13. The shorter
    // pieces below fill rows 5 and 6, the gap between back and seat.
    for (int x : { 2, 20 })
        plank(c, x, 10, 2, 4);
    for (int x : { 3, 19 })
        plank(c, x, 5, 2, 2);
    ink(c, woodInk);
    return { "park-bench", "structure", { "bench", "seat" }, { c } };
}

Asset campfire()
{
    std::vector<Canvas> frames;
    for (int f = 0; f < 4; ++f) {
        Canvas c(18, 18);
        c.line(2, 16, 15, 12, wood.dark);
        c.line(2, 15, 15, 11, wood.mid);
        c.line(3, 11, 16, 16, wood.dark);
        c.line(3, 12, 16, 15, wood.light);
        for (int i = 0; i < 8; ++i)
            c.set(1 + 2 * i, 17, stone.mid);
        // Flames: three tongues whose heights take turns.
        const int heights[4][3] = { { 8, 11, 7 }, { 10, 8, 9 }, { 7, 12, 8 }, { 9, 9, 10 } };
        for (int t = 0; t < 3; ++t) {
            int x = 6 + 3 * t;
            int hgt = heights[f][t];
            for (int y = 0; y < hgt; ++y) {
                double f2 = double(y) / hgt;
                // Width and colour both follow the height within the tongue. At height 8 the foot
                // is 5 pixels wide, rows 1 to 4 are 3 and the rest 1; rows 0 to 2 are yellow, 3 to
                // 5 orange and the last two red.
                int half = int(2.2 * (1 - f2));
                RGBA tone = f2 < 0.3 ? rgb(255, 236, 140) : f2 < 0.65 ? rgb(252, 160, 56)
                                                                      : rgb(220, 78, 40);
                c.hline(x - half, 14 - y, 2 * half + 1, tone);
            }
        }
        // Inked frame by frame, since the outline has to follow flames that change shape.
        ink(c, woodInk);
        frames.push_back(std::move(c));
    }
    return { "campfire", "structure", { "campfire", "fire", "camp" }, std::move(frames), {}, 8 };
}

Asset tent()
{
    Canvas c(28, 22);
    const RGBA cloth = rgb(206, 178, 120), lit = rgb(232, 210, 156), shade = rgb(160, 128, 84);
    for (int y = 2; y < 21; ++y) {
        // Multiplying before dividing keeps the slope in whole numbers: row 11 gives 6 and row 20
        // gives 13, whereas 9 / 18 taken first would be 0.
        int half = (y - 2) * 13 / 18;
        c.hline(14 - half, y, half, lit);
        // The right side is one pixel wider, as it also holds the ridge column. Every fourth row
        // is darker, as a fold in the cloth.
        c.hline(14, y, half + 1, y % 4 == 0 ? shade : cloth.mix(shade, 0.3));
    }
    for (int y = 10; y < 21; ++y) {
        int half = (y - 10) * 4 / 10;
        c.hline(14 - half, y, 2 * half + 1, rgb(70, 50, 36));
    }
    c.vline(14, 0, 3, wood.dark);
    c.hline(12, 20, 5, rgb(50, 36, 28));
    ink(c, woodInk);
    return { "canvas-tent", "structure", { "tent", "camp" }, { c } };
}

Asset snowman()
{
    const Ramp snow { rgb(170, 190, 218), rgb(214, 228, 244), rgb(240, 246, 252), rgb(255, 255, 255) };
    Canvas c(16, 22);
    // From the bottom up, so each ball overlaps the one beneath. Separate seeds keep the three
    // from sharing the same rough edges.
    shadedBlob(c, 8, 16.5, 6.5, 5, snow, 1);
    shadedBlob(c, 8, 8.5, 4.5, 3.8, snow, 2);
    shadedBlob(c, 8, 3.5, 3, 2.8, snow, 3);
    c.set(7, 3, rgb(30, 30, 36));
    c.set(9, 3, rgb(30, 30, 36));
    c.set(10, 4, rgb(240, 130, 40));
    c.set(11, 4, rgb(220, 100, 30));
    // The scarf covers the seam where head and chest meet.
    c.hline(5, 6, 7, rgb(200, 50, 50));
    c.vline(10, 7, 3, rgb(200, 50, 50));
    c.set(8, 9, rgb(30, 30, 36));
    c.set(8, 12, rgb(30, 30, 36));
    c.line(3, 8, 0, 5, wood.dark);
    c.line(12, 8, 15, 5, wood.dark);
    // A blue-grey line instead of the brown one, which would look harsh around snow.
    ink(c, rgb(70, 84, 110));
    return { "snowman", "structure", { "snowman", "snow", "winter" }, { c }, { "arctic", "any" } };
}

Asset stump()
{
    Canvas c(16, 12);
    c.rect(3, 4, 10, 7, wood.mid);
    c.vline(3, 4, 7, wood.light);
    c.vline(12, 4, 7, wood.dark);
    c.set(2, 10, wood.mid);
    c.set(13, 10, wood.dark);
    // Painted over the top of the trunk block: the cut face, a ring inside it and a dark heart,
    // all on the same centre.
    c.ellipse(8, 4, 5, 2, rgb(214, 178, 120));
    c.ellipse(8, 4, 3, 1.2, rgb(186, 146, 96));
    c.set(8, 4, rgb(150, 110, 70));
    ink(c, woodInk);
    return { "tree-stump", "structure", { "stump", "wood" }, { c } };
}

Asset log()
{
    Canvas c(24, 10);
    c.rect(2, 2, 19, 7, wood.mid);
    c.hline(2, 2, 19, wood.light);
    c.hline(2, 8, 19, wood.dark);
    for (int x = 4; x < 20; x += 5)
        c.hline(x, 5, 3, wood.dark);
    // The sawn end comes after the bark marks and covers the last of them, which starts at x 19.
    c.ellipse(20.5, 5, 2.5, 3.5, rgb(214, 178, 120));
    c.set(20, 5, rgb(160, 120, 76));
    c.set(9, 1, rgb(110, 150, 60));
    c.set(10, 1, rgb(130, 170, 70));
    ink(c, woodInk);
    return { "fallen-log", "structure", { "log", "wood" }, { c } };
}

}

std::vector<Asset> things()
{
    // The order here is the order of these assets in the index.
    return { mailbox(), well(), signpost(), fence(), scarecrow(), lantern(), bench(), campfire(), tent(), snowman(), stump(), log() };
}

}
