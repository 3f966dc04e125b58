/*
 * Paints four desert props, two cacti, a palm and a rocky crag, each by a function that makes its
 * own canvas and generator and returns a finished PropArt. Colours come mainly from the context's
 * palette. Each function draws its sizes and details from the generator in a fixed order, so an
 * added or moved draw changes everything that follows it for the same seed. Shapes are painted
 * from back to front and outlined last.
 */
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace dioravel::Features {

namespace {

constexpr RGBA spine { 244, 238, 216, 255 };

// The stub of a cactus arm: columns from ... to, four rows from the joint down, its top row lit.
struct Stub {
    int from, to;
    std::size_t shade, topShade;
};

// One arm: the stub out of the trunk, then an upright four columns wide from its top row down to
// the stub's last row, lit on its left.
void arm(Canvas& c, const std::array<RGBA, 4>& shade, Stub stub, int joint, int top, int left)
{
    for (int x = stub.from; x <= stub.to; ++x) {
        c.vline(x, joint, 4, shade[stub.shade]);
        c.set(x, joint, shade[stub.topShade]);
    }
    c.set(left + 1, top, shade[1]);
    c.set(left + 2, top, shade[1]);
    for (int y = top + 1; y <= joint + 3; ++y) {
        c.set(left, y, shade[3]);
        c.set(left + 1, y, shade[1]);
        c.set(left + 2, y, shade[1]);
        c.set(left + 3, y, shade[0]);
    }
}

}

// The trunk fills columns 8 to 13. A left arm always grows, a right one on a coin toss, and the
// canvas height follows the drawn height h.
PropArt cactus(std::int64_t seed, const PaintContext& paint)
{
    SeededRNG rng { std::uint64_t(seed) };
    const int h = int(rng.intThrough(26, 38));
    auto canvas = std::make_shared<Canvas>(22, h + 4);
    Canvas& c = *canvas;
    const RGBA body = paint.palette.leaves[2].mix({ 78, 138, 62, 255 }, 0.6);
    const std::array<RGBA, 4> shade { body.scaled(0.6), body.scaled(0.8), body, body.mix(warmLight, 0.2) };

    // Lit on the left, dark on the right; the crown row is rounded.
    constexpr std::array<int, 6> trunkShade { 3, 1, 2, 1, 1, 0 };
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < 6; ++i) {
            if (y == 0 && (i == 0 || i == 5))
                continue;
            c.set(8 + i, y, shade[std::size_t(trunkShade[std::size_t(i)])]);
        }
    }

    // The joint lies between a third and half of the way down, and the tip 6 to 10 rows above it.
    // For h = 30 the joint is in rows 10 to 15.
    const int a = int(rng.intThrough(h / 3, h / 2));
    arm(c, shade, { 2, 7, 2, 3 }, a, a - int(rng.below(5)) - 6, 2);
    // The arm's two draws happen only if it grows, so this toss also shifts the spines and the
    // flower that follow.
    if (rng.boolean()) {
        const int b = int(rng.intThrough(h / 4, h / 2));
        arm(c, shade, { 14, 15, 1, 2 }, b, b - int(rng.below(5)) - 5, 16);
    }

    // Spines are set without checking what is beneath, so they may land beside the plant as well
    // as on it; the outline comes later and takes them in.
    for (int i = 0; i < 10; ++i) {
        const int x = int(rng.intThrough(1, 21));
        const int y = int(rng.intThrough(1, h - 1));
        c.set(x, y, spine);
    }
    if (rng.below(3) == 0)
        c.rect(10, 0, 2, 2, paint.palette.berry);
    // A dark row under the trunk, on the same row h that is passed below as the standing row.
    c.hline(8, h, 6, shade[0]);
    c.outline(body.scaled(0.4));
    return PropArt(canvas, 11, h, { 5, 0, 7, 2.5 }, { 6, 4 });
}

