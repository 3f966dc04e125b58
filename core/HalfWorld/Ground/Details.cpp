// The last touches of generated and arctic grounds: plaza, wall openings, tufts at the wall foot
// and the snowy scatter (generated maps then take the theme's scatter and decals).

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace dioravel {

namespace {

// One blade of a tuft: its column relative to the tuft's anchor, and its height in pixels counted
// from the root row upwards.
struct Blade {
    int dx;
    int height;
};
constexpr std::array<Blade, 3> smallTuft { { { -1, 3 }, { 1, 4 }, { 2, 2 } } };
// Blades are painted in this order, so the short middle one comes last and lies in front.
constexpr std::array<Blade, 5> bigTuft { { { -3, 3 }, { -1, 5 }, { 1, 4 }, { 3, 3 }, { 0, 2 } } };
// Column and row in tiles, unpacked in that order by arcticDetails.
constexpr std::array<std::pair<int, int>, 4> arcticWindows { { { 5, 17 }, { 18, 11 }, { 40, 11 }, { 37, 25 } } };
// The arctic map's plaza centre, in tiles plus pixels.
constexpr int arcticPlazaColumn = 34;
constexpr int arcticPlazaRow = 5;
// Pixels added below the top of the plaza's row: with 16-pixel tiles the centre would be (544,
// 84).
constexpr int arcticPlazaDrop = 4;
// A constant, so the arctic map gets the same tufts and scatter each time.
constexpr std::uint64_t arcticDetailSeed = 123;

}

// One generator runs through wall openings, tufts and snow scatter in turn, so a change to an
// earlier step shifts the later ones. The order also matters for the picture, because snowScatter
// reads the canvas and leaves alone what is already painted over.
void GroundRenderer::generatedDetails(Canvas& canvas) const
{
    const WorldSpec& spec = map.theme.spec;
    SeededRNG rng(spec.seed + 99);
    if (map.plazaCentre)
        plaza(canvas, map.plazaCentre->x, map.plazaCentre->y);
    const int t = map.tile;
    for (int r = 0; r < map.rows; ++r) {
        // Far enough left that the spacing test passes at column 1: 1 - (-10) is 11.
        int lastOpening = -10;
        for (int c = 1; c <= map.cols - 2; ++c) {
            // Accepts only the top tile of a wall with wall on both sides, at least five columns
            // after the last window. The loop bounds keep c - 1 and c + 1 inside the map.
            bool candidate = at(c, r) == Tile::face && !isAt(c, r - 1, Tile::face) && at(c - 1, r) == Tile::face
                && at(c + 1, r) == Tile::face && c - lastOpening >= 5;
            if (!candidate)
                continue;
            // Drawn before the cliff test, so rock walls use up one draw per candidate as well.
            double u = rng.realUpTo(0, 1);
            if (spec.walls == WorldSpec::Walls::cliff)
                continue; // rock has no openings
            // One number decides everything: below 0.16 a window, from there to 0.21 a drain in
            // this row, and from 0.21 to 0.26 a drain one row lower. Without windows the drains
            // take over the range below 0.16; in snow there are no drains.
            if (spec.windows != WorldSpec::Windows::none && u < 0.16) {
                if (spec.windows == WorldSpec::Windows::arched)
                    archWindow(canvas, c * t + 1, r * t + 8);
                else
                    window(canvas, c * t + 3, r * t + 9);
                lastOpening = c;
            } else if (!spec.snow && u < 0.26) {
                // Leaves lastOpening as it is, so drains don't count towards the spacing.
                drain(canvas, c, u < 0.21 ? r : r + 1);
            }
        }
    }
    wallFootTufts(canvas, rng, spec.snow);
    // The flower setting steers how full the snow looks: a value of 0.5 gives 1.2 * 0.5 + 0.4 =
    // 1.0, the density of the arctic map.
    if (spec.snow)
        snowScatter(canvas, rng, 1.2 * spec.flowers + 0.4);
    else
        hdScatter(canvas);
    hdDecals(canvas);
}

void GroundRenderer::arcticDetails(Canvas& canvas) const
{
    SeededRNG rng(arcticDetailSeed);
    const int t = map.tile;
    plaza(canvas, arcticPlazaColumn * t, arcticPlazaRow * t + arcticPlazaDrop);
    for (auto [c, r] : arcticWindows)
        archWindow(canvas, c * t + 1, r * t + 8);
    wallFootTufts(canvas, rng, true);
    snowScatter(canvas, rng, 1.0);
}

// Plants tufts on low tiles directly beneath a wall, which is why the rows start at 1. The
// parameter hides the member function snowy() in here, while tuft asks that function for its
// shade.
void GroundRenderer::wallFootTufts(Canvas& canvas, SeededRNG& rng, bool snowy) const
{
    const double chance = snowy ? 0.4 : 0.65;
    const int drop = snowy ? 2 : 1;
    for (int r = 1; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (at(c, r) != Tile::lower || at(c, r - 1) != Tile::face)
                continue;
            // Two independent tries average 1.3 tufts per tile on grass and 0.8 on snow. A failed
            // try takes one draw, a successful one three.
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (rng.realUpTo(0, 1) >= chance)
                    continue;
                int n = int(rng.intUpTo(0, 12));
                bool big = rng.boolean();
                tuft(canvas, c * map.tile + 2 + n, r * map.tile + drop, big);
            }
        }
    }
}

