/*
 * Draws the leafy tree and the pine, whose canvas and proportions grow with the scale. Both paint
 * the trunk first and the foliage over it, then the outline, and stand on the last trunk row, H -
 * 5. Randomness comes from position hashes, with offsets to the seed separating the patterns, and
 * for the tree's blobs also from a seeded generator whose draw order matters. The pine lays its
 * own snow tier by tier; the tree does not read the snow flag.
 */
#include "core/HalfWorld/Foundation/Props.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace dioravel::Props {

namespace {

struct Blob {
    double cx, cy, r;
};

bool insideAny(const std::vector<Blob>& blobs, double px, double py)
{
    return std::any_of(blobs.begin(), blobs.end(), [&](const Blob& blob) {
        double dx = px - blob.cx;
        double dy = py - blob.cy;
        return blob.r * blob.r >= dx * dx + dy * dy;
    });
}

struct Feature {
    double distance;
    double dy; // (Y - feature y) / k
};

// The canopy's own Worley search: feature points in the middle 80 % of cells of size k.
Feature nearestLeafCluster(double X, double Y, double k, std::int64_t seed)
{
    auto cx = std::int64_t(std::floor(X / k));
    auto cy = std::int64_t(std::floor(Y / k));
    double best = 1'000'000'000;
    double featureY = 0;
    for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i) {
            // The point stays between 0.1 and 0.9 of its cell: for i = 2, a hash of 0.5 and k =
            // 6.5 it lies at (2 + 0.4 + 0.1) * 6.5 = 16.25. The nearest point may belong to a
            // neighbouring cell, hence the 3 x 3 search.
            double fx = ((double(i) + 0.8 * Noise::hash(i, j, seed)) + 0.1) * k;
            double fy = ((double(j) + 0.8 * Noise::hash(i, j, Noise::seedPlus(seed, 1))) + 0.1) * k;
            double squared = (X - fx) * (X - fx) + (Y - fy) * (Y - fy);
            if (squared < best) {
                best = squared;
                featureY = fy;
            }
        }
    }
    return { std::sqrt(best), (Y - featureY) / k };
}

// Compares exact colours, so a needle pixel that has turned to snow no longer counts.
bool isNeedle(const Palette& p, RGBA colour)
{
    return std::find(p.needles.begin(), p.needles.end(), colour) != p.needles.end();
}

}

PropArt tree(std::int64_t seed, double scale, const PaintContext& paint)
{
    // A copy: GCC 12's undefined-behaviour checks misread the context's palette through a
    // reference inside the loops below as a null pointer.
    const Palette p = paint.palette;
    const double s = scale;
    const int W = int(76 * s); // truncated
    const int H = int(92 * s);
    auto canvas = std::make_shared<Canvas>(W, H);
    Canvas& c = *canvas;

    const int t = int(7 * s);
    const int u = int(W * 0.5) - t / 2;
    const int i0 = int(H * 0.5);
    // At scale 1 the trunk starts at row 46, while the central blob reaches down to about row 53,
    // so the canopy hides the trunk's top end.
    for (int y = i0; y <= H - 5; ++y) {
        // At scale 1 the roots widen over the last three rows, 85 to 87, by 1, 2 and 2 pixels on
        // each side.
        int flare = y > H - 8 ? (y - (H - 8)) / 2 + 1 : 0;
        for (int x = u - flare; x <= u + t + flare - 1; ++x) {
            int dx = x - u;
            RGBA colour = dx <= 0 ? p.bark[0] : (dx < t - 2 ? p.bark[1] : p.bark[2]);
            // Integer division gives blocks of 2 x 3 pixels the same hash, so the marks are flecks
            // rather than single dots.
            if (Noise::hash(x / 2, y / 3, seed) < 0.16)
                colour = p.bark[3];
            c.set(x, y, colour);
        }
    }
    const int branches = int(10 * s);
    for (int k = 0; k < branches; ++k) {
        // Each branch climbs one row per step and moves outward one column every second step.
        c.set(u - 1 - k / 2, i0 + 6 - k, p.bark[4]);
        c.set(u + t + k / 2, i0 + 4 - k, p.bark[2]);
    }

    std::vector<Blob> blobs { { W * 0.5, H * 0.34, 22 * s } };
    SeededRNG rng { std::uint64_t(seed) };
    for (int i = 0; i < 9; ++i) {
        // Angle, distance and radius are drawn in this order for each blob. Reordering or adding a
        // draw changes every tree grown from an existing seed.
        double a = rng.realUpTo(0, 2 * std::numbers::pi);
        double d = rng.realThrough(10, 20);
        double r = rng.realThrough(10, 15);
        // Wider than tall: at scale 1 the farthest blob reaches 38 + 20 * 1.15 + 15 = 76, exactly
        // the canvas width.
        blobs.push_back({ W * 0.5 + d * s * std::cos(a) * 1.15, H * 0.34 + d * s * std::sin(a) * 0.85, r * s });
    }

    const double k = 6.5 * s;
    const auto lastShade = std::int64_t(p.leaves.size()) - 1;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!insideAny(blobs, x + 0.5, y + 0.5))
                continue;
            double X = x;
            double Y = y;
            // The canopy centre has tone 2.4; a pixel 20 left of it and 15 above gets 3.8. The
            // divisors do not follow the scale, so a larger tree spans more shades.
            double tone = ((X - W * 0.5) / 40 + (Y - H * 0.34) / 30) * -1.4 + 2.4;
            Feature cluster = nearestLeafCluster(X, Y, k, seed);
            // Within a cluster, pixels above the feature point get lighter and those far from it
            // darker, which makes each clump look rounded.
            auto index = std::int64_t(std::round(tone + ((cluster.distance / k) * -0.8 + cluster.dy * -2.2)));
            if (Noise::hash(x, y, Noise::seedPlus(seed, 5)) < 0.06)
                index -= 1;
            c.set(x, y, p.leaves[std::clamp<std::int64_t>(index, 0, lastShade)]);
        }
    }
    c.outline(p.leafOutline);
    PropArt art(canvas, int(W * 0.5), H - 5, { 8 * s, 0, 26 * s, 9 * s }, { 10 * s, 5 });
    art.sway = 0.45;
    return art;
}

