/*
 * Grows a broadleaf tree in two stages: treeShape() makes every random draw and settles the
 * geometry, then tree() paints it. Branches are stored as an angle and a step count, and
 * walkBranch() replays them, first to place leaf clusters on the tips and later to paint the wood
 * beneath them. Painting runs from back to front: a dark crown underlay, trunk, branches, leaf
 * clusters, glints, roots and last the outline. The shape is measured in pixels with y growing
 * downward, so up is negative.
 */
#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel::Greenery {

namespace {

// The length of the light direction (-0.55, -0.68, 0.5).
constexpr double lightLength = 1.0074224535913423;
// Bounds the search for free places in the crown. When it runs out, the tree keeps the clusters it
// has instead of looping on.
constexpr int fillAttempts = 600;

// Measures of one crown variant before scaling. The trunk width is the full width, halved in
// trunkHalfWidth(), and the spread is the angle in radians between the first and last branch.
// There must be at least two branches, because treeShape() divides by one less than their number.
struct Crown {
    double rx, ry;
    double trunkWidth;
    double trunkLength;
    int branches;
    double spread;
};

constexpr Crown crowns[4] { { 30, 27, 8, 18, 4, 2.2 }, { 22, 34, 6.5, 18, 4, 1.2 }, { 38, 23, 8, 24, 5, 2.2 }, { 31, 26, 8, 18, 4, 2.2 } };

// Variant 2 is flattened below the centre, variant 3 pulled in on its right.
bool inCrown(const TreeShape& t, double px, double py, double factor)
{
    // The factor resizes the ellipse about its centre: 0.8 tests against a crown of four fifths
    // the size. The variant tweaks enlarge the distance, which shrinks the shape, so variant 3
    // reaches only 1 / 1.25 = 80% of rx on its right and variant 2 only two thirds of ry below the
    // centre.
    double nx = (px - t.cx) / (factor * t.rx);
    double ny = (py - t.cy) / (factor * t.ry);
    if (t.variant == 3 && px > t.cx) {
        ny *= 1.05;
        nx *= 1.25;
    }
    if (t.variant == 2 && py > t.cy)
        ny *= 1.5;
    return nx * nx + ny * ny <= 1;
}

// The trunk starts inside the crown, a quarter of its radius below the centre, so that the leaves
// can cover the join.
double trunkTop(const TreeShape& t) { return t.cy + 0.25 * t.ry; }
double trunkHalfWidth(const TreeShape& t, double scale) { return crowns[t.variant].trunkWidth * scale * 0.5; }

struct Spot {
    double x, y;
};

// Walks branch i from the top of the trunk, calling step(j, x, y) after each move; returns the tip.
template<typename Step>
Spot walkBranch(const TreeShape& t, int i, Step&& step)
{
    // The path depends only on the shape and i, so treeShape() and paintBranches() reach the same
    // tip. The branch must already be stored at index i.
    const TreeShape::Branch& branch = t.branches[std::size_t(i)];
    double x = t.cx;
    double y = trunkTop(t) + 3;
    for (int j = 0; j < branch.steps; ++j) {
        y += std::sin(branch.angle);
        // The sine adds a slight sideways wobble, and i shifts its phase so that branches don't
        // bend in step.
        x += std::cos(branch.angle) + 0.25 * std::sin(0.4 * j + i);
        step(j, x, y);
    }
    return { x, y };
}

void paintTrunk(Canvas& c, const TreeShape& t, const Houses::Ramp& bark, std::int64_t seed, double scale)
{
    const double ty = trunkTop(t);
    const int top = int(ty);
    const int base = t.height - 4;
    const double hw = trunkHalfWidth(t, scale);
    for (int y = top; y < base; ++y) {
        const double f = (y - ty) / (base - ty);
        // Half width grows from 75% to 100% of hw down the trunk. With hw = 4 and scale 1 it
        // starts at 3 and, with the flare, nears 6.1 at the foot.
        double w = (0.25 * f + 0.75) * hw;
        if (f > 0.85)
            w += (f - 0.85) * 14 * scale; // the flare at the foot
        const int x0 = int(std::round(t.cx - w));
        const int x1 = int(std::round(t.cx + w));
        for (int x = x0; x < x1; ++x) {
            const double d = (x + 0.5 - (t.cx - w)) / (2 * w);
            // The light comes from the left, so shades fall from 4 to 1 across the trunk. The
            // noise below can take off one more, which leaves 0 as the lowest index before the top
            // rows are darkened.
            int index = d < 0.25 ? 4 : (d < 0.55 ? 3 : (d < 0.8 ? 2 : 1));
            // Noise is stretched far more along y than along x, which draws it out into upright
            // streaks of bark.
            if (Noise::value(x / 1.6, y / 6.0, seed + 1) > 0.7)
                index -= 1;
            if (y < top + 5)
                index = std::max(0, index - 2);
            c.set(x, y, bark[std::size_t(index)]);
        }
    }
}

void paintBranches(Canvas& c, const TreeShape& t, const Houses::Ramp& bark, double scale)
{
    const double hw = trunkHalfWidth(t, scale);
    for (int i = 0; i < int(t.branches.size()); ++i) {
        const int steps = t.branches[std::size_t(i)].steps;
        walkBranch(t, i, [&](int j, double x, double y) {
            const double s = double(j) / steps;
            // The radius tapers from the trunk toward the tip: with hw = 4 it runs from 3.8 down
            // to almost 0.6. The callback runs only for branches with at least one step, so the
            // division by steps holds.
            const double r = (1 - s) * hw * 0.8 + 0.6;
            for (int py = int(y - r); py <= int(y + r); ++py) {
                for (int px = int(x - r); px <= int(x + r); ++px) {
                    const double dx = px + 0.5 - x;
                    const double dy = py + 0.5 - y;
                    if (dx * dx + dy * dy <= r * r)
                        c.set(px, py, px < x ? bark[1] : bark[0]);
                }
            }
            // Twigs leave every seventh step and switch sides. On a branch of 24 steps, step 4 is
            // too near the trunk, step 11 grows one to the right and step 18 one to the left.
            if (j % 7 == 4 && s > 0.3) {
                const int direction = j % 14 == 4 ? -1 : 1;
                for (int k = 0; k < 4; ++k)
                    c.set(int(x + direction * k), int(y - 0.8 * k), bark[1]);
            }
        });
    }
}

// Each blob is shaded as a small lit sphere with a cell-noise leaf texture and a ragged rim.
void paintCanopy(Canvas& c, const TreeShape& t, const std::array<RGBA, 8>& leaf, std::int64_t seed, double scale)
{
    const double cellSize = 4 * scale;
    for (std::size_t k = 0; k < t.blobs.size(); ++k) {
        const TreeShape::Blob& b = t.blobs[k];
        const double vx = (b.x - t.cx) / t.rx;
        const double vy = (b.y - t.cy) / t.ry;
        // Clusters up and to the left in the crown get lighter, those below the centre or deep in
        // the middle darker. At vx = vy = -0.5 the lift is 0.9 and the shade 0; at vx = vy = 0.5
        // they are -0.9 and 0.585, about two and a half leaf shades apart.
        const double lift = 1.2 * (-0.7 * vx - 0.8 * vy);
        const double shade = 1.3 * (0.9 * std::max(0.0, vy) + 1.2 * std::max(0.0, 0.5 - std::sqrt(vx * vx + vy * vy)));
        const double phase = 1.7 * double(k);
        for (int y = int(b.y - b.r - 2); y <= int(b.y + b.r + 2); ++y) {
            for (int x = int(b.x - b.r - 2); x <= int(b.x + b.r + 2); ++x) {
                if (!c.contains(x, y))
                    continue; // nothing would show
                const double dx = (x + 0.5 - b.x) / b.r;
                const double dy = (y + 0.5 - b.y) / b.r;
                const double ang = std::atan2(dy, dx);
                // The sine multiples of the angle are whole numbers, so the rim closes without a
                // seam where atan2 jumps from pi to -pi. Adding 40 keeps the hash input positive,
                // so truncation cuts the circle into even slices instead of one double slice
                // around zero.
                const double edge = 1 + 0.12 * std::sin(9 * ang + phase) + 0.08 * std::sin(17 * ang + 3 * phase)
                    + 0.18 * (Noise::hash(std::int64_t(10 * ang + 40), std::int64_t(k), seed) - 0.5);
                const double dist = std::sqrt(dx * dx + dy * dy);
                if (dist > edge)
                    continue;
                const double q = dist / edge;
                const double nz = std::sqrt(std::max(0.0, 1 - q * q));
                const double lambert = std::max(0.0, (-0.55 * dx - 0.68 * dy + 0.5 * nz) / lightLength);
                const Noise::Cell cell = Noise::cell(x + 0.5, y + 0.5, cellSize, seed + std::int64_t(k));
                // The tone is a position in the leaf ramp before rounding. Light alone moves it
                // from 0.9 at a lambert of 0 to 6.1 at 1; the other terms can push it past either
                // end, hence the clamp when it is used.
                double tone = 0.9 + 5.2 * lambert + 0.9 * (-1.1 * cell.offsetY / cellSize - 0.4 * cell.nearest / cellSize) + lift - shade;
                // A pixel almost as near to the second cell point as to the first lies on a border
                // between two leaves.
                if (q > 0.35 && cell.second - cell.nearest < 0.5)
                    tone -= 1; // leaf cell borders
                if (dy > -0.3 && (edge - dist) * b.r < 1.2)
                    tone -= 1.8; // the shaded rim, except along the top
                c.set(x, y, leaf[std::size_t(std::clamp(int(std::floor(tone)), 0, 7))]);
            }
        }
    }
}

}

