/*
 * Paints the broadleaf tree and the pine, both from the back layer to the front. The trunk goes
 * first and the foliage covers its upper part; broadleaf lobes follow from high to low, pine tiers
 * from low to high, so each overlaps the ones before it. Each foliage pixel gets a floating tone
 * that is floored and clamped to a ramp index, with index 0 kept for rims and outlines. Generator
 * draws place the lobes, tiers and fruit, while the surface texture comes from position noise
 * keyed by the seed.
 */
#include "core/HalfWorld/Buildings/Trees.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace dioravel::Trees {

namespace {

constexpr double tau = 6.28; // the lobe and tier phases use this rounded turn

// Held in canvas pixels, unlike the fractions of the crown radius in the table it is built from.
struct Lobe {
    double x, y, r;
};

// Roots, trunk and three limbs; draws nothing from any generator.
void trunk(Canvas& c, double cx, int base, int top, double width, std::int64_t seed)
{
    struct Reach {
        double direction, length;
    };
    // Each root is a chain of ellipses that shrink and sink as they run outward. The lengths are
    // pixels at every scale, and the trunk painted afterwards covers the inner ends.
    for (Reach root : { Reach { -1, 13 }, Reach { 1, 12 }, Reach { -0.35, 7 }, Reach { 0.45, 8 } }) {
        for (int j = 0; j < int(root.length); ++j) {
            const double s = j / root.length;
            const double xc = cx + root.direction * (1.1 * j + 0.4 * width);
            const double yc = base - 3 + 4 * s * std::abs(root.direction);
            const double h = (1 - s) * 4.5 + 1.5;
            c.ellipse(xc, yc, h, 0.7 * h, bark[1]);
            c.ellipse(xc - 0.6, yc - 0.8, 0.8 * h, 0.5 * h, root.direction < 0 ? bark[4] : bark[2]);
        }
    }
    for (int y = top; y < base; ++y) {
        const double t = double(y - top) / (base - top);
        // Half the trunk's width at this row: it widens slowly downward and flares over the last
        // 15 percent. A width of 17 gives about 7 at the top and nearly 11.3 at the foot.
        const double w = (0.18 * t + 0.82 + (t > 0.85 ? 2.2 * (t - 0.85) : 0)) * 0.5 * width;
        const int x0 = int(std::round(cx - w));
        const int x1 = int(std::round(cx + w));
        for (int x = x0; x < x1; ++x) {
            const double d = (x - (cx - w)) / (2 * w);
            int index = d < 0.18 ? 5 : (d < 0.4 ? 4 : (d < 0.68 ? 3 : (d < 0.86 ? 2 : 1)));
            if (Noise::value(x / 2.2, y / 9.0, seed) > 0.68)
                index = std::max(1, index - 2); // dark streaks
            // Dividing y by 3 gives three rows the same hash, so a fleck is a short upright dash
            // and not a single dot.
            if (Noise::hash(x, y / 3, seed + 3) < 0.04)
                index = std::min(5, index + 1); // light flecks
            if (y < top + 14)
                index = std::max(1, index - 2); // under the crown
            c.set(x, y, bark[std::size_t(index)]);
        }
        c.set(x0 - 1, y, bark[0]);
        c.set(x1, y, bark[0]);
    }
    for (Reach limb : { Reach { -1, 30 }, Reach { 1, 26 }, Reach { 0.15, 24 } }) {
        // The middle limb is recognised by its direction, the same literal as in the list, and
        // moves only 0.0375 columns per step, almost straight up. The outer two move 0.9.
        const double step = limb.direction * (limb.direction == 0.15 ? 0.25 : 0.9);
        double x = cx;
        double y = top + 8;
        for (int j = 0; j < int(limb.length); ++j) {
            x += step;
            y -= 1.1;
            const double r = (1 - j / limb.length) * 4.2 + 1.2;
            c.ellipse(x, y, r, r, bark[1]);
            c.ellipse(x - 0.5, y - 0.5, 0.6 * r, 0.6 * r, bark[3]);
        }
    }
}

}

const Light& light()
{
    // Built once on first use and shared by later calls. Both x and y are negative, so the light
    // comes from the upper left, and dividing by the length gives the unit vector that the lambert
    // term needs.
    static const Light unit = [] {
        const double length = std::sqrt(0.52 * 0.52 + 0.6 * 0.6 + 0.6 * 0.6);
        return Light { -0.52 / length, -0.6 / length, 0.6 / length };
    }();
    return unit;
}

