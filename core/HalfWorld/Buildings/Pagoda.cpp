/*
 * Paints the two temple landmarks, a tiered pagoda and a wide hall, from one shared set of ramps.
 * Both build upward from a stone base and lay walls or bays first, then roof, eave shadow and
 * lanterns, so each layer covers the raw edge of the one before. A draw per tier or bay decides
 * whether its panes are lit, and lit panes and lanterns collect glow points that move into the
 * sprite at the end. The outline follows all other painting.
 */
#include "core/HalfWorld/Buildings/CurvedRoof.h"
#include "core/HalfWorld/Buildings/FacadeParts.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Buildings/WallTextures.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/SeededRNG.h"

#include <array>
#include <limits>

namespace dioravel::Houses {

namespace {

constexpr RGBA pagodaOutline { 24, 20, 26, 255 };
constexpr RGBA plaqueField { 36, 48, 58, 255 };
// Limits the lantern points only. Lit tiers add their window point without looking at it, so the
// list may grow longer than this.
constexpr std::size_t pagodaGlowCap = 6;
constexpr std::size_t hallDoorGlowCap = 4;

// The shared look of the two landmarks, in the colours of the world being painted.
struct TempleRamps {
    // The order matters: members are initialised as declared, and the ridge is mixed from a shade
    // of the finished roof.
    Ramp roof, ridge, lacquer, wood, plaster, stone;

    explicit TempleRamps(const PaintContext& paint)
        : roof(ramp(RGBA { 62, 80, 72, 255 }.mix(paint.palette.needles[1], 0.3), 7))
        , ridge(ramp(roof[1], 6))
        , lacquer(ramp(paint.palette.banner.mix({ 176, 48, 42, 255 }, 0.4), 6))
        , wood(ramp({ 74, 46, 34, 255 }, 6))
        , plaster(ramp({ 237, 228, 208, 255 }, 6))
        , stone(ramp(paint.palette.stone, 6))
    {
    }
};

// Two lanterns: the first lit when any light burns, the second lit with it. Glow points are kept
// while the list holds fewer than cap.
void lanternPair(Canvas& c, int x0, int x1, int y, double lit, std::vector<PropArt::Point>& glow, std::size_t cap)
{
    // Both lanterns are painted whether lit or not. The limit is checked for each point, so a pair
    // can add just one.
    PropArt::Point first = paperLantern(c, x0, y, lit > 0, lanternRed);
    if (lit > 0 && glow.size() < cap)
        glow.push_back(first);
    PropArt::Point second = paperLantern(c, x1, y, lit > 0, lanternRed);
    if (lit > 0 && glow.size() < cap)
        glow.push_back(second);
}

}

PropArt pagoda(std::int64_t seed, const WorldPaintContext& paint)
{
    // The added constant differs from the hall's and the stall's, so one seed gives each of them
    // its own run of draws.
    SeededRNG rng(std::uint64_t(seed) * 2654435769u + 91);
    const int tiers = 3 + int(rng.below(3));
    const double lit = litChance(paint.judgement.light);
    // Tiers take 25 rows for the first and 20 for each one above. Three tiers give a height of 98
    // and leave n at 24, which puts the tip of the spire on row 11.
    const int height = 22 * tiers + 32;
    const TempleRamps r(paint);
    auto canvas = std::make_shared<Canvas>(82, height);
    Canvas& c = *canvas;
    std::vector<PropArt::Point> glow;

    masonry(c, r.stone, 12, 70, height - 9, height - 3, 3, seed);
    c.hline(12, height - 9, 58, r.stone[5]);

    int n = height - 9;
    for (int m = 0; m < tiers; ++m) {
        const int wallHeight = m == 0 ? 18 : 13;
        const int top = n - wallHeight;
        // Half the wall width, rounded down: 23, 19, 16, 12 and 9 from the ground up, around the
        // centre column 41.
        const int a = (46 - 7 * m) / 2;
        plaster(c, r.plaster, 41 - a, 41 + a, top, n, seed + m);
        for (int u = 0; u < 5; ++u) {
            // Taking off the post's width of 3 keeps the last post inside the wall. With a = 23
            // the posts start at 18, 28, 39, 50 and 61, and the wall ends at 63. The door panes
            // painted next cover most of the middle post.
            const int px = (u * (2 * a - 3)) / 4 + 41 - a;
            c.rect(px, top, 3, wallHeight, r.lacquer[2]);
            c.vline(px, top, wallHeight, r.lacquer[4]);
            c.vline(px + 2, top, wallHeight, r.lacquer[1]);
        }
        // A mood with chance 0 can't pass, since the draw doesn't go below 0.
        const bool tierLit = lit > rng.realUpTo(0, 1);
        const auto& panes = tierLit ? litPanes : paperPanes;
        const RGBA lattice = tierLit ? r.wood[1] : r.wood[2];
        const int t = top + 3;
        const int rows = wallHeight - 5;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < 8; ++j)
                c.set(37 + j, t + i, j % 3 == 0 || i % 4 == 0 ? lattice : panes[j < 4 && i > rows / 3 ? 1 : 0]);
        c.hline(37, t, 8, r.wood[1]);
        c.vline(36, t, rows, r.wood[3]);
        c.vline(45, t, rows, r.wood[1]);
        c.hline(36, t + rows, 10, r.wood[2]);
        if (tierLit)
            glow.push_back({ 41, n - wallHeight / 2 });
        // Tiers above the ground get a railing, two pixels wider than the wall on the left and
        // painted over the foot of the panes.
        if (m >= 1) {
            c.hline(39 - a, n - 4, 50 - 7 * m, r.lacquer[3]);
            c.hline(39 - a, n - 1, 50 - 7 * m, r.lacquer[1]);
            for (int x = 39 - a; x < a + 43; x += 3)
                c.vline(x, n - 4, 4, r.lacquer[2]);
        }
        curvedRoof(c, 41 - a, 41 + a, top + 1, 9, 10, 5, r.roof, r.ridge, seed + m, paint);
        eaveShadow(c, 41 - a, 41 + a, top + 3, 4, 0.4, paint);
        // The ground tier shows its lanterns even when unlit; upper tiers hang them only when
        // lights burn.
        if (m == 0 || lit > 0)
            lanternPair(c, 33 - a, a + 48, top + 4, lit, glow, pagodaGlowCap);
        // The next wall ends seven rows above this one's top, which leaves the roof showing
        // between them.
        n = top - 7;
    }

