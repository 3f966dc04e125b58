/*
 * Paints one cottage on a 188 by 214 canvas from back to front, each helper overwriting what the
 * earlier ones left. The public function picks the roof ramp, runs the helpers from roof to door,
 * adds a lamp and an optional sign, then draws the outline and records the light and smoke points.
 * The helpers share only the canvas and fixed coordinates, so moving one part means moving its
 * neighbours and its light point as well. Random detail comes from the seed alone, through noise
 * lookups and a separate generator for each window.
 */
#include "core/HalfWorld/Buildings/Cottage.h"

#include "core/HalfWorld/Buildings/Trees.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Buildings {

namespace {

constexpr int width = 188;
constexpr int height = 214;
// The axis of the house: the roof reaches 86 columns to either side of it, from 8 to 180.
constexpr int centre = 94;
constexpr RGBA plaster { 230, 214, 178, 255 };
constexpr RGBA plasterFleck { 212, 194, 156, 255 };
constexpr RGBA amberGlass { 240, 162, 62, 255 };
constexpr RGBA cottageGlass { 255, 211, 110, 255 };
constexpr RGBA paleGlint { 255, 242, 192, 255 };
constexpr RGBA lampCore { 255, 241, 184, 255 };
constexpr RGBA doorGlass { 143, 183, 208, 255 };
constexpr RGBA doorGlint { 214, 238, 248, 255 };
constexpr RGBA cottageIron { 62, 58, 54, 255 };
constexpr RGBA lampIron { 46, 42, 38, 255 };
constexpr RGBA brass { 224, 184, 74, 255 };
constexpr RGBA cream { 244, 241, 226, 255 };
constexpr RGBA foam { 232, 226, 212, 255 };
constexpr RGBA cottageOutline { 51, 36, 26, 255 };
const auto& L = Trees::leaf;
// Both plank and stone run from dark to light and end at index 5, so the shade arithmetic below
// has to stay within 0 to 5.
const auto& P = plank;
const auto& S = stone;

// Works from g, which is 0 at the centre and 1 at the outer columns. The top edge falls with it
// from row 12 to 56 and the bottom edge from row 76 to 138. It also cuts each slope into bands,
// and the depth below the top edge cuts those into shingles 12 rows tall.
void paintRoof(Canvas& c, const std::array<RGBA, 7>& R, std::int64_t seed)
{
    for (int y = 12; y <= 138; ++y) {
        for (int x = 8; x <= 180; ++x) {
            const double g = std::abs(x - centre) / 86.0;
            if (y < 12 + 44 * g || y > 76 + 62 * g)
                continue;
            const bool left = x < centre;
            const int band = int(11 * g);
            const double fraction = 11 * g - band;
            const double depth = y - (12 + 44 * g);
            // Odd bands shift by half a shingle so that joints do not line up. At x = 51, g is 0.5
            // and the band is 5; row 40 is 6 rows below the top edge, and 6 + 6 = 12 starts
            // shingle row 1, so that pixel is a dark joint.
            const double phase = band % 2 == 1 ? 6 : 0;
            const double inShingle = std::fmod(depth + phase, 12);
            const int shingleRow = int((depth + phase) / 12);
            int shade = left ? (fraction > 0.78 ? 2 : fraction < 0.2 ? 5
                                                                     : 4)
                             : (fraction > 0.78 ? 0 : fraction < 0.2 ? 3
                                                                     : 2);
            if (inShingle < 1.2)
                --shade;
            // Keyed by band and row instead of by pixel, so a whole shingle changes at once:
            // lighter on the left slope, darker on the right.
            if (Noise::hash(band, shingleRow, seed) < 0.18)
                shade += left ? 1 : -1;
            if (Noise::hash(x, y, seed + 2) < 0.03)
                --shade;
            // Patches of leaf colour, only in the outer fifth of each slope; they replace the
            // shingle shade altogether.
            if (g > 0.8 && Noise::value(x / 6.0, y / 6.0, seed + 3) > 0.8) {
                c.set(x, y, left ? L[4] : L[3]);
                continue;
            }
            // The right slope can drop as low as 0 - 3 = -3, while the left can reach 5 + 1 = 6,
            // the last entry of the ramp.
            c.set(x, y, R[std::size_t(std::clamp(shade, 1, 6))]);
        }
    }
    // A capping strip over the seam between the slopes, with a dark joint every 9 rows. It stops
    // at row 75 because the roof ends at row 76 there.
    for (int y = 12; y <= 75; ++y) {
        const bool band = y % 9 == 0;
        c.set(92, y, R[1]);
        c.set(93, y, band ? R[1] : R[5]);
        c.set(94, y, band ? R[1] : R[4]);
        c.set(95, y, band ? R[1] : R[2]);
    }
}

// Needs the roof beneath it: the shaft ends at row 61, in the middle of the right slope.
void paintChimney(Canvas& c)
{
    for (int y = 18; y <= 61; ++y) {
        const bool mortar = y % 6 == 5;
        for (int x = 124; x <= 143; ++x) {
            // Bricks are 8 columns long and each 6-row course shifts by 4, half a brick. Columns
            // from 138 on form the shaded side and show only the level joints.
            if (x < 138)
                c.set(x, y, mortar || (x + 4 * (y / 6)) % 8 == 7 ? S[1] : S[4]);
            else
                c.set(x, y, mortar ? S[1] : S[2]);
        }
    }
    c.rect(122, 14, 24, 5, S[5]);
    c.hline(122, 19, 24, S[1]);
    c.rect(126, 15, 12, 2, S[0]);
}

// Fills the triangle under the roof, then lays timbers, the round window and the sloping boards
// over it. The half width a grows from 0 at row 80 to 72 at row 132; at row 106 it is 36, giving
// columns 58 to 130.
void paintGable(Canvas& c, std::int64_t seed)
{
    for (int j = 80; j <= 132; ++j) {
        const double a = (j - 80) / 52.0 * 72;
        for (int x = int(centre - a); x <= int(centre + a); ++x) {
            if (x < 0 || x >= width)
                continue;
            // With a = 36 this takes distances 35 and 36, a dark edge two columns wide.
            if (std::abs(x - centre) > a - 1.5)
                c.set(x, j, P[1]);
            else
                c.set(x, j, Noise::hash(x, j, seed + 4) < 0.08 ? plasterFleck : plaster);
        }
    }
    struct Segment {
        int x0, y0, x1, y1;
    };
    // One upright post and two braces. The lighter copy one column to the right gives each timber
    // a second face.
    for (Segment s : { Segment { 94, 82, 94, 132 }, Segment { 32, 128, 90, 96 }, Segment { 156, 128, 98, 96 } }) {
        c.line(s.x0, s.y0, s.x1, s.y1, P[1]);
        c.line(s.x0 + 1, s.y0, s.x1 + 1, s.y1, P[2]);
    }
    c.hline(26, 129, 136, P[1]);
    c.hline(26, 130, 136, P[3]);
    // Covers the middle of the post. The innermost pane sits one pixel up and left, which leaves
    // more amber at the lower right.
    c.ellipse(94, 106, 9, 9, P[0]);
    c.ellipse(94, 106, 7.5, 7.5, amberGlass);
    c.ellipse(93, 105, 6, 6, cottageGlass);
    c.vline(94, 99, 15, P[1]);
    c.hline(87, 106, 15, P[1]);
    // The boards follow the same line as the bottom edge of the roof, so both formulas have to
    // change together. They span e - 2 to e + 3, rows 74 to 79 at the centre, and so hide the seam
    // between roof and gable.
    for (int x = 8; x <= 180; ++x) {
        const int e = int(76 + 62 * std::abs(x - centre) / 86.0);
        c.set(x, e - 2, P[5]);
        c.set(x, e - 1, P[4]);
        c.set(x, e, P[4]);
        c.set(x, e + 1, P[2]);
        c.set(x, e + 2, P[2]);
        c.set(x, e + 3, P[0]);
    }
    // A small block over the point where the two sloping boards meet.
    c.rect(91, 72, 6, 6, P[1]);
    c.rect(92, 73, 4, 3, P[4]);
}

// Lays the wall surface first, then the corner posts, the shade under the eaves and the stone
// footing, which hides the bottom of the wall and of both posts.
void paintWalls(Canvas& c, Wall wall, std::int64_t seed, const PaintContext& paint)
{
    static constexpr int boardShade[9] = { 1, 4, 3, 3, 3, 3, 3, 2, 2 };
    for (int y = 132; y <= 199; ++y) {
        for (int x = 22; x <= 165; ++x) {
            const int u = x - 22;
            RGBA colour;
            if (wall == Wall::stone) {
                const int v = y - 132;
                const int course = v / 9;
                // Every second course shifts by half of an 18-column stone. In course 0 the first
                // upright joint is at u = 17, or x = 39; in course 1 it is at u = 8, or x = 30.
                const int offset = course % 2 == 1 ? 9 : 0;
                int shade = 3;
                if (Noise::hash((u + offset) / 18, course, seed) < 0.4)
                    ++shade;
                if (v % 9 == 0)
                    ++shade;
                if (v % 9 == 8 || (u + offset) % 18 == 17)
                    shade = 1;
                colour = S[std::size_t(shade)];
            } else {
                int shade = boardShade[u % 9];
                // Noise stretched along y gives upright streaks of grain. The lower bound of 1
                // below keeps a streak from darkening the groove between boards.
                if (Noise::value(x / 3.0, y / 14.0, seed) > 0.72)
                    --shade;
                colour = P[std::size_t(std::max(shade, 1))];
            }
            c.set(x, y, x >= 155 ? colour.scaled(0.84) : colour);
        }
    }
    c.vline(22, 132, 68, P[0]);
    c.vline(165, 132, 68, P[0]);
    // The shade fades from 0.32 at row 132 to 0.14 at row 141.
    for (int y = 132; y <= 141; ++y)
        for (int x = 22; x <= 165; ++x)
            darken(c, x, y, 0.32 - 0.02 * (y - 132), paint);
    for (int y = 191; y <= 199; ++y) {
        for (int x = 20; x <= 167; ++x) {
            // The lower course shifts by 6, half of its 12-column blocks. The footing sticks out
            // two columns past the wall on either side.
            const int t = y <= 194 ? x : x + 6;
            c.set(x, y, y == 191 || t % 12 == 0 ? S[1] : y <= 193 ? S[4]
                                                                  : S[3]);
        }
    }
}

// Everything is placed relative to w, the left column of the glass. Shutters, frame, glass, bars
// and sill are always painted; without a box colour the function ends there and uses no random
// numbers.
void paintWindow(Canvas& c, int w, std::int64_t seed, std::optional<RGBA> box)
{
    c.rect(w - 7, 147, 6, 26, L[2]);
    c.rect(w + 27, 147, 6, 26, L[2]);
    for (int k = 0; k < 6; ++k) {
        c.hline(w - 7, 149 + 4 * k, 6, L[3]);
        c.hline(w + 27, 149 + 4 * k, 6, L[3]);
    }
    c.rect(w - 1, 146, 28, 28, P[0]);
    c.rect(w, 147, 26, 26, amberGlass);
    c.rect(w + 1, 148, 24, 24, cottageGlass);
    c.rect(w + 3, 150, 8, 9, paleGlint);
    c.vline(w + 12, 147, 26, P[0]);
    c.vline(w + 13, 147, 26, P[2]);
    c.hline(w, 159, 26, P[0]);
    c.rect(w - 3, 173, 32, 3, S[4]);
    c.hline(w - 3, 176, 32, S[1]);
    if (!box)
        return;
    c.rect(w - 1, 177, 28, 6, P[2]);
    c.hline(w - 1, 177, 28, P[4]);
    // Adding w gives the two windows different flowers while the same seed still repeats them.
    SeededRNG rng(std::uint64_t(seed) + std::uint64_t(w));
    for (int flower = 0; flower < 18; ++flower) {
        const int x = w + int(rng.below(27));
        // Flowers start in rows 172 to 176, so they overlap the sill and the glass and their
        // leaves reach the first row of the box.
        const int y = 172 + int(rng.below(5));
        c.set(x, y, rng.boolean() ? cream : *box);
        c.set(x, y + 1, L[4]);
    }
}

// Goes over the wall and its footing, so it has to follow paintWalls. The little canopy takes the
// roof ramp and therefore matches tiles or slate.
void paintDoor(Canvas& c, const std::array<RGBA, 7>& R)
{
    static constexpr int plankShade[6] = { 1, 4, 3, 3, 3, 3 };
    c.rect(78, 150, 32, 50, P[0]);
    for (int y = 152; y <= 197; ++y)
        for (int x = 81; x <= 106; ++x)
            c.set(x, y, y == 160 || y == 184 ? cottageIron : P[std::size_t(plankShade[(x - 81) % 6])]);
    // Covers the middle of the upper iron band, which stays visible only at the sides of the
    // glass.
    c.rect(87, 160, 14, 9, doorGlass);
    c.rect(88, 161, 5, 4, doorGlint);
    c.rect(101, 176, 3, 3, brass);
    c.rect(75, 196, 38, 3, S[4]);
    c.hline(75, 199, 38, S[1]);
    c.rect(72, 199, 44, 3, S[3]);
    c.hline(72, 202, 44, S[1]);
    for (int y = 142; y <= 149; ++y) {
        // Narrows the canopy by one column a side every two rows upward: 42 columns wide at row
        // 149, 34 at row 142.
        const int k = (150 - y) / 2;
        c.hline(73 + k, y, 42 - 2 * k, y < 146 ? R[4] : R[3]);
    }
    c.hline(73, 150, 42, R[1]);
    c.hline(73, 151, 42, P[0]);
}

// The board covers columns 9 to 36 and so hides part of the left window's outer shutter; painted
// before the windows it would be cut into by them.
void paintSign(Canvas& c)
{
    c.rect(8, 140, 30, 3, P[0]);
    c.vline(13, 143, 4, lampIron);
    c.vline(32, 143, 4, lampIron);
    c.rect(9, 147, 28, 20, P[1]);
    c.rect(11, 149, 24, 16, P[4]);
    c.rect(17, 153, 9, 7, cream);
    c.vline(26, 154, 4, cream);
    c.set(27, 154, cream);
    c.hline(16, 160, 12, P[0]);
    for (PropArt::Point bubble : { PropArt::Point { 19, 151 }, PropArt::Point { 21, 150 }, PropArt::Point { 23, 151 } })
        c.set(bubble.x, bubble.y, foam);
}

}

