/*
 * Paints trees, plants and stones as small pixel-art sprites and returns them as one list of
 * assets. Each painter makes its own canvas, lays shapes on it from back to front, calls ink once
 * the shapes are complete, then wraps the canvas with an id, a kind and tags. The order of calls
 * is the layering: what is drawn later covers what was there. Uneven edges and speckles come from
 * Noise::hash on cell coordinates with fixed extra numbers, so no generator state passes from one
 * painter to the next. The painters share only the constant colours, and flora() fixes the order
 * of the result.
 */
#include "tools/library-painter/Flora.h"

#include "core/Primitives/Noise.h"

#include <cmath>

namespace dioravel::LibraryPainter {

namespace {

constexpr RGBA leafInk = rgb(30, 44, 32);
constexpr RGBA woodInk = rgb(46, 32, 26);
constexpr RGBA stoneInk = rgb(44, 44, 52);

// A ramp holds four tones from darkest to brightest, read below as dark, mid, light and shine.
// Light falls from the left in these sprites, so bright tones belong on the left of a shape and
// dark ones on the right.
const Ramp oakLeaves { rgb(46, 94, 52), rgb(72, 128, 60), rgb(112, 164, 70), rgb(168, 204, 96) };
const Ramp birchLeaves { rgb(74, 116, 50), rgb(112, 156, 64), rgb(160, 196, 84), rgb(214, 228, 128) };
const Ramp pineLeaves { rgb(26, 64, 54), rgb(40, 92, 68), rgb(64, 124, 80), rgb(110, 160, 96) };
const Ramp willowLeaves { rgb(58, 104, 58), rgb(92, 142, 70), rgb(136, 180, 86), rgb(190, 214, 118) };
const Ramp palmLeaves { rgb(36, 100, 58), rgb(58, 140, 64), rgb(104, 178, 74), rgb(160, 210, 96) };
const Ramp bark { rgb(70, 48, 36), rgb(104, 72, 48), rgb(140, 100, 66), rgb(170, 130, 90) };
const Ramp stone { rgb(92, 94, 102), rgb(128, 130, 134), rgb(164, 164, 160), rgb(204, 202, 192) };
// Warm art that gives no light keeps its red under 240: the light test of a made world reads
// brighter warm pixels as lit panes and flames, and casts a lamp's pool from them by night.
const Ramp sandstone { rgb(150, 96, 62), rgb(192, 130, 82), rgb(222, 168, 110), rgb(236, 204, 150) };
const Ramp snow { rgb(176, 196, 222), rgb(214, 228, 244), rgb(240, 246, 252), rgb(255, 255, 255) };

// Soft grass at the foot, so the asset sits in the ground instead of on it.
void tufts(Canvas& c, int cx, int ground, int half)
{
    // The span includes both ends, so half = 5 visits 11 columns. The first hash leaves gaps
    // between blades, and the second lifts some blades one row.
    for (int x = cx - half; x <= cx + half; ++x) {
        if (Noise::hash(x, ground, 5) < 0.55)
            c.set(x, ground - (Noise::hash(x, 1, 9) < 0.4 ? 1 : 0), rgb(84, 136, 58));
    }
}

// Shared by the oak and the birch: white chooses the pale, marked trunk and the last crown
// argument, while the leaf ramp, size and seed come from the caller.
Asset leafy(std::string id, std::vector<std::string> tags, const Ramp& leaves, int w, int h, int seed, bool white)
{
    // The proportions follow the canvas. For the 44 x 54 oak, ground is row 52, crownRy is 18.36
    // and crownCy 19.36, so the nominal crown starts at row 1 and leaves a margin for its outline.
    Canvas c(w, h);
    const int ground = h - 2;
    const double cx = w / 2.0;
    const double crownRy = h * 0.34;
    const double crownCy = crownRy + 1;
    if (white) {
        Ramp birch { rgb(150, 150, 146), rgb(214, 212, 204), rgb(238, 236, 228), rgb(250, 250, 246) };
        trunk(c, int(cx), int(crownCy), ground, 4, birch);
        // The step of 3 flips the parity of y each time, so the bark marks alternate between two
        // columns. They start inside the crown's area because the crown is painted later and hides
        // the upper ones.
        for (int y = int(crownCy) + 4; y < ground; y += 3)
            c.hline(int(cx) - 1 + (y % 2), y, 2, rgb(52, 48, 46));
    } else {
        trunk(c, int(cx), int(crownCy), ground, 6, bark);
        c.set(int(cx) - 4, ground, bark.mid);
        c.set(int(cx) + 3, ground, bark.dark);
    }
    // The trunk was started at the crown's centre, so the crown has to come after it to cover the
    // top end.
    crown(c, cx, crownCy, w / 2.0 - 1.5, crownRy, leaves, seed, white ? 4 : 5);
    ink(c, leafInk);
    // Grass is added after ink so that the blades get no dark outline of their own; ground + 1 is
    // the last row of the canvas.
    tufts(c, int(cx), ground + 1, 5);
    return { std::move(id), "tree", std::move(tags), { c }, {}, 0, 0.35 };
}

Asset pine(bool snowy)
{
    const int w = 30, h = 56;
    Canvas c(w, h);
    const int ground = h - 2;
    trunk(c, w / 2, 40, ground, 4, bark);
    // Tiers from the bottom up, each a skirt wider at its hem.
    const int tiers = 5;
    for (int t = 0; t < tiers; ++t) {
        // Hems fall on rows 44, 36, 28, 20 and 12, and a tier reaches 14 rows above its hem. Tier
        // 1 covers rows 22 to 36 and so overlaps the top of tier 0, which starts at row 30. Going
        // from the bottom up puts the upper skirts in front.
        int hem = 44 - t * 8;
        int top = hem - 14;
        double half = 14.0 - t * 2.3;
        for (int y = top; y <= hem; ++y) {
            double f = double(y - top) / (hem - top);
            // The power below 1 widens the skirt quickly under its tip. At f = 0 the span is 0 and
            // the column loop runs from 15 to 14, so the tip row draws nothing; at the lowest hem
            // the span is 14, giving columns 1 to 28 of 30.
            double span = half * std::pow(f, 0.8);
            for (int x = int(std::floor(w / 2.0 - span)); x <= int(std::ceil(w / 2.0 + span)) - 1; ++x) {
                // u runs from about -1 at the left edge to 1 at the right. The floor of 1.0 on the
                // divisor keeps u small in the narrow rows near the tip.
                double u = (x + 0.5 - w / 2.0) / std::max(span, 1.0);
                double lit = -0.8 * u + 0.5 * (1 - f) + 0.3 * (Noise::hash(x, y, 41 + t) - 0.5);
                RGBA tone = lit > 0.55 ? pineLeaves.light : lit > -0.1 ? pineLeaves.mid
                                                                       : pineLeaves.dark;
                // Adding t shifts the gaps from tier to tier so they don't line up. A skipped cell
                // keeps what was painted before, which for the upper tiers is the bough behind.
                if (y == hem && (x + t) % 3 == 0)
                    continue; // ragged hem
                // Snow lies on the visible lower boughs of each tier, thickest on the lit side.
                if (snowy && y >= hem - 6 && y <= hem - 3 && u < 0.5 && Noise::hash(x, y, 57) < 0.75 - 0.25 * u)
                    tone = lit > 0.2 ? snow.shine : snow.mid;
                else if (lit > 0.85 && dither(x, y, 0.5))
                    tone = pineLeaves.shine;
                c.set(x, y, tone);
            }
        }
    }
    ink(c, leafInk);
    if (snowy) {
        // A strip of snow takes the place of the grass tufts, also laid after ink so that it stays
        // without an outline.
        for (int x = 6; x < 24; ++x)
            c.set(x, ground + 1, snow.mid);
        return { "snowy-pine", "tree", { "pine", "snow", "winter", "conifer" }, { c }, {}, 0, 0.2 };
    }
    tufts(c, w / 2, ground + 1, 4);
    return { "pine-tall", "tree", { "pine", "conifer", "evergreen" }, { c }, {}, 0, 0.2 };
}

Asset willow()
{
    const int w = 48, h = 54;
    Canvas c(w, h);
    const int ground = h - 2;
    trunk(c, w / 2, 18, ground, 7, bark);
    crown(c, w / 2.0, 15, 20, 13, willowLeaves, 77, 4.5);
    // Hanging strands from the crown's rim, longer toward the sides.
    for (int x = 5; x < w - 5; ++x) {
        // u is 0 at the middle and 1 at the sides. Column 24 starts at row 23 with a base length
        // of 14; column 8 has u of about 0.82, starts at row 19 and has a base length of 27,
        // before the hash adds its part.
        double u = std::abs(x + 0.5 - w / 2.0) / (w / 2.0 - 5);
        int from = 18 + int(6 * (1 - u));
        int length = 14 + int(16 * u) + int(6 * Noise::hash(x, 3, 12));
        // Odd columns stay empty, and in the outer halves every second even column does too, so
        // strands are two columns apart near the middle and four apart at the sides.
        if (x % 2 == 1 || (x % 4 == 2 && u > 0.5))
            continue;
        // The limit at ground - 2 keeps long strands clear of the ground, however much length the
        // hash adds.
        for (int y = from; y < std::min(from + length, ground - 2); ++y) {
            double lit = -(x + 0.5 - w / 2.0) / w + 0.2 * (Noise::hash(x, y, 13) - 0.5);
            c.set(x, y, lit > 0.12 ? willowLeaves.light : lit > -0.08 ? willowLeaves.mid
                                                                      : willowLeaves.dark);
        }
    }
    ink(c, leafInk);
    tufts(c, w / 2, ground + 1, 6);
    return { "willow-weeping", "tree", { "willow", "weeping" }, { c }, { "lake", "any" }, 0, 0.5 };
}

Asset palm()
{
    const int w = 44, h = 56;
    Canvas c(w, h);
    const int ground = h - 2;
    // A leaning, ringed trunk.
    for (int y = 14; y <= ground; ++y) {
        // f is 0 at the ground and 1 at the top, and squaring it bends the trunk mostly in its
        // upper part: x is 20 at the foot, 22 at row 34 and 26 at row 14.
        double f = double(ground - y) / (ground - 14);
        int x = int(std::lround(20 + 6 * f * f));
        c.hline(x - 2, y, 5, y % 3 == 0 ? bark.dark : bark.light);
        c.set(x + 2, y, bark.dark);
        c.set(x - 2, y, bark.shine);
    }
    // The fronds start where the trunk ends, at x 26 and row 14. Changing the lean or the top row
    // of the trunk means moving this point too.
    const double hx = 26, hy = 14;
    for (int k = 0; k < 7; ++k) {
        // Angles run from -2.9 to 2.8 in steps of 0.95. Rows grow downward, so a negative sine
        // points up; the first three fronds rise and take the light tone.
        double a = -2.9 + k * 0.95;
        double reach = k % 2 ? 18 : 20;
        for (int s = 0; s < int(reach); ++s) {
            double f = s / reach;
            double x = hx + std::cos(a) * s;
            double y = hy + std::sin(a) * s * 0.6 + 9 * f * f; // fronds droop toward their tips
            RGBA tone = std::sin(a) < -0.2 ? palmLeaves.light : palmLeaves.mid;
            c.set(int(x), int(y), tone);
            // Leaflets hang below the spine, 4 cells long at the hub and 1 near the tip, each
            // ending in a dark cell.
            int leaflet = int(3 * (1 - f)) + 1;
            for (int l = 1; l <= leaflet; ++l) {
                c.set(int(x), int(y) + l, l == leaflet ? palmLeaves.dark : tone);
                // Integer division makes l / 2 zero for l = 1, so on even steps the highlight
                // lands on the spine itself, then one or two cells above it for longer leaflets.
                if (s % 2 == 0)
                    c.set(int(x), int(y) - l / 2, palmLeaves.shine);
            }
        }
    }
    // Painted after the fronds, or the leaves that meet at the hub would cover them.
    c.ellipse(hx - 1, hy + 2, 2, 2, rgb(110, 76, 40));
    c.ellipse(hx + 2, hy + 3, 1.6, 1.6, rgb(92, 62, 34));
    ink(c, leafInk);
    return { "palm-tree", "tree", { "palm", "tropical" }, { c }, { "lake", "any" }, 0, 0.45 };
}

Asset cactus()
{
    const Ramp green { rgb(52, 110, 64), rgb(76, 144, 74), rgb(116, 178, 90), rgb(170, 212, 120) };
    Canvas c(22, 34);
    // Draws one upright limb with both end rows included. Leaving out the two corner cells of the
    // top row rounds it, and the tone depends on the column, which gives vertical ribs.
    auto column = [&](int x, int top, int bottom, int w) {
        for (int y = top; y <= bottom; ++y) {
            for (int i = 0; i < w; ++i) {
                bool cap = y == top && (i == 0 || i == w - 1);
                if (cap)
                    continue;
                RGBA tone = i == 0 ? green.light : i == w - 1 ? green.dark
                                                              : (i % 2 ? green.mid : green.light);
                c.set(x + i, y, tone);
            }
            if ((y - top) % 4 == 2)
                c.set(x + w / 2, y, green.shine); // spines catch the light
        }
    };
    column(8, 2, 32, 6);
    column(2, 10, 20, 4);
    // Two rows bridge the gap between the arm and the trunk at the arm's lowest rows, so the arm
    // bends up like an elbow. The strokes overlap both limbs by at least a column, leaving no gap
    // for an outline between them.
    c.hline(4, 19, 5, green.mid);
    c.hline(4, 20, 5, green.dark);
    column(15, 7, 17, 4);
    c.hline(13, 16, 3, green.mid);
    c.hline(13, 17, 3, green.dark);
    c.set(10, 1, rgb(236, 112, 140));
    c.set(11, 1, rgb(250, 170, 190));
    ink(c, rgb(30, 52, 36));
    return { "saguaro-cactus", "tree", { "cactus", "desert" }, { c }, { "desert" } };
}

Asset joshua()
{
    const Ramp spikes { rgb(64, 96, 58), rgb(96, 128, 66), rgb(140, 160, 84), rgb(184, 196, 120) };
    Canvas c(32, 44);
    trunk(c, 16, 20, 42, 5, bark);
    c.line(16, 24, 8, 14, bark.mid);
    c.line(17, 22, 25, 12, bark.mid);
    c.line(15, 26, 6, 22, bark.mid);
    // The centres sit 2 rows above the branch ends and 4 above the trunk's top, so each tuft hides
    // the end of its limb. Only the first entry names std::pair: it gives the list its element
    // type, and the others convert to it.
    for (auto [x, y] : { std::pair { 8, 12 }, { 25, 10 }, { 6, 20 }, { 16, 16 } })
        crown(c, x, y, 4.5, 4, spikes, x * 13 + y, 2.5);
    ink(c, leafInk);
    return { "joshua-tree", "tree", { "joshua", "desert" }, { c }, { "desert" } };
}

Asset deadTree()
{
    Canvas c(34, 46);
    trunk(c, 17, 14, 44, 5, bark);
    // Each limb is two lines side by side, the dark one a column to the right as its shaded edge.
    auto branch = [&](int x0, int y0, int x1, int y1) {
        c.line(x0, y0, x1, y1, bark.mid);
        c.line(x0 + 1, y0, x1 + 1, y1, bark.dark);
    };
    branch(16, 22, 6, 10);
    // This twig starts where the previous limb ended. Moving an end point of one branch means
    // moving the start of those that grow from it.
    branch(6, 10, 3, 4);
    branch(8, 13, 12, 5);
    branch(18, 18, 28, 8);
    branch(28, 8, 31, 3);
    branch(25, 11, 22, 3);
    branch(17, 15, 17, 2);
    ink(c, woodInk);
    return { "dead-tree", "tree", { "dead", "bare", "spooky" }, { c } };
}

Asset bush()
{
    Canvas c(24, 18);
    crown(c, 12, 10, 10.5, 7, oakLeaves, 303, 4);
    for (auto [x, y] : { std::pair { 7, 8 }, { 15, 6 }, { 12, 12 }, { 18, 11 } }) {
        c.set(x, y, rgb(214, 64, 72));
        c.set(x, y - 1, rgb(246, 140, 140));
    }
    ink(c, leafInk);
    return { "berry-bush", "plant", { "bush", "shrub", "berry" }, { c }, {}, 0, 0.25 };
}

Asset fern()
{
    Canvas c(18, 12);
    for (int k = 0; k < 5; ++k) {
        double a = -2.7 + k * 0.6;
        for (int s = 0; s < 8; ++s) {
            int x = 9 + int(std::lround(std::cos(a) * s));
            // The sine term lifts the frond and s * s / 16, in whole numbers, pulls it back by 0
            // to 3 rows. On the middle frond steps 5, 6 and 7 all land on row 6, so the tip levels
            // off.
            int y = 11 - int(std::lround(std::sin(-a) * s * 1.2)) + (s * s) / 16;
            c.set(x, y, s < 2 ? oakLeaves.mid : s % 2 ? oakLeaves.light
                                                      : oakLeaves.shine);
            c.set(x, y + 1, oakLeaves.dark);
        }
    }
    ink(c, leafInk);
    return { "fern", "plant", { "fern", "forest" }, { c }, {}, 0, 0.4 };
}

Asset flowers()
{
    Canvas c(20, 12);
    for (int x = 1; x < 19; ++x) {
        int tall = 2 + int(3 * Noise::hash(x, 0, 61));
        // The stem starts at 11 - tall and is tall + 1 cells long, so whatever its height it ends
        // on row 11, the last one.
        c.vline(x, 11 - tall, tall + 1, x % 2 ? oakLeaves.mid : oakLeaves.light);
    }
    const RGBA petals[][2] = { { rgb(236, 84, 96), rgb(255, 160, 160) }, { rgb(236, 198, 64), rgb(238, 230, 150) },
        { rgb(150, 110, 220), rgb(200, 176, 250) }, { rgb(246, 246, 240), rgb(255, 255, 255) } };
    const std::pair<int, int> heads[] = { { 3, 5 }, { 8, 3 }, { 13, 5 }, { 17, 4 }, { 6, 8 }, { 11, 8 }, { 15, 9 } };
    for (std::size_t i = 0; i < std::size(heads); ++i) {
        auto [x, y] = heads[i];
        // There are fewer colour pairs than heads, so the index wraps: the fifth head takes the
        // first pair again.
        auto [petal, light] = petals[i % 4];
        c.set(x - 1, y, petal);
        c.set(x + 1, y, petal);
        c.set(x, y - 1, light);
        c.set(x, y + 1, petal);
        c.set(x, y, rgb(236, 210, 90));
    }
    ink(c, rgb(40, 58, 34));
    return { "meadow-flowers", "plant", { "flowers", "flower", "meadow" }, { c }, {}, 0, 0.5 };
}

Asset wheat()
{
    Canvas c(16, 22);
    // The two brightest tones stop at red 238, under the limit of 240 explained at the sandstone
    // ramp.
    const Ramp gold { rgb(176, 124, 46), rgb(214, 164, 66), rgb(238, 200, 100), rgb(238, 226, 160) };
    for (int k = 0; k < 7; ++k) {
        int x = 2 + 2 * k;
        int top = 3 + int(4 * Noise::hash(k, 0, 91));
        // The first three stalks lean left, the middle two stand straight and the last two lean
        // right, which fans the sheaf out.
        int lean = k < 3 ? -1 : k > 4 ? 1
                                      : 0;
        // The stem takes over below the 6 rows of the ear and ends on row 20 whatever top is: with
        // top = 5 it starts at row 11 and is 10 cells long.
        c.vline(x, top + 6, 21 - top - 6, k % 2 ? gold.mid : rgb(170, 150, 70));
        for (int y = top; y < top + 6; ++y) {
            // Only the upper two rows of the ear shift, so the tip nods while the rest stays in
            // line with the stem.
            int dx = (y - top) < 2 ? lean : 0;
            c.set(x + dx, y, (y - top) % 2 ? gold.light : gold.mid);
            c.set(x + dx + 1, y, (y - top) % 2 ? gold.mid : gold.dark);
        }
        c.set(x + lean, top - 1, gold.shine); // the awns
    }
    c.hline(2, 15, 13, rgb(150, 110, 50)); // a twine band
    ink(c, rgb(92, 62, 30));
    return { "wheat", "plant", { "wheat", "crop", "farm", "field" }, { c }, {}, 0, 0.6 };
}

Asset mushrooms()
{
    Canvas c(14, 11);
    const Ramp cap { rgb(150, 40, 40), rgb(198, 58, 52), rgb(230, 96, 80), rgb(255, 170, 150) };
    for (auto [x, y, r] : { std::tuple { 4, 5, 3.4 }, { 10, 7, 2.6 } }) {
        // The stem's length is 10 - y, so both mushrooms end on row 9 although their caps sit at
        // different heights. The cap is drawn next and covers the stem's top, and the pale spots
        // follow it.
        c.rect(x - 1, y, 2, 10 - y, rgb(236, 226, 206));
        c.set(x, y + 1, rgb(200, 186, 164));
        shadedBlob(c, x, y, r, r * 0.7, cap, x);
        c.set(x - 1, y - 1, rgb(255, 250, 240));
        c.set(x + 1, y, rgb(255, 250, 240));
    }
    ink(c, rgb(60, 30, 30));
    return { "mushrooms", "plant", { "mushroom", "mushrooms", "forest" }, { c } };
}

Asset reeds()
{
    Canvas c(14, 22);
    for (int k = 0; k < 6; ++k) {
        int x = 2 + 2 * k;
        int top = 2 + int(6 * Noise::hash(k, 2, 17));
        // Even stalks carry a head two cells wide, which also covers the top of the stalk. Every
        // stalk ends on row 20.
        c.vline(x, top, 21 - top, k % 2 ? rgb(92, 134, 66) : rgb(122, 160, 78));
        if (k % 2 == 0)
            c.rect(x, top, 2, 4, rgb(120, 78, 44)); // a cattail head
    }
    ink(c, leafInk);
    return { "cattail-reeds", "plant", { "reed", "reeds", "cattail", "water" }, { c }, { "lake", "any" }, 0, 0.5 };
}

Asset lilyPads()
{
    Canvas c(18, 8);
    shadedBlob(c, 5, 4, 4, 2.5, oakLeaves, 7);
    shadedBlob(c, 13, 5, 3.5, 2.2, oakLeaves, 9);
    // This stroke has alpha 0 instead of a colour and runs from the first pad's centre out past
    // its upper right rim. It has to follow the pad it crosses.
    c.line(5, 4, 8, 2, rgb(0, 0, 0, 0));
    c.set(6, 3, oakLeaves.dark);
    c.ellipse(12.5, 3.5, 1.5, 1.2, rgb(248, 196, 214));
    c.set(12, 3, rgb(238, 226, 120));
    ink(c, rgb(28, 60, 52));
    return { "lily-pads", "water", { "lily", "lilypad", "lily-pad", "water" }, { c }, { "lake" } };
}

Asset rock(std::string id, std::vector<std::string> tags, const Ramp& ramp, int w, int h, bool moss, std::vector<std::string> biomes)
{
    Canvas c(w, h);
    // The radii are tied to the centre so that the stone nearly fills the canvas: its bottom edge
    // is at h - 0.5 and its top at 0.1 h + 0.5. For 22 x 16 that is 15.5 and 2.1.
    shadedBlob(c, w / 2.0, h * 0.55, w / 2.0 - 1, h * 0.45 - 0.5, ramp, w * 31 + h);
    // Wider stones get a second lump at the lower right to break the oval; the field stone, 12
    // wide, stays a single blob.
    if (w > 14)
        shadedBlob(c, w * 0.7, h * 0.7, w * 0.22, h * 0.28, ramp, w + 5);
    if (moss) {
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                RGBA p = c.get(x, y);
                // Moss grows on solid cells with nothing two rows above, which means the top two
                // rows of the stone in a column, and only in the left 70 percent. It recolours
                // cells without clearing them, so the test still holds for the rows below while
                // the canvas is being changed.
                if (p.a && c.get(x, y - 2).a == 0 && x < w * 0.7 && Noise::hash(x, y, 3) < 0.8)
                    c.px[std::size_t(y * w + x)] = Noise::hash(x, y, 4) < 0.5 ? rgb(104, 146, 64) : rgb(136, 172, 78);
            }
        }
    }
    // A crack across the stone.
    c.line(int(w * 0.35), int(h * 0.35), int(w * 0.48), int(h * 0.7), ramp.dark);
    // Ink comes after the moss pass, whose test needs the bare stone's upper edge.
    ink(c, stoneInk);
    return { std::move(id), "rock", std::move(tags), { c }, std::move(biomes) };
}