// Four fixed pads, the large lower one first so that the others overlap it; the seed moves only
// the berries.
PropArt pricklyPear(std::int64_t seed, const PaintContext& paint)
{
    SeededRNG rng { std::uint64_t(seed) };
    auto canvas = std::make_shared<Canvas>(24, 20);
    Canvas& c = *canvas;
    const RGBA body = paint.palette.leaves[2].mix({ 94, 154, 74, 255 }, 0.6);
    const RGBA dark = body.scaled(0.8);
    const RGBA shine = body.mix(warmLight, 0.3);

    struct Pad {
        double cx, cy, rx, ry;
    };
    constexpr std::array<Pad, 4> pads { { { 12, 14, 6, 5 }, { 7, 9, 4.5, 4 }, { 16, 7, 4.5, 4 }, { 11, 4, 3.5, 3 } } };
    for (const Pad& pad : pads) {
        c.ellipse(pad.cx, pad.cy, pad.rx, pad.ry, dark);
        // Smaller and shifted up and left, leaving a dark crescent at the lower right. On the
        // first pad the dark margin is 0.5 columns on the left and 2.5 on the right.
        c.ellipse(pad.cx - 1, pad.cy - 1, pad.rx - 1.5, pad.ry - 1.5, body);
        c.set(int(pad.cx) - 2, int(pad.cy) - 2, shine);
    }
    for (int i = 0; i < 3; ++i) {
        const int fx = int(rng.below(13));
        const int fy = int(rng.below(5));
        c.rect(fx + 5, fy + 1, 2, 2, paint.palette.berry);
    }
    c.outline(body.scaled(0.4));
    return PropArt(canvas, 12, 18, { 2, 0, 10, 3 }, { 14, 4 });
}

// Grows the trunk from row 73 upward, then spreads seven fronds from its top and hangs nuts in
// front of them. Trunk and crown share lean and height, which keeps them joined.
PropArt palm(std::int64_t seed, const PaintContext& paint)
{
    SeededRNG rng { std::uint64_t(seed) };
    auto canvas = std::make_shared<Canvas>(64, 76);
    Canvas& c = *canvas;
    // A copy: GCC 12's undefined-behaviour checks misread the context's palette through a
    // reference inside the loops below as a null pointer.
    const Palette p = paint.palette;
    const double lean = rng.realThrough(-10, 10);
    const double height = rng.realThrough(42, 52);

    const std::array<RGBA, 5> bark { p.woodLight, p.wood, p.wood, p.wood, p.woodDark };
    const int trunkRows = int(height); // truncated
    for (int k = 0; k < trunkRows; ++k) {
        const double t = k / height;
        // Squaring t keeps the foot upright and bends the trunk towards the top: a lean of 8 moves
        // it 2 columns halfway up and nearly 8 at the top.
        const int centre = int(std::round(32 + lean * t * t));
        for (int i = 0; i < 5; ++i)
            c.set(centre - 2 + i, 73 - k, k % 4 == 0 ? bark[std::size_t(i)].scaled(0.8) : bark[std::size_t(i)]);
    }

    // The trunk formula at t = 1, so the fronds start where the trunk ends.
    const double cx = 32 + lean;
    const double cy = 73 - height;
    for (int f = 0; f < 7; ++f) {
        // Even spacing with a little jitter, at most 0.2 radians either way, so neighbours cannot
        // change places.
        const double angle = 2 * std::numbers::pi * f / 7 + rng.realThrough(-0.2, 0.2);
        const double len = rng.realThrough(18, 26);
        const double s = std::sin(angle);
        const double co = std::cos(angle);
        // Rows count downward, so a negative sine points up the canvas; those fronds get the
        // higher arch.
        const double droop = s < 0 ? 0.5 : 0.2;
        const double tone = co < 0 ? 1.0 : -0.5;
        const int side = co <= 0 ? 1 : -1;
        const int steps = int(len); // truncated
        for (int n = 0; n < steps; ++n) {
            const double t = n / len;
            const int x = int(std::round(cx + n * co));
            // Three terms: a flattened circle, an arch that vanishes at both ends, and a fall that
            // grows with the square of t. A frond of length 20 pointing straight up is 4 rows
            // above the crown at n = 10 but about 5 rows below it at n = 19.
            const int y = int(std::round(cy + 0.35 * n * s - 1.6 * droop * n * (1 - t) + 14 * t * t));
            // Fronds to the left run from shade 4 down to 2, those to the right from 2 down to 0,
            // so each darkens towards its tip.
            c.set(x, y, p.leaves[std::clamp(int(3.4 - 2.2 * t + tone), 0, 5)]);
            c.set(x, y + 1, p.leaves[1]);
            if (n >= 4 && n % 2 == 0) {
                c.set(x, y + 2, p.leaves[0]);
                // Leaflet ends are shifted back towards the crown, whichever way the frond points.
                c.set(x + side, y + 3, p.leaves[0]);
            }
        }
    }

    const int bx = int(cx);
    const int by = int(cy);
    const RGBA nut = p.woodDark.scaled(0.8);
    c.rect(bx - 2, by + 2, 2, 2, nut);
    c.rect(bx + 1, by + 3, 2, 2, nut);
    c.rect(bx, by + 1, 2, 2, nut);
    c.outline(p.leaves[0].scaled(0.6));
    PropArt art(canvas, 32, 72, { 10, 0, 18, 5 }, { 6, 4 });
    art.sway = 0.45;
    return art;
}