PropArt cottage(std::int64_t seed, Wall wall, bool slate, bool sign, std::optional<RGBA> box, const PaintContext& paint)
{
    const std::array<RGBA, 7>& R = slate ? roofSlate : roofRed;
    auto canvas = std::make_shared<Canvas>(width, height);
    Canvas& c = *canvas;
    paintRoof(c, R, seed);
    paintChimney(c);
    paintGable(c, seed);
    paintWalls(c, wall, seed, paint);
    for (int w : { 36, 126 })
        paintWindow(c, w, seed, box);
    paintDoor(c, R);
    // The lamp beside the door overlaps the right window's shutter in columns 119 and 120, so it
    // comes after the windows.
    c.rect(113, 156, 8, 3, lampIron);
    c.rect(113, 159, 8, 10, lampIron);
    c.rect(114, 160, 6, 8, cottageGlass);
    c.rect(115, 161, 2, 4, lampCore);
    std::vector<PropArt::Point> glow { { 117, 162 } };
    if (sign) {
        paintSign(c);
        glow.push_back({ 23, 157 });
    }
    // Last of all painting, so that the line goes around the finished shape, sign included.
    c.outline(cottageOutline);
    PropArt art(canvas, 94, 199, { 26, 2, 96, 16 }, { 148, 60 });
    // Window lights are listed apart from the lamp and the sign: the round window, then the
    // crossing of the bars in each large one.
    art.nightGlow = { { 94, 106 } };
    for (int w : { 36, 126 })
        art.nightGlow.push_back({ w + 12, 160 });
    art.glow = std::move(glow);
    // Above the middle of the dark chimney opening, two rows over its cap.
    art.smoke = { { 132, 12 } };
    return art;
}

}