PropArt broadleaf(std::int64_t seed, double scale, std::span<const RGBA> shades, std::optional<RGBA> fruit)
{
    // Leaf pixels use index 1 or higher, so a ramp with a single shade would be read past its end.
    assert(shades.size() >= 2);
    SeededRNG rng { std::uint64_t(seed) * 2654435761u };
    const int width = int(156 * scale) + 12;
    const int height = int(200 * scale);
    const double cx = 0.5 * width;
    const double cy = 0.37 * height;
    const double R = 54 * scale;
    auto canvas = std::make_shared<Canvas>(width, height);
    Canvas& c = *canvas;
    // At scale 1 the canvas is 168 x 200, and the trunk runs from row 92, inside the crown, down
    // to row 191.
    trunk(c, cx, height - 8, int(0.37 * height + 0.35 * R), 17 * scale, seed);

    struct Place {
        double ox, oy, rr;
    };
    constexpr Place places[9] { { 0, -0.78, 0.42 }, { -0.5, -0.45, 0.48 }, { 0.5, -0.48, 0.46 }, { -0.82, 0.02, 0.46 }, { 0, -0.08, 0.56 },
        { 0.82, 0, 0.46 }, { -0.46, 0.42, 0.48 }, { 0.42, 0.44, 0.5 }, { 0, 0.62, 0.4 } };
    std::vector<Lobe> lobes;
    // Offsets and radii are fractions of R, so the crown keeps its shape at every scale. Each lobe
    // takes three draws, all made before the fruit's, so asking for fruit leaves the crown of a
    // given seed unchanged.
    for (const Place& place : places) {
        const double dx = rng.realThrough(-4, 4);
        const double dy = rng.realThrough(-3, 3);
        const double f = rng.realThrough(0.92, 1.08);
        lobes.push_back({ cx + place.ox * R + dx * scale, cy + place.oy * R + dy * scale, place.rr * R * f });
    }
    // Lower lobes are painted later and overlap the higher ones. The sort is stable, so lobes at
    // equal height keep their table order; the sorted position also feeds the texture seed below.
    std::stable_sort(lobes.begin(), lobes.end(), [](const Lobe& a, const Lobe& b) { return a.y < b.y; });

    const Light& L = light();
    const double cs = 5.5 * scale;
    const int top = int(shades.size()) - 1;
    for (std::size_t k = 0; k < lobes.size(); ++k) {
        const Lobe& lobe = lobes[k];
        const std::int64_t lobeSeed = 31 * std::int64_t(k) + seed;
        const double p = Noise::hash(lobeSeed, 0, 7) * tau;
        for (int y = int(lobe.y - lobe.r - 3); y <= int(lobe.y + lobe.r + 3); ++y) {
            for (int x = int(lobe.x - lobe.r - 3); x <= int(lobe.x + lobe.r + 3); ++x) {
                if (!c.contains(x, y))
                    continue; // nothing would show
                const double dx = (x + 0.5 - lobe.x) / lobe.r;
                const double dy = (y + 0.5 - lobe.y) / lobe.r;
                const double ang = std::atan2(dy, dx);
                // Two sine waves make the outline ragged, moving it at most 12 percent in or out
                // of the circle.
                const double edge = 1 + 0.07 * std::sin(7 * ang + p) + 0.05 * std::sin(13 * ang + 2 * p);
                const double dist = std::sqrt(dx * dx + dy * dy);
                if (dist > edge)
                    continue;
                const double q = dist / edge;
                // Treats the lobe as a ball: dividing by the ragged edge and adding this depth
                // gives a normal of unit length, right up to the rim.
                const double nz = std::sqrt(std::max(0.0, 1 - q * q));
                const double lambert = std::max(0.0, dx / edge * L.x + dy / edge * L.y + nz * L.z);
                const Noise::Cell cell = Noise::cell(x + 0.5, y + 0.5, cs, lobeSeed);
                // Without the cell terms, a spot facing the light gets 1.2 + 4.4 = 5.6 and one
                // turned away 1.2. Further terms darken the outer quarter of the lobe and
                // everything below the crown's centre.
                double tone = 1.2 + 4.4 * lambert + 1.4 * (-1.1 * cell.offsetY / cs - 0.45 * cell.nearest / cs) - 1.2 * std::max(0.0, q - 0.75)
                    - 0.9 * std::max(0.0, (y + 0.5 - cy) / R);
                if (cell.second - cell.nearest < 0.7)
                    tone -= 1.2; // leaf cell borders
                int index = std::max(std::min(int(std::floor(tone)), top), 1);
                // Distance to the lobe's edge in pixels, so the dark rim that separates
                // overlapping lobes has the same thickness at every size.
                const double rim = (edge - dist) * lobe.r;
                if (rim < 1.3)
                    index = 0;
                else if (dy > -0.2 && rim < 2.4)
                    index = std::max(1, index - 2); // the top of each lobe keeps its light rim
                c.set(x, y, shades[std::size_t(index)]);
            }
        }
    }

    if (fruit) {
        // This counts attempts, not fruit: a spot that fails the test below is dropped, but has
        // already used its two draws.
        for (int i = 0; i < int(14 * scale); ++i) {
            const double fx = rng.realThrough(-0.8, 0.8);
            const double fy = rng.realThrough(-0.6, 0.6);
            const int ix = int(cx + fx * R);
            const int iy = int(cy + fy * R);
            // Both bounds checks come first so that get() is reached only for pixels on the
            // canvas.
            const bool onLeaves = c.contains(ix, iy) && c.contains(ix + 2, iy + 2) && c.get(ix, iy).a != 0 && c.get(ix + 2, iy + 2).a != 0;
            if (!onLeaves)
                continue;
            c.ellipse(ix + 1, iy + 1, 2.2, 2.2, fruit->scaled(0.65));
            c.ellipse(ix + 0.6, iy + 0.6, 1.6, 1.6, *fruit);
            c.set(ix, iy, RGBA { 255, 255, 255, 255 }.mix(*fruit, 0.3));
        }
    }

    c.outline(shades[0]);
    // Row height - 9 is the last row of the trunk, whose base is height - 8.
    PropArt art(canvas, int(cx), height - 9, { 16 * scale, 2, 62 * scale, 20 * scale }, { 22 * scale, 10 });
    art.sway = 0.42;
    return art;
}