PropArt pine(std::int64_t seed, double scale, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    const double s = scale;
    const int W = int(52 * s); // truncated
    const int H = int(84 * s);
    const double cx = W * 0.5;
    const int m = int(cx);
    auto canvas = std::make_shared<Canvas>(W, H);
    Canvas& c = *canvas;

    // At scale 1 the trunk covers rows 70 to 79 and columns 23 to 28, two columns for each of the
    // three wood shades.
    const int trunkTop = H - 4 - int(10 * s);
    for (int y = trunkTop; y <= H - 5; ++y) {
        for (int x = m - 3; x <= m + 2; ++x)
            c.set(x, y, x < m - 1 ? p.woodLight : (x > m ? p.woodDark : p.wood));
    }

    struct SnowPoint {
        int x, y;
    };
    std::vector<SnowPoint> snowPoints;
    const int base = (trunkTop + 2) - 4;
    for (int tier = 0; tier < 5; ++tier) {
        // Real divisions: integer ones would give every tier the same top.
        double top = (tier / 5.0) * base * 0.92 + 4;
        double bottom = top + (base / 5.0) * 1.55;
        double tierWidth = ((tier * 0.25) * 17 + 7) * s;
        // Points outside the canvas could never hold snow, so only columns inside are tracked.
        std::vector<bool> columnSeen(std::size_t(W), false);
        for (int y = int(top); y < std::min(int(bottom), H); ++y) {
            double f = (y - top) / (bottom - top);
            // Each row runs from a quarter of the tier's width at the top to the full width at the
            // bottom, with a little jitter per row.
            double hw = (0.75 * f + 0.25) * tierWidth + (Noise::hash(y, tier, seed) - 0.5) * 2;
            int left = int(cx - hw);
            int right = int(cx + hw);
            for (int x = left; x <= right; ++x) {
                // Very narrow rows skip the division, which would blow up as hw nears 0.
                double d = hw >= 1 ? (x - cx) / hw : x - cx;
                if (f > 0.85 && Noise::hash(x / 2, tier, Noise::seedPlus(seed, 3)) < 0.5)
                    continue; // the sawn lower edge
                // The upper left edge (d = -1, f = 0) gives 3.5, clamped to needle 3; the lower
                // right (d = 1, f = 1) gives -0.3 and takes needle 0.
                auto index = std::int64_t(std::round(d * -1.3 + 2.2 - f * 1.2));
                if (Noise::hash(x, y, Noise::seedPlus(seed, 1)) < 0.1)
                    index -= 1;
                c.set(x, y, p.needles[std::clamp<std::int64_t>(index, 0, 3)]);
                // Rows run downward, so the first pixel painted in a column is the tier's upper
                // surface, where snow can settle.
                if (x >= 0 && x < W && !columnSeen[std::size_t(x)]) {
                    columnSeen[std::size_t(x)] = true;
                    snowPoints.push_back({ x, y });
                }
            }
        }
    }

    // Runs once all tiers are painted; snow laid earlier would be covered by the next tier.
    // snowCap would not do here, as it reaches only the topmost surface of each column.
    if (paint.snow) {
        for (SnowPoint point : snowPoints) {
            if (!isNeedle(p, c.get(point.x, point.y)))
                continue;
            // n is 0 to 2, with more snow on the left. For n = 2 the rows are grassTip, capTop and
            // snowShade; for n = 0 just grassTip.
            int n = (point.x < cx - 2 ? 1 : 0) + (Noise::hash(point.x, point.y, Noise::seedPlus(seed, 4)) < 0.4 ? 1 : 0);
            for (int j = 0; j <= n; ++j) {
                if (!isNeedle(p, c.get(point.x, point.y + j)))
                    continue;
                c.set(point.x, point.y + j, j == 0 ? p.grassTip : (j == n ? p.snowShade : p.capTop));
            }
        }
    }
    c.outline(p.needleOutline);
    PropArt art(canvas, int(W * 0.5), H - 5, { 6 * s, 0, 18 * s, 6 * s }, { 8 * s, 5 });
    art.sway = 0.35;
    return art;
}

}
