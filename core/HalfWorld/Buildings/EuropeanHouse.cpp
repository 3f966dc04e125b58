/*
 * Paints one house from a seed, as a townhouse or a lower, wider one. Colours and window style are
 * drawn first, then the measurements, which fix the canvas size before any painting starts. From
 * there it follows one of two paths: a gable facing the viewer, or a roof seen from the side,
 * perhaps with a gabled wing in front. Both paint from back to front onto one canvas and collect
 * points for light and smoke along the way. One generator serves all random choices, so an added
 * or removed draw changes the rest of the house.
 */
#include "core/HalfWorld/Buildings/EuropeanRoofs.h"
#include "core/HalfWorld/Buildings/EuropeanWallBlock.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace dioravel::Houses {

namespace {

constexpr std::array<RGBA, 6> europeanRoofColours { { { 76, 122, 140, 255 }, { 65, 104, 122, 255 }, { 90, 110, 134, 255 }, { 162, 74, 46, 255 },
    { 138, 60, 42, 255 }, { 108, 84, 66, 255 } } };
constexpr std::array<RGBA, 4> tropicalRoofColours { { { 192, 96, 58, 255 }, { 178, 82, 46, 255 }, { 78, 140, 154, 255 },
    { 200, 116, 62, 255 } } };
constexpr std::array<RGBA, 5> plasters { { { 234, 223, 196, 255 }, { 240, 232, 212, 255 }, { 226, 198, 154, 255 }, { 232, 205, 184, 255 },
    { 216, 220, 198, 255 } } };
constexpr std::array<RGBA, 5> tropicalPlasters { { { 244, 238, 220, 255 }, { 242, 214, 192, 255 }, { 214, 236, 230, 255 },
    { 244, 226, 168, 255 }, { 232, 240, 244, 255 } } };
constexpr std::array<RGBA, 3> timbers { { { 90, 58, 36, 255 }, { 74, 50, 38, 255 }, { 106, 70, 48, 255 } } };
constexpr std::array<RGBA, 5> shutterPaints { { { 63, 122, 76, 255 }, { 60, 108, 144, 255 }, { 142, 59, 50, 255 }, { 110, 122, 58, 255 },
    { 47, 94, 106, 255 } } };
constexpr std::array<RGBA, 6> windowFlowers { { { 232, 96, 122, 255 }, { 242, 154, 184, 255 }, { 176, 112, 216, 255 }, { 244, 238, 220, 255 },
    { 240, 192, 64, 255 }, { 224, 72, 72, 255 } } };
constexpr RGBA hoistBeam { 58, 42, 32, 255 };
constexpr RGBA iron { 42, 38, 36, 255 };
constexpr RGBA flue { 42, 36, 32, 255 };
constexpr RGBA europeanOutline { 30, 24, 32, 255 };
constexpr RGBA stoneTint { 180, 170, 148, 255 };
constexpr RGBA brickTint { 160, 80, 58, 255 };
// Three is listed twice, so it comes up for half of the townhouses.
constexpr std::array<int, 4> townhouseStoreys { 2, 3, 3, 4 };
// Free columns on each side of the walls, where signs hang. The wall fills columns 13 to bw + 12,
// and the literals bw + 12, bw + 14 and bw + 26 further down rely on this value.
constexpr int margin = 13;

template<std::size_t N>
const RGBA& pick(SeededRNG& rng, const std::array<RGBA, N>& colours)
{
    return colours[std::size_t(rng.below(N))];
}

// A brick or stone chimney over rows top ..< end with its cap and flue.
void chimney(Canvas& c, int left, int top, int end, const Ramp& p)
{
    // Courses are three rows high, two of brick and one of mortar. The ramp needs at least five
    // tones, and the brick ramp has exactly that many.
    for (int y = top; y < end; ++y) {
        const int q = y - top;
        const bool mortar = q % 3 == 2;
        c.set(left, y, mortar ? p[1] : p[4]);
        for (int j = 1; j <= 5; ++j) {
            // Every second course is shifted by two, so the joints do not line up: they fall at j
            // = 3 in even courses, and at j = 1 and 5 in odd ones.
            const int t = (q / 3) % 2 == 1 ? j + 2 : j;
            c.set(left + j, y, mortar || t % 4 == 3 ? p[1] : j <= 3 ? p[3]
                                                                    : p[2]);
        }
    }
    c.rect(left - 1, top - 2, 8, 2, p[4]);
    c.hline(left - 1, top, 8, p[1]);
    c.hline(left + 1, top - 3, 4, flue);
}

void guildBanner(Canvas& c, int cx, int gy, int rise, const PaintContext& paint)
{
    const Ramp cloth = ramp(paint.palette.banner, 6);
    const int hoist = gy - 2;
    // A rise of 16 or more reaches the limit, giving a length of 26.
    const int length = std::min(rise / 2, 8) + 18;
    c.hline(cx - 5, hoist, 11, hoistBeam);
    for (int y = hoist + 1; y < hoist + length; ++y) {
        for (int x = cx - 4; x <= cx + 4; ++x) {
            const int u = x - (cx - 4);
            // Cuts a notch into the last three rows, where tail is 0, 1 and 2. It is 1, 3 and then
            // 5 pixels wide around the middle, which leaves two points.
            const int tail = y - (hoist + length - 3);
            if (tail >= 0 && 2 * tail >= std::abs(2 * u - 8))
                continue;
            int shade = u == 0 ? 4 : u == 8 ? 1
                                            : 3;
            // Every ninth row is one tone darker, like a fold. The right edge goes from 1 to 0
            // there, the lowest index of the ramp.
            if ((y - hoist) % 9 == 4)
                --shade;
            c.set(x, y, cloth[std::size_t(std::clamp(shade, 0, int(cloth.size()) - 1))]);
        }
    }
    const RGBA stripe = paint.palette.emblem.scaled(0.8);
    // The stripes are six rows shorter than the cloth, so they end above the notch.
    c.vline(cx - 3, hoist + 2, std::min(rise / 2, 8) + 12, stripe);
    c.vline(cx + 3, hoist + 2, std::min(rise / 2, 8) + 12, stripe);
    const int cy = hoist + length / 2;
    c.vline(cx, cy - 5, 7, paint.palette.emblem);
    c.hline(cx - 2, cy - 2, 5, paint.palette.emblem);
    c.set(cx, cy - 6, paint.palette.emblem.mix(opaqueWhite, 0.4));
}

void shopSign(Canvas& c, SeededRNG& rng, std::int64_t seed, int bw, int base, const Ramp& timber, const PaintContext& paint)
{
    // One draw settles the side for the whole sign. The arm starts at the outermost wall column
    // and runs outwards, and the board covers columns 5 to 11 or bw + 14 to bw + 20, so it hangs
    // clear of the wall.
    const bool left = rng.realUpTo(0, 1) < 0.5;
    const int xb = left ? margin : bw + 12;
    const int dir = left ? -1 : 1;
    const int v = left ? 5 : bw + 14;
    for (int k = 0; k <= 8; ++k)
        c.set(xb + k * dir, base - 19, iron);
    c.set(xb + 2 * dir, base - 18, iron);
    c.set(xb + 3 * dir, base - 17, iron);
    c.set(v + 1, base - 18, iron);
    c.set(v + 5, base - 18, iron);
    c.rect(v, base - 17, 7, 6, timber[1]);
    c.rect(v + 1, base - 16, 5, 4, timber[3]);
    c.hline(v + 1, base - 16, 5, timber[4]);
    const RGBA emblem = paint.palette.emblem;
    switch (seed % 3) {
    case 1:
        c.hline(v + 2, base - 15, 3, emblem.mix(opaqueWhite, 0.3));
        c.hline(v + 2, base - 14, 3, emblem);
        break;
    case 0:
        c.rect(v + 2, base - 15, 2, 2, emblem);
        c.set(v + 4, base - 15, emblem);
        break;
    // Takes remainder 2, and also the negative remainders of a negative seed.
    default:
        c.set(v + 2, base - 15, emblem);
        c.hline(v + 3, base - 14, 2, emblem);
        break;
    }
}

void ivy(Canvas& c, SeededRNG& rng, std::int64_t seed, int bw, int base, int wallHeight, const PaintContext& paint)
{
    const int stem = rng.realUpTo(0, 1) < 0.5 ? 14 : bw + 10;
    // Climbs from the ground and stops short of the wall top. The sine shifts all three columns of
    // a row together, so the strand winds as one piece.
    for (int y = base - 1; y >= base - wallHeight + 5; --y) {
        const int wobble = int(std::round(1.5 * std::sin(0.5 * y + double(seed))));
        for (int i = 0; i < 3; ++i) {
            const int x = stem - 1 + wobble + i;
            // The first hash leaves gaps in the growth and the second picks the tone. The tone
            // uses the column without the wobble, so it follows the strand and not the wall.
            if (Noise::hash(x, y, seed + 8) < 0.7)
                c.set(x, y, paint.palette.leaves[1 + int(4 * Noise::hash(stem - 1 + i, y, seed + 9))]);
        }
    }
}

void signOrIvy(Canvas& c, SeededRNG& rng, std::int64_t seed, bool townhouse, int bw, int base, int wallHeight, const Ramp& timber, const PaintContext& paint)
{
    // A townhouse has a sign in 60 of 100 cases and ivy in about 14; other houses have 35 and
    // about 23. Snow rules out ivy and also skips its draw.
    if (rng.realUpTo(0, 1) < (townhouse ? 0.6 : 0.35))
        shopSign(c, rng, seed, bw, base, timber, paint);
    else if (!paint.snow && rng.realUpTo(0, 1) < 0.35)
        ivy(c, rng, seed, bw, base, wallHeight, paint);
}

}