std::array<RGBA, 8> leafRamp(const PaintContext& paint)
{
    const auto& leaves = paint.palette.leaves;
    // The palette's leaf n lands at index n + 1. tree() relies on the last two places when it
    // turns leaf[6] into leaf[7].
    return { leaves[0].mix({ 14, 20, 24, 255 }, 0.45), leaves[0], leaves[1], leaves[2], leaves[3], leaves[4], leaves[5],
        leaves[5].mix({ 255, 242, 176, 255 }, 0.4) };
}

TreeShape treeShape(std::int64_t seed, double scale)
{
    // All draws come from this one generator in a fixed order. Adding, dropping or moving a draw
    // changes everything after it, and so the look of existing seeds.
    SeededRNG rng { std::uint64_t(seed) * 625341585u + 3 };
    TreeShape t;
    t.variant = int(seed % 4);
    const Crown& crown = crowns[t.variant];
    t.rx = crown.rx * scale * rng.realThrough(0.9, 1.08);
    t.ry = crown.ry * scale * rng.realThrough(0.9, 1.08);
    t.width = int(2 * t.rx) + 18; // truncated
    t.height = int(2 * t.ry + crown.trunkLength * scale) + 10;
    t.cx = 0.5 * t.width - (t.variant == 3 ? 4 : 0);
    t.cy = t.ry + 7;

    const double lo = 8.5 * scale;
    const double hi = 12.5 * scale;
    // The wide, low variant 2 measures its branches by the crown's width: 0.85 * 38 gives about 32
    // steps, where its height would give about 21.
    const double branchBase = t.variant == 2 ? 0.85 * t.rx : 0.9 * t.ry;
    for (int i = 0; i < crown.branches; ++i) {
        // Branches fan out evenly around straight up before the random tilt. Four branches with a
        // spread of 2.2 sit at about -1.1, -0.37, 0.37 and 1.1 from the vertical.
        const double angle = (double(i) / (crown.branches - 1) - 0.5) * crown.spread - std::numbers::pi / 2 + rng.realThrough(-0.2, 0.2);
        const int steps = int(branchBase * rng.realThrough(0.75, 1.0)); // truncated
        t.branches.push_back({ angle, steps });
        const Spot tip = walkBranch(t, i, [](int, double, double) {});
        t.blobs.push_back({ tip.x, tip.y - 2, rng.realThrough(lo, hi) });
    }
    // Two large clusters near the centre cover the middle, which the random fill below leaves out.
    t.blobs.push_back({ t.cx + rng.realThrough(-3, 3), t.cy - 0.15 * t.ry, 0.9 * hi });
    t.blobs.push_back({ t.cx + rng.realThrough(-4, 4), t.cy + 0.3 * t.ry, 0.85 * hi });

    // The target counts the clusters already placed. At scale 1 it is 15, so a tree with four
    // branches, which has 6 by now, gets up to 9 more; at scale 0.75 it is 10.
    const std::size_t target = std::size_t(int(10 * scale * scale) + 5);
    for (int attempt = 0; attempt < fillAttempts && t.blobs.size() < target; ++attempt) {
        const double th = rng.realThrough(0, 2 * std::numbers::pi);
        // The square root spreads candidates evenly by area, and starting at 0.25 keeps d at 0.5
        // or more.
        const double d = std::sqrt(rng.realThrough(0.25, 1.0));
        const double bx = t.cx + 0.82 * d * t.rx * std::cos(th);
        const double by = t.cy + 0.82 * d * t.ry * std::sin(th);
        // Candidates reach at most 0.82 of each radius, so a plain ellipse passes them all. The
        // test matters for variants 2 and 3, whose shapes are pulled in.
        if (!inCrown(t, bx, by, 0.9))
            continue;
        double r = rng.realThrough(lo, hi);
        if (d > 0.8)
            r *= 0.85;
        // Clusters may sit closer toward the rim: a radius of 10 asks for 9.5 pixels at d = 0.5
        // but 8 at d = 0.7.
        const double spacing = d < 0.6 ? 0.95 * r : 0.8 * r;
        const bool crowded = std::any_of(t.blobs.begin(), t.blobs.end(), [&](const TreeShape::Blob& b) { return std::hypot(b.x - bx, b.y - by) < spacing; });
        if (!crowded)
            t.blobs.push_back({ bx, by, r });
    }
    // Lower clusters are painted later and overlap those above. The order also sets each cluster's
    // index, which seeds its rim and leaf texture, so ties keep the order in which they were
    // drawn.
    std::stable_sort(t.blobs.begin(), t.blobs.end(), [](const TreeShape::Blob& a, const TreeShape::Blob& b) { return a.y < b.y; });

    const int glints = int(18 * scale);
    for (int i = 0; i < glints; ++i) {
        const double fx = rng.realThrough(0.1, 0.8);
        const double fy = rng.realThrough(0.1, 0.8);
        t.glints.push_back({ int(t.cx - fx * t.rx), int(t.cy - fy * t.ry) });
    }
    return t;
}