Asset cairn()
{
    Canvas c(14, 18);
    // Stones are stacked from the bottom up, each overlapping the one below by about half a row:
    // the lowest reaches up to 11.5 and the second down to 12.1. That keeps the pile in one piece.
    shadedBlob(c, 7, 14.5, 6, 3, stone, 1);
    shadedBlob(c, 7, 9.5, 4.5, 2.6, stone, 2);
    shadedBlob(c, 7, 5.5, 3.2, 2, stone, 3);
    shadedBlob(c, 7, 2.5, 2, 1.5, stone, 4);
    ink(c, stoneInk);
    return { "cairn", "rock", { "cairn", "stones" }, { c } };
}

}

std::vector<Asset> flora()
{
    // The pine and rock painters are each called more than once with different arguments; a new
    // variant needs its own id and its own line here to enter the library.
    std::vector<Asset> all;
    all.push_back(leafy("oak-round", { "oak", "leafy", "broadleaf" }, oakLeaves, 44, 54, 11, false));
    all.push_back(leafy("birch-white", { "birch", "leafy" }, birchLeaves, 34, 56, 23, true));
    all.push_back(pine(false));
    all.push_back(pine(true));
    all.push_back(willow());
    all.push_back(palm());
    all.push_back(cactus());
    all.push_back(joshua());
    all.push_back(deadTree());
    all.push_back(bush());
    all.push_back(fern());
    all.push_back(flowers());
    all.push_back(wheat());
    all.push_back(mushrooms());
    all.push_back(reeds());
    all.push_back(lilyPads());
    all.push_back(rock("mossy-boulder", { "boulder", "boulders", "rock", "moss" }, stone, 22, 16, true, {}));
    all.push_back(rock("field-stone", { "rock", "stone" }, stone, 12, 9, false, {}));
    all.push_back(rock("sandstone-rock", { "rock", "desert", "sandstone" }, sandstone, 20, 14, false, { "desert" }));
    all.push_back(cairn());
    return all;
}

}