PropArt european(std::int64_t seed, bool townhouse, const WorldPaintContext& paint)
{
    // Spreads neighbouring seeds far apart: 1 becomes 2654435862 and 2 becomes 5308871623. The
    // arithmetic is unsigned, so a large or negative seed wraps around.
    SeededRNG rng(std::uint64_t(seed) * 2654435761u + 101);
    const LightKind mood = paint.judgement.light;
    const double lit = litChance(mood);
    const bool tropical = mood == LightKind::tropical;
    const Palette& p = paint.palette;

    const RGBA roofColour = tropical ? pick(rng, tropicalRoofColours) : pick(rng, europeanRoofColours);
    const Ramp roof = ramp(roofColour.mix(p.stone, 0.1), 7);
    // The covering follows from the picked colour, before stone is mixed in: more blue than red
    // means slate. That holds for the first three European colours and the third tropical one, so
    // a colour added to the tables also chooses its covering.
    const bool slate = roofColour.r < roofColour.b;
    const Ramp plaster = ramp((tropical ? pick(rng, tropicalPlasters) : pick(rng, plasters)).mix(p.stoneTop, 0.06), 6);
    const Ramp timber = ramp(pick(rng, timbers), 6);
    const Ramp stone = ramp(p.stone.mix(stoneTint, 0.35), 6);
    const Ramp brick = ramp(p.brick.mix(brickTint, 0.5), 5);
    const Ramp shutters = ramp(pick(rng, shutterPaints), 5);
    // Tropical houses skip this draw, so their later choices come from other places in the
    // sequence.
    const bool timbered = !tropical && rng.realUpTo(0, 1) < 0.8;

    WindowLook look;
    look.frame = timber;
    // Otherwise the shutter stays unset and the house has none.
    if (rng.realUpTo(0, 1) < 0.7)
        look.shutter = shutters;
    look.box = !paint.snow && rng.realUpTo(0, 1) < 0.75;
    look.arched = rng.realUpTo(0, 1) < 0.25;
    look.sill = stone;
    look.flowers.assign(windowFlowers.begin(), windowFlowers.end());
    look.leaves.assign(p.leaves.begin(), p.leaves.end());

    const int storeys = townhouse ? townhouseStoreys[std::size_t(rng.below(townhouseStoreys.size()))] : rng.realUpTo(0, 1) < 0.45 ? 2
                                                                                                                                  : 1;
    int bw;
    int rise = 0;
    int sideHeight = 0;
    bool frontGabled;
    bool wing = false;
    // The width is even on both paths: 52 to 62 for a townhouse, 68 to 82 for the others. A gable
    // rises a little more than half the width, so a width of 52 gives a rise of 28 to 34.
    if (townhouse) {
        bw = 52 + 2 * int(rng.below(6));
        rise = bw / 2 + 2 + int(rng.below(7));
        frontGabled = true;
    } else {
        bw = 68 + 2 * int(rng.below(8));
        frontGabled = rng.realUpTo(0, 1) < 0.2;
        if (frontGabled) {
            rise = bw / 2 + 2 + int(rng.below(7));
        } else {
            wing = rng.realUpTo(0, 1) < 0.6;
            sideHeight = 24 + int(rng.below(7));
        }
    }
    // A wing needs seven more rows because the main house is moved up by seven to stand behind it.
    // Only one of rise and sideHeight is set, depending on the path.
    const int roofHeight = frontGabled ? rise + 12 : sideHeight + (wing ? 7 : 0);
    const int wallHeight = EuropeanWalls::groundHeight + EuropeanWalls::upperHeight * (storeys - 1);
    const int width = bw + 26;
    const int height = roofHeight + wallHeight + 21;
    // Four rows stay free below the ground line, which leaves roofHeight + 17 rows above the walls
    // for the roof and chimney.
    const int base = height - 4;
    const int x1 = bw + margin;

    auto canvas = std::make_shared<Canvas>(width, height);
    Canvas& c = *canvas;
    std::vector<PropArt::Point> glow;
    std::vector<PropArt::Point> smoke;
    const EuropeanWalls walls { c, rng, glow, look, stone, plaster, timber, lit, timbered, wallHeight, paint };
    // Integer division gives 1 for widths up to 75 and 2 from 76 to 82. The guard keeps a narrow
    // wall from getting 0.
    const int mainDoorBay = bw > 37 ? bw / 38 : 1;

    if (frontGabled) {
        walls.block(margin, x1, base, storeys, mainDoorBay, seed);
        const int wallTop = base - wallHeight;
        const GableTop gable = frontGable(c, margin, x1, wallTop, rise, 12, 4, roof, slate, timber, plaster, timbered, seed, paint);
        // Shade below the roof, fading over three rows from 0.25 to about 0.08. It darkens what is
        // already there, so it must follow the walls.
        for (int m = 0; m < 3; ++m)
            for (int x = margin; x <= bw + 12; ++x)
                darken(c, x, wallTop + m, 0.25 * (1 - m / 3.0), paint);
        const int gy = wallTop - rise / 2;
        // Banner and gable window want the same place, so a house gets one or the other.
        if (townhouse && rng.realUpTo(0, 1) < 0.45) {
            guildBanner(c, gable.cx, gy, rise, paint);
        } else if (rise >= 19) {
            const bool litWindow = lit > rng.realUpTo(0, 1);
            // A copy, so that the gable window loses its shutters and box while look stays as it
            // is.
            WindowLook plain = look;
            plain.shutter.reset();
            plain.box = false;
            window(c, gable.cx - 3, gy + 1, 6, 7, litWindow, plain, seed + 50, paint);
            // Adds a light only while there are three or fewer, so this step does not take the
            // list past four.
            if (litWindow && glow.size() <= 3)
                glow.push_back({ gable.cx, gy + 4 });
        }
        if (rng.realUpTo(0, 1) < 0.8) {
            const int left = rng.realUpTo(0, 1) < 0.5 ? margin + bw / 5 : x1 - bw / 5 - 6;
            // Follows the slope from the apex to the row under the middle of the chimney. With bw
            // 60, rise 36 and the gable centre at column 43, a chimney at column 25 is 15 columns
            // off centre, so the roof there is 18 rows below the apex.
            const int roofRow = int(gable.apex + std::abs(left + 3 - gable.cx) * rise / (bw * 0.5));
            const Ramp& material = rng.realUpTo(0, 1) < 0.5 ? brick : stone;
            chimney(c, left, roofRow - 18, roofRow - 8, material);
            // One row above the flue, which is three rows above the top passed to chimney.
            smoke = { { left + 3, roofRow - 22 } };
        }
        signOrIvy(c, rng, seed, townhouse, bw, base, wallHeight, timber, paint);
    } else {
        const int wingWidth = wing ? 30 + 2 * int(rng.below(4)) : 0;
        const double side = rng.realUpTo(0, 1);
        // On either side the wing stays 3 to 8 columns inside the outer wall. The value of side is
        // used again below for the shadow.
        const int wx = side < 0.5 ? 16 + int(rng.below(6)) : x1 - wingWidth - 3 - int(rng.below(6));
        const int mainBase = wing ? base - 7 : base;
        const int mainTop = mainBase - wallHeight;
        // With a wing the main wall gets no door, as the wing's own block has it.
        walls.block(margin, x1, mainBase, storeys, wing ? std::nullopt : std::optional<int>(mainDoorBay), seed);
        const bool hip = rng.realUpTo(0, 1) < 0.4;
        const int ridge = sideRoof(c, margin, x1, mainTop + 1, sideHeight, 4, hip, roof, slate, timber, seed, paint);
        // Five rows of shade from 0.38 down to about 0.08, starting three rows below the wall top.
        for (int m = 0; m < 5; ++m)
            for (int x = margin; x <= bw + 12; ++x)
                darken(c, x, mainTop + 3 + m, 0.38 * (1 - m / 5.0), paint);
        if (rng.realUpTo(0, 1) < 0.85) {
            const int left = rng.realUpTo(0, 1) < 0.5 ? bw / 4 + margin : x1 - bw / 4 - 6;
            const Ramp& material = rng.realUpTo(0, 1) < 0.5 ? brick : stone;
            chimney(c, left, ridge - 8, ridge + 6, material);
            smoke = { { left + 3, ridge - 12 } };
        }
        // A narrow house with a wing has no room for dormers. Widths 68 and 70 allow one, wider
        // houses one or two.
        if (!(wing && bw < 75)) {
            const int count = bw < 71 ? 1 : rng.realUpTo(0, 1) < 0.5 ? 2
                                                                     : 1;
            const int dormerBase = mainTop - sideHeight / 3 + 2;
            for (int l = 0; l < count; ++l) {
                if (rng.realUpTo(0, 1) >= 0.75)
                    continue;
                // A single dormer stands up to six columns off the middle. Two stand at the
                // quarters: with bw 80, at columns 33 and 73.
                const int centre = count == 1 ? width / 2 - 6 + int(rng.below(13)) : (l == 0 ? bw / 4 : 3 * bw / 4) + margin;
                // Leaves out a dormer that the wing would hide or touch. For a wing 30 wide, this
                // means a centre less than 23 columns from its own.
                if (wing && std::abs(centre - (wx + wingWidth / 2)) < wingWidth / 2 + 8)
                    continue;
                const bool litDormer = lit > rng.realUpTo(0, 1);
                auto point = dormer(c, centre, dormerBase, roof, slate, timber, plaster, litDormer, look, seed + 60 + l, paint);
                if (point && glow.size() <= 3)
                    glow.push_back(*point);
            }
        }
        // Comes after the main roof and dormers, since the wing stands in front and must cover
        // them. The shifted seeds keep its details from repeating those of the main house.
        if (wing) {
            const int wx1 = wx + wingWidth;
            walls.block(wx, wx1, base, storeys, 1, seed + 13);
            frontGable(c, wx, wx1, base - wallHeight, wingWidth / 2 + 3, 10, 3, roof, slate, timber, plaster, timbered, seed + 7, paint);
            eaveShadow(c, wx, wx1, base - wallHeight, 3, 0.25, paint);
            // A wing on the left throws a shadow on the main wall to its right, fading from 0.3 to
            // 0.1 over five columns.
            if (side < 0.5)
                for (int row = mainTop; row < mainBase; ++row)
                    for (int i = 0; i < 5; ++i)
                        darken(c, wx1 + i, row, 0.3 - 0.05 * i, paint);
        }
        signOrIvy(c, rng, seed, townhouse, bw, base, wallHeight, timber, paint);
    }

    // Comes after all painting, so that sign, chimney and wing are outlined together with the
    // house.
    c.outline(europeanOutline);
    // The foot is the middle column on the last wall row. Shadow and blocker grow with the wall
    // width and not with the wider canvas, so the side margins stay open to walkers.
    PropArt art(canvas, width / 2, base - 1, { 0.2 * bw, -3, 0.62 * bw, 8 }, { double(bw - 4), 22 });
    art.glow = std::move(glow);
    art.smoke = std::move(smoke);
    return art;
}

}