PropArt tree(std::int64_t seed, double scale, const PaintContext& paint)
{
    const TreeShape t = treeShape(seed, scale);
    const int base = t.height - 4;
    auto canvas = std::make_shared<Canvas>(t.width, t.height);
    Canvas& c = *canvas;
    const std::array<RGBA, 8> leaf = leafRamp(paint);
    const Houses::Ramp bark = Houses::ramp(RGBA { 110, 78, 52, 255 }.mix(paint.palette.bark[2], 0.25), 6);

    // A dark, slightly smaller crown goes down first, so that gaps between clusters show deep
    // foliage instead of holes.
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            if (inCrown(t, x + 0.5, y + 0.5, 0.8))
                c.set(x, y, Noise::hash(x, y, seed) < 0.2 ? leaf[1] : leaf[0]);
        }
    }
    paintTrunk(c, t, bark, seed, scale);
    paintBranches(c, t, bark, scale);
    paintCanopy(c, t, leaf, seed, scale);
    for (PropArt::Point p : t.glints) {
        // Glints touch only pixels that ended up in exactly the lightest palette leaf, so none
        // lands on bark, shade or empty canvas. The bounds test comes before the pixel is read.
        if (c.contains(p.x, p.y) && c.get(p.x, p.y).a != 0 && c.get(p.x, p.y) == leaf[6])
            c.px[std::size_t(p.y) * std::size_t(t.width) + std::size_t(p.x)] = leaf[7];
    }

    struct Root {
        double direction, length;
    };
    const double hw = trunkHalfWidth(t, scale);
    // Each root runs outward from the trunk's edge and drops one row after three pixels. At scale
    // 1 the right one has six, three on each row.
    for (Root root : { Root { -1, 5 }, Root { 1, 6 }, Root { -0.4, 3 } }) {
        const int n = int(root.length * scale);
        for (int j = 0; j < n; ++j)
            c.set(int(t.cx + root.direction * (hw + j)), j < 3 ? base - 1 : base, root.direction < 0 ? bark[3] : bark[1]);
    }

    c.outline(paint.palette.leafOutline.mix({ 16, 20, 12, 255 }, 0.4));
    PropArt art(canvas, int(t.cx), base, { 8 * scale, 0, 0.9 * t.rx, 8 * scale }, { 10 * scale, 5 });
    art.sway = 0.4;
    return art;
}

}
