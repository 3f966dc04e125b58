/*
 * Paints one wall body of a house from the back forward: the ground storey's surface, a stone
 * plinth unless that storey is stone already, plastered upper storeys, then for each storey its
 * timber frame, door and windows, and last the shadows. The canvas, generator and glow list are
 * references, so a const call still changes them and a further call continues the same draws and
 * the same list. Surface choices hash the seed, while door colour and lit windows draw from the
 * generator bay by bay, so reordering the bays changes the result.
 */
#include "core/HalfWorld/Buildings/EuropeanWallBlock.h"

#include "core/HalfWorld/Buildings/WallTextures.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>

namespace dioravel::Houses {

namespace {

constexpr std::array<RGBA, 4> doorColours { { { 122, 74, 42, 255 }, { 94, 58, 34, 255 }, { 106, 74, 58, 255 }, { 62, 90, 106, 255 } } };
constexpr int courseRows = 5;
constexpr int plinthRows = 5;

}

void EuropeanWalls::block(int x0, int x1, int base, int storeys, std::optional<int> doorBay, std::int64_t s) const
{
    Canvas& c = canvas;
    const int jetty = storeys > 1 && timbered ? 1 : 0;
    const int gx0 = x0 + jetty;
    const int gx1 = x1 - jetty;
    const int groundTop = base - groundHeight;
    const int width = x1 - x0;
    // A width of 38 or more gets one bay per 19 columns, so the count is never below 2; 57 gives
    // 3.
    const int bays = width > 37 ? width / 19 : 2;
    const double bayWidth = double(width) / bays;
    const bool lantern = litChance > 0 || Noise::hash(s, 9, 1) < 0.5;
    // Row just below upper storey i, counted from 1: with base 100 groundTop is 78, so storey 1
    // ends at 78 and storey 2 at 59.
    auto upperBottom = [&](int i) { return groundTop - upperHeight * (i - 1); };

    const bool stoneGround = storeys >= 2 && Noise::hash(s, 1, 3) < 0.55;
    if (stoneGround) {
        masonry(c, stone, gx0, gx1, groundTop, base, courseRows, s);
    } else if (!timbered && Noise::hash(s, 2, 3) < 0.4) {
        const Ramp planks = ramp(paint.palette.woodLight, 6);
        for (int y = groundTop; y < base; ++y) {
            for (int x = gx0; x < gx1; ++x) {
                int shade = 2 + (base - 1 - y) % 3;
                if (Noise::value(x / 7.0, double((base - y) / 3), s) > 0.7)
                    --shade;
                c.set(x, y, planks[std::size_t(std::min(shade, int(planks.size()) - 1))]);
            }
        }
    } else {
        Houses::plaster(c, plaster, gx0, gx1, groundTop, base, s);
    }
    if (!stoneGround)
        masonry(c, stone, gx0 - 1, gx1 + 1, base - plinthRows, base, courseRows, s + 1);
    for (int i = 1; i < storeys; ++i)
        Houses::plaster(c, plaster, x0, x1, upperBottom(i) - upperHeight, upperBottom(i), s + i);

    for (int k = 0; k < storeys; ++k) {
        const int left = k == 0 ? gx0 : x0;
        const int right = k == 0 ? gx1 : x1;
        const int bottom = k == 0 ? base : upperBottom(k);
        const int top = k == 0 ? groundTop : bottom - upperHeight;
        const bool doorStorey = k == 0 && doorBay.has_value();

        if (timbered && !(k == 0 && stoneGround)) {
            for (int b = 0; b <= bays; ++b) {
                // The last post steps back to stay inside the wall, being two columns wide: an
                // upper storey 50 wide has posts at offsets 0, 25 and 48.
                const int post = b == bays ? right - 2 : left + int(b * bayWidth);
                for (int y = top; y < bottom; ++y) {
                    c.set(post, y, timber[2]);
                    c.set(post + 1, y, timber[2]);
                }
                for (int y = top; y < bottom; ++y)
                    c.set(post, y, timber[3]);
            }
            c.rect(left, top, right - left, 2, timber[2]);
            c.hline(left, top, right - left, timber[3]);
            c.rect(left, bottom - 2, right - left, 2, timber[1]);
            c.hline(left, bottom - 2, right - left, timber[2]);
            for (int b = 0; b < bays; ++b) {
                if (doorStorey && b == *doorBay)
                    continue;
                const int bx = left + int(b * bayWidth);
                const int nbx = left + int((b + 1) * bayWidth);
                const int a = bx + 2;
                const int e = nbx - 1;
                // The same row as the window's first sill row: 5 + 9 + 1 = 15 on the ground storey
                // and 3 + 9 + 1 = 13 above. Moving the windows means moving the rail too.
                const int rail = top + (k == 0 ? 15 : 13);
                c.hline(a, rail, e - a, timber[2]);
                const int m = (a + e) / 2;
                c.line(a, bottom - 3, m - 2, rail + 1, timber[3]);
                c.line(a + 1, bottom - 3, m - 1, rail + 1, timber[1]);
                c.line(nbx - 3, bottom - 3, m + 1, rail + 1, timber[3]);
                c.line(nbx - 2, bottom - 3, m + 2, rail + 1, timber[1]);
            }
        }

        for (int b = 0; b < bays; ++b) {
            const int cx = left + int((b + 0.5) * bayWidth);
            if (doorStorey && b == *doorBay) {
                const Ramp wood = ramp(doorColours[std::size_t(rng.below(doorColours.size()))], 6);
                door(c, cx + 1, bottom, 10, 16, wood, stone, true, litChance > 0, paint);
                if (lantern) {
                    // The door's surround ends at column cx + 7, and the lantern's three columns
                    // start at cx + 8.
                    PropArt::Point point = wallLantern(c, cx + 9, bottom - 14, litChance > 0);
                    if (litChance > 0)
                        glow.push_back(point);
                }
                continue;
            }
            // Drawn for dark houses too, so litChance does not shift the later draws.
            const bool lit = litChance > rng.realUpTo(0, 1);
            const int windowRow = top + (k == 0 ? 5 : 3);
            window(c, cx - 3, windowRow, 7, 9, lit, look, s + 7 * k + b, paint);
            // Windows stop adding glow points once the list holds three, counting points already
            // there; further windows are still painted lit.
            if (lit && glow.size() <= 2)
                glow.push_back({ cx, windowRow + 5 });
        }
    }

    if (jetty == 1) {
        for (int r = 0; r < 4; ++r)
            for (int x = gx0; x < gx1; ++x)
                darken(c, x, groundTop + r, 0.35 * (1 - 0.25 * r), paint);
        // base - 24 is groundTop - 2, the lowest two rows of the first upper storey, so it depends
        // on groundHeight being 22.
        c.rect(x0, base - 24, width, 2, timber[2]);
        c.hline(x0, base - 24, width, timber[4]);
        for (int x = x0 + 1; x < x1 - 1; x += 4)
            c.set(x, groundTop, timber[1]);
    }
    for (int y = base - wallHeight; y < base; ++y) {
        darken(c, x1 - 2, y, 0.12, paint);
        darken(c, x1 - 1, y, 0.12, paint);
    }
}

}
