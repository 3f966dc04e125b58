// Wall faces as brick with a capstone lip, snow and icicles; stairs as stone steps.

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include <cmath>

namespace dioravel {

namespace {

constexpr int courseHeight = 6;
constexpr int wallBrickWidth = 14;
constexpr int capSeam = 16;
constexpr int stepHeight = 5;
constexpr int stoneWidth = 12;

using GroundPaint::hash;

// Coordinates are canvas pixels, not tile pixels, so courses and joints run on across neighbouring
// tiles. Odd courses shift by 7, half a brick: pixel (6, 6) is in course 1, shifts to 13 and is
// mortar, while (6, 0) is brick.
RGBA brickColour(const Palette& palette, int x, int y)
{
    int course = y / courseHeight;
    int k = y % courseHeight;
    int shifted = x + (course % 2 == 1 ? wallBrickWidth / 2 : 0);
    if (k == courseHeight - 1 || shifted % wallBrickWidth == wallBrickWidth - 1)
        return palette.brickMortar;
    // One hash per brick, so its pixels share a shade; the hash of x and y further down adds
    // single darker pixels.
    double shade = 0.92 + 0.14 * hash(shifted / wallBrickWidth, course, 31);
    RGBA colour = k == 0 ? palette.brickLight.scaled(shade)
        : k == 4         ? palette.brick.scaled(shade * 0.92)
                         : palette.brick.scaled(shade);
    if (hash(x, y, 32) < 0.05)
        colour = colour.scaled(0.9);
    return colour;
}

// Must match the seven colours listed for each column of CapRows; the shaded rows at the end of
// brickFace start at 7, right below the cap.
constexpr int capRows = 7;

// The capstone's rows from the top, at a seam between stones or between seams.
struct CapRows {
    RGBA plain[capRows];
    RGBA seam[capRows];

    explicit CapRows(const Palette& palette)
        : plain { palette.capTop, palette.capTop, palette.cap, palette.cap, palette.cap, palette.edge, palette.brickMortar }
        , seam { palette.capTop, palette.cap, palette.stoneDark, palette.stoneDark, palette.stoneDark, palette.edge, palette.brickMortar }
    {
    }
};

}

void GroundRenderer::face(Canvas& canvas, int c, int r) const
{
    if (map.theme.spec.walls == WorldSpec::Walls::cliff)
        cliff(canvas, c, r);
    else
        brickFace(canvas, c, r);
}

void GroundRenderer::brickFace(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const int x0 = c * T;
    const int y0 = r * T;
    const int x1 = x0 + T;
    const bool wallTop = !isAt(c, r - 1, Tile::face);
    const bool faceBelow = isAt(c, r + 1, Tile::face);

    // Later layers overwrite earlier ones: bricks, capstone, snow, then edge and shade, so this
    // order must stay.
    for (int y = y0; y < y0 + T; ++y) {
        for (int x = x0; x < x1; ++x)
            canvas.set(x, y, brickColour(palette, x, y));
    }
    if (wallTop) {
        const CapRows cap(palette);
        for (int x = x0; x < x1; ++x) {
            const RGBA* rows = x % capSeam == 0 ? cap.seam : cap.plain;
            for (int i = 0; i < capRows; ++i)
                canvas.set(x, y0 + i, rows[i]);
        }
    }
    if (wallTop && snowy()) {
        for (int x = x0; x < x1; ++x) {
            // Moving a fifth of a noise unit per column lets the snow's lower edge wave gently,
            // and r gives each row of tiles its own wave.
            int d = int(std::round(3 * Noise::value(x / 5.0, r, 71)));
            // This row belongs to the tile above, so painting that tile after this one would erase
            // it.
            canvas.set(x, y0 - 1, palette.grassTip);
            canvas.set(x, y0, palette.grassTip);
            for (int y = y0 + 1; y <= y0 + 3 + d; ++y)
                canvas.set(x, y, palette.capTop);
            canvas.set(x, y0 + 4 + d, palette.cap);
            canvas.set(x, y0 + 5 + d, palette.snowShade);
            if (faceBelow && hash(x, r, 72) < 0.3) {
                int length = 2 + int(7 * hash(x, r, 73)); // truncated: 2 to 8
                int last = y0 + 4 + d + length;
                // Starts on the shade row just painted and covers exactly length rows: with d 2
                // and length 5 these are rows 7 to 11 of the tile, the last one dark.
                for (int y = y0 + 5 + d; y <= last; ++y)
                    canvas.set(x, y, y == last ? palette.icicleDark : x % 2 == 0 ? palette.icicle
                                                                                 : palette.iceLight);
            }
        }
    }
    if (!faceBelow)
        canvas.hline(x0, y0 + T - 1, T, palette.edge);
    if (wallTop) {
        // The two rows right under the cap; done last, so snow and icicles hanging this low are
        // shaded too.
        for (int y = y0 + 7; y <= y0 + 8; ++y) {
            for (int x = x0; x < x1; ++x)
                darken(canvas, x, y, 0.16, paint);
        }
    }
}

void GroundRenderer::stairs(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const int x0 = c * T;
    const int y0 = r * T;
    for (int y = y0; y < y0 + T; ++y) {
        // Steps count from the top of the canvas. As 32 is no multiple of 5, on 32-pixel tiles row
        // 32 is step 6 at k 2, and the pattern runs on instead of starting again.
        int step = y / stepHeight;
        int k = y % stepHeight;
        for (int x = x0; x < x0 + T; ++x) {
            int shifted = x + (step % 2 == 1 ? stoneWidth / 2 : 0);
            bool joint = shifted % stoneWidth == 0;
            RGBA colour;
            switch (k) {
            case 0:
                colour = snowy() ? palette.grassTip : palette.stoneTop;
                break;
            case 1:
                // Dividing by 3 gives runs of three pixels one colour, so bare stone shows through
                // the snow in short patches.
                if (snowy())
                    colour = hash(shifted / 3, step, 42) < 0.3 ? palette.stoneLight : palette.capTop;
                else
                    colour = joint ? palette.stone : palette.stoneLight;
                break;
            case 2:
                colour = joint ? palette.stone : palette.stoneLight;
                break;
            case 3:
                colour = palette.stone;
                break;
            default:
                colour = palette.stoneDark;
                break;
            }
            if (!snowy() && hash(x, y, 41) < 0.05)
                colour = colour.scaled(0.92);
            canvas.set(x, y, colour);
        }
    }
}

}