// First works out a skyline, one top row per column, from two or three peaks; then fills each
// column down to the base and adds a fringe of grass.
PropArt crag(std::int64_t seed, const PaintContext& paint)
{
    SeededRNG rng { std::uint64_t(seed) + 17 };
    const int width = int(rng.intThrough(64, 92));
    const int height = int(rng.intThrough(52, 76));
    const int base = height - 3;
    auto canvas = std::make_shared<Canvas>(width, height);
    Canvas& c = *canvas;
    const Palette& p = paint.palette;

    struct Peak {
        double x, top, slope;
    };
    std::vector<Peak> peaks(std::size_t(rng.intThrough(2, 3)));
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        const double dx = rng.realThrough(-6, 6);
        const double top = rng.realThrough(2, 0.4 * height);
        const double slope = rng.realThrough(0.9, 1.4);
        // Peaks stand near a quarter, half and three quarters of the width, each moved by up to 6
        // columns. At a width of 80 that is around 20, 40 and 60.
        peaks[k] = { (0.25 + 0.25 * double(k)) * width + dx, top, slope };
    }

    // The lowest peak line over each column, and which peak it belongs to.
    std::vector<int> tops(std::size_t(width), 0);
    std::vector<double> ridges(std::size_t(width), 0.0);
    for (int i = 0; i < width; ++i) {
        const double n = Noise::value(i * 0.25, 0, seed);
        double y = base;
        double ridge = 0;
        for (const Peak& peak : peaks) {
            // Each peak is a pair of straight slopes, roughened by noise shared between all peaks.
            // The smallest row wins, as rows count downward; a column that no peak reaches stays
            // at base and is left empty.
            const double candidate = std::abs(i - peak.x) * peak.slope + peak.top + 6 * n;
            if (candidate < y) {
                y = candidate;
                ridge = peak.x;
            }
        }
        // Limits the height near the sides: the outermost column gets no rock, the next at most 4
        // rows, the sixth at most 20.
        const int e = std::min(i, width - 1 - i);
        if (e <= 5 && y <= base - 4 * e)
            y = base - 4 * e; // the flanks fall to the ground
        tops[std::size_t(i)] = int(std::round(y));
        ridges[std::size_t(i)] = ridge;
    }

    for (int j = 0; j < width; ++j) {
        const int top = tops[std::size_t(j)];
        // A column left of its own peak belongs to the light side, so the shading switches at each
        // summit and again in each valley.
        const bool leftSlope = ridges[std::size_t(j)] > j;
        const int snowDepth = 4 + int(3 * Noise::hash(j, 0, seed));
        for (int y = top; y < base; ++y) {
            const int d = y - top;
            RGBA colour = leftSlope ? (d < 3 ? p.stoneTop : p.stoneLight) : (d < 3 ? p.stone : p.stoneDark);
            // Adding noise to the row bends the layers, which would otherwise be level lines every
            // 9 rows.
            if ((int(6 * Noise::value(j / 6.0, y / 9.0, seed + 2)) + y) % 9 == 0)
                colour = colour.scaled(0.85); // strata
            // A narrow range around 0.5 picks out thin winding lines of the noise. Cracks replace
            // the layers, and snow below replaces both.
            if (std::abs(Noise::value(j / 5.0, y / 11.0, seed + 3) - 0.5) < 0.03)
                colour = p.stoneDark.scaled(0.85); // cracks
            // The ragged depth varies by column, and the last 10 rows above the base stay bare.
            if (paint.snow && d < snowDepth && y < base - 10)
                colour = d == 0 ? p.grassTip : (leftSlope ? p.capTop : p.cap);
            c.set(j, y, colour);
        }
    }
    // Grass goes only under columns that have rock. Its lower row, base - 1, equals height - 4,
    // the row given below as the standing row.
    for (int k = 0; k < width; ++k) {
        if (tops[std::size_t(k)] >= base)
            continue;
        c.set(k, base - 1, p.grassDark);
        if (Noise::hash(k, 1, seed) < 0.5)
            c.set(k, base - 2, p.grassDark);
    }
    c.outline(p.edge);
    PropArt art(canvas, width / 2, height - 4, { 0.15 * width, -3, 0.5 * width, 7 }, { 0.8 * width, 22 });
    art.natural = true;
    return art;
}

}