void GroundRenderer::tuft(Canvas& canvas, int x, int y, bool big) const
{
    const Palette& p = paint.palette;
    std::span<const Blade> blades = big ? std::span<const Blade>(bigTuft) : std::span<const Blade>(smallTuft);
    for (Blade blade : blades) {
        int outward = blade.dx < 0 ? -1 : blade.dx > 0 ? 1
                                                       : 0;
        for (int k = 0; k < blade.height; ++k) {
            // The lower part of a blade stands straight and the rest leans one pixel outward: at
            // height 5 steps 0 to 2 are straight and 3 and 4 lean. A blade at dx = 0 stays
            // upright.
            int lean = k <= blade.height / 2 ? 0 : outward;
            RGBA colour = k == blade.height - 1 ? p.tuftTip : k == 0 ? p.tuftDark
                                                                     : p.tuftLight;
            canvas.set(x + blade.dx + lean, y - k, colour);
        }
    }
    RGBA shade = snowy() ? p.snowShade : p.grassDark;
    shade.a = 140;
    // The shade covers the columns of the blades' roots, -3 to 3 for the big tuft and -1 to 2 for
    // the small one; changing the blade tables means changing these too.
    for (int sx = big ? x - 3 : x - 1; sx <= (big ? x + 3 : x + 2); ++sx)
        canvas.set(sx, y + 1, shade);
}

// Takes a tile position, unlike the window painters, which take pixels.
void GroundRenderer::drain(Canvas& canvas, int c, int r) const
{
    const Palette& p = paint.palette;
    int x = c * map.tile;
    int y = r * map.tile;
    canvas.rect(x + 6, y + 12, 4, 2, p.edge);
    canvas.hline(x + 7, y + 11, 2, p.edge);
    canvas.set(x + 7, y + 14, p.moss);
    canvas.set(x + 8, y + 15, p.moss);
}

void GroundRenderer::window(Canvas& canvas, int x, int y) const
{
    const Palette& p = paint.palette;
    // Three rectangles, each inset by one pixel, leave a dark outline and a light frame around the
    // glass, so they must be painted from the outside in. Bars and shine follow on top.
    canvas.rect(x, y, 10, 10, p.edge);
    canvas.rect(x + 1, y + 1, 8, 8, p.capTop);
    canvas.rect(x + 2, y + 2, 6, 6, p.glass);
    canvas.vline(x + 4, y + 2, 6, p.cap);
    canvas.hline(x + 2, y + 4, 6, p.cap);
    canvas.hline(x + 2, y + 2, 2, p.glassShine);
}

void GroundRenderer::archWindow(Canvas& canvas, int x, int y) const
{
    const Palette& p = paint.palette;
    canvas.rect(x, y + 3, 14, 11, p.edge);
    // Two rows, narrower by two pixels on each side, round off the top of the frame.
    canvas.rect(x + 2, y + 1, 10, 2, p.edge);
    canvas.rect(x + 1, y + 3, 12, 10, p.brickLight);
    for (int pane : { x + 2, x + 8 }) {
        canvas.rect(pane, y + 5, 4, 7, p.archGlass);
        canvas.hline(pane + 1, y + 4, 2, p.archGlass);
    }
    canvas.hline(x, y + 13, 14, snowy() ? p.grassTip : p.capTop);
    canvas.hline(x, y + 14, 14, p.cap);
}

// The limits scale with density. At 1.0 they give 4% big tufts, 6% small ones, 4% pebbles and 16%
// snow drifts, and the remaining 70% stay empty.
void GroundRenderer::snowScatter(Canvas& canvas, SeededRNG& rng, double density) const
{
    const Palette& p = paint.palette;
    // Compared exactly with canvas pixels. The last entry repeats the mix of the high band in
    // GrassBands, so the two have to change together.
    const RGBA plain[] = { p.grass, p.grassMid, p.grassLight, p.grass.mix(p.grassLight, 0.6) };
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isLand(at(c, r)) || map.ice[std::size_t(r)][std::size_t(c)])
                continue;
            // All three draws come before the cobble and colour tests, so neither cobbles nor
            // earlier painting shifts the scatter on later tiles.
            int nx = int(rng.intUpTo(0, 10));
            int ny = int(rng.intUpTo(0, 10));
            double u = rng.realUpTo(0, 1);
            if (map.cobble[std::size_t(r)][std::size_t(c)])
                continue;
            int px = c * map.tile + 3 + nx;
            int py = r * map.tile + 5 + ny;
            RGBA under = canvas.get(px, py);
            if (std::ranges::find(plain, under) == std::end(plain))
                continue; // only untouched base ground
            if (u < 0.1 * density) {
                tuft(canvas, px, py, u < 0.04 * density);
            } else if (u < 0.14 * density) {
                canvas.set(px, py, p.stoneLight);
                canvas.set(px + 1, py, p.stoneLight);
                canvas.set(px, py + 1, p.stoneDark);
                canvas.set(px + 1, py + 1, p.stoneDark);
            } else if (u < 0.3 * density) {
                canvas.hline(px, py, 3, p.snowShade);
                canvas.hline(px + 1, py - 1, 2, p.grassTip);
            }
        }
    }
}

}