PropArt pine(std::int64_t seed, double scale)
{
    SeededRNG rng { std::uint64_t(seed) * 40503u };
    const int width = int(112 * scale) + 12;
    const int height = int(214 * scale);
    const double cx = 0.5 * width;
    const int base = height - 8;
    auto canvas = std::make_shared<Canvas>(width, height);
    Canvas& c = *canvas;

    for (int y = base - int(34 * scale); y < base; ++y) {
        // The last five rows flare by 0.8 each, so at scale 1 the half-width grows from 6 to 10.
        const double hw = 6 * scale + (y > base - 6 ? 0.8 * (y - (base - 6)) : 0);
        const int x0 = int(std::round(cx - hw));
        const int x1 = int(std::round(cx + hw));
        for (int x = x0; x < x1; ++x) {
            const double d = (x - (cx - hw)) / (2 * hw);
            int index = d < 0.25 ? 4 : (d < 0.6 ? 3 : (d < 0.85 ? 2 : 1));
            if (Noise::value(0.5 * x, y / 7.0, seed) > 0.7)
                index = std::max(1, index - 1);
            c.set(x, y, bark[std::size_t(index)]);
        }
        c.set(x0 - 1, y, bark[0]);
        c.set(x1, y, bark[0]);
    }

    // Tiers go from the bottom up. They are 50 * scale tall but only 27 * scale apart, so each
    // covers the top of the one below. At scale 1 the lowest spans rows 136 to 186 and the highest
    // begins at row 1, close to the canvas top.
    for (int i = 0; i < 6; ++i) {
        const double f = rng.realThrough(0.94, 1.04);
        const double dx = rng.realThrough(-1.5, 1.5);
        const double hw = (54 - 8.2 * i) * scale * f;
        const double tcx = cx + dx;
        const double ty = base - 20 * scale - 27 * i * scale;
        const double tp = ty - 50 * scale;
        const double p = Noise::hash(17 * i + seed, 1, 9) * tau;
        for (int y = int(tp); y <= int(ty + 8 * scale); ++y) {
            for (int x = int(tcx - hw - 2); x <= int(tcx + hw + 2); ++x) {
                const double v = (y - tp) / (ty - tp);
                // The highest tier tapers to a point; the others start at 12 percent of their
                // width. The loop can begin just above tp, where v is negative, and a fractional
                // power of that would not be a number, hence the max.
                const double profile = i == 5 ? std::pow(std::max(0.0, v), 0.9) : std::pow(std::max(0.0, v), 0.8) * 0.88 + 0.12;
                const double rh = profile * hw;
                const double ex = x - tcx;
                const double ax = std::abs(ex);
                if (ax > rh)
                    continue;
                // The hem is scalloped by the sine and rises toward the sides, up to 10 * scale at
                // the full half-width. At the centre it can hang 7 * scale below ty, which is why
                // the loop runs to 8 * scale.
                const double low = ty + 7 * scale * (0.5 + 0.5 * std::sin(ex / (5.5 * scale) + p)) - 10 * scale * std::pow(ax / std::max(hw, 1.0), 2);
                if (y > low)
                    continue;
                // The value repeats where y falls as ax grows, so the needle rows slant upward
                // away from the trunk on both sides.
                const int m = (int(0.9 * ax) + y + int(3 * p)) % 5; // needle rows
                // The left side is brighter: at v = 0.5 the tone goes from 5.3 at the left edge to
                // 1.3 at the right. The max avoids dividing by zero at the tip.
                double shade = 3.6 - 2 * ex / std::max(rh, 1.0) - 0.6 * v;
                if (m == 2)
                    shade += 0.5;
                if (m == 0)
                    shade -= 1;
                if (v < 0.22 && i < 5)
                    shade -= 1.2; // under the tier above
                if (y > low - 2.5)
                    shade -= 1.5; // the tier's underside
                if (Noise::hash(x, y, seed + 17 * i) < 0.05)
                    shade += 1;
                int index = std::clamp(int(std::floor(shade)), 1, 7);
                if (std::abs(ax - rh) < 1.1 || y > low - 1)
                    index = 0; // the tier's rim
                c.set(x, y, pineShades[std::size_t(index)]);
            }
        }
    }

    c.outline(pineShades[0]);
    PropArt art(canvas, int(cx), height - 9, { 18 * scale, 2, 46 * scale, 15 * scale }, { 18 * scale, 10 });
    art.sway = 0.3;
    return art;
}

}