    const RGBA emblem = paint.palette.emblem;
    for (int j = 0; j <= 13; ++j) {
        // Rings at j = 1, 4, 7 and 10 paint over their darker pixel, so of those only the tip at j
        // = 13 keeps its shade.
        c.set(41, n - j, j % 3 == 1 ? emblem.scaled(0.75) : emblem);
        if (j == 1 || j == 4 || j == 7 || j == 10) {
            c.hline(39, n - j, 5, emblem.scaled(0.85));
            c.set(39, n - j, emblem.mix(opaqueWhite, 0.4));
        }
    }
    c.outline(pagodaOutline);
    PropArt art(canvas, 41, height - 4, { 10, -4, 32, 8 }, { 50, 30 });
    // No test is needed here, unlike in the stall: points were added only where something is lit.
    art.glow = std::move(glow);
    return art;
}

PropArt hall(std::int64_t seed, const WorldPaintContext& paint)
{
    SeededRNG rng(std::uint64_t(seed) * 2654435769u + 97);
    const double lit = litChance(paint.judgement.light);
    const TempleRamps r(paint);
    auto canvas = std::make_shared<Canvas>(120, 79);
    Canvas& c = *canvas;
    std::vector<PropArt::Point> glow;

    masonry(c, r.stone, 8, 112, 69, 76, 4, seed);
    c.hline(8, 69, 104, r.stone[5]);
    c.hline(8, 70, 104, r.stone[2]);
    for (int h = 0; h < 3; ++h) {
        // Each step is two pixels wider on both sides than the one above: 24, 28 and 32 wide, all
        // centred on x = 60.
        c.rect(48 - 2 * h, 70 + 2 * h, 24 + 4 * h, 2, h == 1 ? r.stone[4] : r.stone[5]);
        c.hline(48 - 2 * h, 71 + 2 * h, 24 + 4 * h, r.stone[2]);
    }

    for (int b = 0; b < 7; ++b) {
        // Bays start at 20, 32 and so on to 92. The eight posts painted afterwards start at 16 and
        // end at 100, so each bay has one on either side.
        const int X = 20 + 12 * b;
        const bool bayLit = lit > rng.realUpTo(0, 1);
        const auto& panes = bayLit ? litPanes : paperPanes;
        const RGBA lattice = bayLit ? r.wood[1] : r.wood[2];
        for (int y = 48; y <= 67; ++y) {
            const RGBA inner = y >= 55 ? panes[1] : panes[0];
            const RGBA row[6] = { lattice, inner, inner, lattice, panes[0], panes[0] };
            for (int i = 0; i < 6; ++i)
                c.set(X + i, y, y % 4 == 0 ? lattice : row[i]);
        }
        c.hline(X, 48, 6, r.wood[1]);
        c.vline(X - 1, 48, 20, r.wood[3]);
        c.vline(X + 6, 48, 20, r.wood[1]);
        c.hline(X - 1, 68, 8, r.wood[2]);
        c.rect(X - 1, 65, 8, 4, r.wood[2]);
        c.hline(X - 1, 65, 8, r.wood[3]);
        // Only bays 1, 3 and 5 can add a point, which spreads the glow along the front.
        if (bayLit && b % 2 == 1 && glow.size() < hallDoorGlowCap)
            glow.push_back({ X + 2, 56 });
    }
    for (int k = 0; k < 8; ++k) {
        const int px = 16 + 12 * k;
        c.rect(px, 43, 4, 26, r.lacquer[2]);
        c.vline(px, 43, 26, r.lacquer[4]);
        c.vline(px + 3, 43, 26, r.lacquer[1]);
        c.rect(px - 1, 67, 6, 2, r.stone[3]);
    }
    // The beam spans from the first post's left edge to the last post's right edge and covers
    // their tops.
    c.rect(16, 43, 88, 4, r.lacquer[1]);
    c.hline(16, 43, 88, r.lacquer[3]);
    for (int bx = 18; bx <= 96; bx += 6)
        c.rect(bx, 41, 3, 2, paint.palette.emblem.scaled(0.8));
    curvedRoof(c, 16, 104, 41, 24, 12, 7, r.roof, r.ridge, seed, paint);
    eaveShadow(c, 16, 104, 44, 6, 0.45, paint);
    // The plaque follows the roof because it lies on top of it, centred on x = 60.
    c.rect(52, 28, 16, 7, r.wood[1]);
    c.rect(53, 29, 14, 5, plaqueField);
    for (int x : { 55, 59, 63 })
        c.rect(x, 30, 2, 3, paint.palette.emblem);
    // The hall sets no limit, so with any light burning both lanterns add their points.
    lanternPair(c, 22, 97, 46, lit, glow, std::numeric_limits<std::size_t>::max());

    c.outline(pagodaOutline);
    PropArt art(canvas, 60, 75, { 12, -6, 54, 9 }, { 96, 34 });
    art.glow = std::move(glow);
    return art;
}

}
