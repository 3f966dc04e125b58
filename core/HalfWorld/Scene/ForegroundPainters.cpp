/*
 * Paints the plants, stones and sweets of the foreground strip pixel by pixel. Shapes are tested
 * in coordinates scaled to their own radius or traced step by step, then shaded from a ramp
 * darkened to the strip's mood. Pixels pass through put, which wraps columns so that an element
 * crossing one side edge continues at the other and the strip can repeat. The random painters
 * share the caller's generator, so the number and order of draws in one element decide how the
 * following ones look.
 */
#include "core/HalfWorld/Scene/ForegroundPainters.h"

#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace dioravel::ForegroundHD::Painters {

namespace {

constexpr double pi = std::numbers::pi;

// Truncation toward zero, as positions become pixels.
int cell(double value) { return int(value); }

template<std::size_t N>
std::array<RGBA, N> scaledAll(const std::array<RGBA, N>& ramp, double f)
{
    std::array<RGBA, N> out;
    std::ranges::transform(ramp, out.begin(), [f](RGBA c) { return c.scaled(f); });
    return out;
}

// The copy into the six-slot array has no bounds check, so the ramp must not hold more entries
// than the 6 asked for.
std::array<RGBA, 6> scaledRamp(RGBA base, double f)
{
    Houses::Ramp ramp = Houses::ramp(base, 6);
    std::array<RGBA, 6> out;
    std::ranges::transform(ramp, out.begin(), [f](RGBA c) { return c.scaled(f); });
    return out;
}

struct Blob {
    double x, y, r;
};

}

void put(Canvas& canvas, int column, int row, RGBA colour)
{
    const int w = canvas.width();
    if (row < 0 || row >= canvas.height() || w < 1)
        return;
    // The remainder of a negative column is negative in C++, hence the added width: column -3 on a
    // width of 40 becomes 37. The guard above keeps w from being zero here.
    canvas.set(((column % w) + w) % w, row, colour);
}

// Builds the bush from one large blob and a crowd of smaller ones, 18 of them for r = 14. The ramp
// must not be empty, because its last index bounds the shading level.
void bush(Canvas& canvas, double x, double r, int h, std::span<const RGBA> ramp, RGBA glow, SeededRNG& rng, bool snowy, const PaintContext& paint)
{
    const double cy = h - 0.55 * r;
    std::vector<Blob> blobs { { x, cy, 0.75 * r } };
    const int extra = cell(r * r / 14) + 4;
    for (int i = 0; i < extra; ++i) {
        // Angles from pi to 2 pi have a sine of zero or less, so the small blobs sit level with
        // the core or above it. Separate statements fix the order of the three draws.
        const double a = rng.realThrough(pi, 2 * pi);
        const double t = rng.realThrough(0.2, 0.9);
        const double k = rng.realThrough(0.3, 0.5);
        blobs.push_back({ x + t * r * std::cos(a) * 1.4, cy + t * r * std::sin(a) * 0.9, k * r });
    }
    // Higher blobs are painted first, so lower ones overlap them. The stable sort keeps ties in
    // draw order and the result repeatable.
    std::ranges::stable_sort(blobs, {}, &Blob::y);
    const int last = int(ramp.size()) - 1;
    const RGBA snowTop = paint.palette.capTop.scaled(0.85);
    for (const Blob& b : blobs) {
        for (int y = cell(b.y - b.r - 1); y <= cell(b.y + b.r + 1); ++y) {
            for (int c = cell(b.x - b.r - 1); c <= cell(b.x + b.r + 1); ++c) {
                const double u = (c + 0.5 - b.x) / b.r, v = (y + 0.5 - b.y) / b.r;
                const double d = std::sqrt(u * u + v * v);
                // The rim ripples in eight lobes between 0.86 and 1.14 of the radius; b.x shifts
                // the phase so that neighbouring blobs differ.
                const double e = 1 + 0.14 * std::sin(8 * std::atan2(v, u) + b.x);
                if (d > e)
                    continue;
                // Light comes from the upper left: at u = v = -0.5 the sum before noise is 3.55,
                // at u = v = 0.5 it is 0.85.
                int level = int(std::floor(0.8 * Noise::hash(c, y, 3) + 1.8 * (-0.6 * u - 0.9 * v) + 2.2));
                const double inner = (e - d) * b.r;
                // inner is the depth inside the rim in pixels. Darkening the lower rim sets a blob
                // off from those behind it.
                if (v > 0 && inner < 1.2)
                    level -= 2;
                RGBA colour = ramp[std::size_t(std::clamp(level, 0, last))];
                if (snowy && v < -0.35)
                    colour = snowTop;
                // Comes after the snow so that the lit rim tints snow as well as leaves.
                if (v < -0.35 && u < 0.45 && inner < 1.4)
                    colour = colour.mix(glow, 0.55);
                put(canvas, c, y, colour);
            }
        }
    }
}

// Takes no generator, so a rock costs only the draws its caller makes for size and place.
void rock(Canvas& canvas, double x, double r, int h, RGBA base, double f, RGBA glow, bool snowCap, const PaintContext& paint)
{
    const auto ramp = scaledRamp(base, f);
    const int top = cell(h - 1.3 * r);
    if (top == h)
        return;
    const int cx = cell(x);
    const RGBA capColour = paint.palette.capTop.scaled(0.9);
    for (int y = top; y < h; ++y) {
        for (int dx = cell(-1.2 * r); dx <= cell(1.2 * r); ++dx) {
            // The shape is centred 0.35 r above the ground with a half-height of 0.95 r, so its
            // lower part is cut off at h and the rock looks sunk in. For r = 20 the centre is 7
            // above ground and the top 26. The exponent 2.4 makes the sides squarer than an
            // ellipse.
            const double v = (y - h + 0.35 * r) / (0.95 * r), u = dx / (1.2 * r);
            if (std::pow(std::abs(u), 2.4) + v * v > 1)
                continue;
            // Three facets, lit on the left and dark on the right, before noise and height adjust
            // them.
            const double b = u < -0.2 ? 3.5 : (u > 0.35 ? 1.5 : 2.5);
            int level = int(std::floor(0.6 * Noise::hash(dx, y, 9) + b - 1.4 * v)) + (v < -0.7 ? 1 : 0);
            RGBA colour = ramp[std::size_t(std::clamp(level, 0, 5))];
            if (v < -0.75 && u < 0.3)
                colour = snowCap ? capColour : colour.mix(glow, 0.5);
            put(canvas, cx + dx, y, colour);
        }
    }
}

// Paints two to four stalks, seven columns apart and four or five wide, running the full height.
// The leaf rows are drawn below h / 2, so h must be at least 2 for that range to hold anything.
void bamboo(Canvas& canvas, double x, int h, double shade, SeededRNG& rng, const PaintContext& paint)
{
    const auto ramp = scaledRamp({ 122, 154, 58, 255 }, shade);
    const RGBA leaf = Greenery::leafRamp(paint)[3].scaled(shade);
    const int stalks = int(rng.below(3)) + 2;
    for (int s = 0; s < stalks; ++s) {
        const int left = cell(x) + 7 * s - 8;
        const int w = int(rng.below(2)) + 4;
        for (int y = 0; y < h; ++y) {
            for (int i = 0; i < w; ++i)
                put(canvas, left + i, y, i == 0 ? ramp[4] : (i == w - 1 ? ramp[1] : ramp[2]));
            // The shift by 5 s staggers the joints: stalk 0 has them at rows 0, 14 and 28, stalk 1
            // at 9 and 23.
            if ((y + 5 * s) % 14 == 0) {
                for (int c = left - 1; c <= left + w; ++c)
                    put(canvas, c, y, ramp[0]);
            }
        }
        for (int g = 0; g < 10; ++g) {
            const int ly = int(rng.below(std::uint64_t(h / 2)));
            const int dir = g % 2 == 0 ? 1 : -1;
            for (int k = 0; k < 7; ++k)
                put(canvas, left + w / 2 + dir * k, ly + k / 2, leaf);
        }
    }
}

void dryGrass(Canvas& canvas, double x, int h, double shade, SeededRNG& rng)
{
    const RGBA straw = RGBA { 184, 154, 90, 255 }.scaled(shade);
    const RGBA tip = straw.scaled(1.25);
    for (int i = 0; i < 9; ++i) {
        const double bx = x - 9 + 2 * i;
        const double length = rng.realThrough(8, 18);
        const int top = cell(h - length);
        for (int y = top; y < h; ++y) {
            // Blades lean alternately right and left, in proportion to height above ground: 18
            // rows up the shift is 2.7 columns.
            const double offset = (h - y) * 0.15 * (i % 2 == 1 ? -1 : 1);
            put(canvas, cell(bx + offset), y, y < top + 2 ? tip : straw);
        }
    }
}

void frond(Canvas& canvas, double x, int h, double shade, RGBA glow, SeededRNG& rng, const PaintContext& paint)
{
    const auto ramp = scaledAll(Greenery::leafRamp(paint), shade);
    const RGBA shine = ramp[4].mix(glow, 0.5);
    for (int i = 0; i < 5; ++i) {
        const double jitter = rng.realThrough(-0.1, 0.1);
        const double length = rng.realThrough(26, 40);
        const int n = cell(length);
        // The five ribs fan from about 0.5 to 2.5 radians, from low on the right over the top to
        // low on the left.
        const double a = 0.5 + 0.5 * i + jitter;
        const double s = std::sin(a), c = std::cos(a);
        for (int j = 0; j < n; ++j) {
            const double along = j / length;
            // The squared term bends the rib down, by 3.5 rows at half length and nearly 14 at the
            // tip.
            const double px = x + c * j, py = h - s * j + along * along * 14;
            put(canvas, cell(px), cell(py), ramp[2]);
            // Leaflets shorten toward the tip. They grow at right angles to the rib's starting
            // direction, and the 0.6 k below makes them hang.
            const int L = cell((1 - along) * 5);
            for (int k = 1; k <= L + 1; ++k) {
                put(canvas, cell(px - s * k), cell(py - c * k + 0.6 * k), k == 1 ? ramp[3] : ramp[1]);
                put(canvas, cell(px + s * k), cell(py + c * k + 0.6 * k), k == 1 ? ramp[2] : ramp[0]);
            }
            if (j % 3 == 0)
                put(canvas, cell(px), cell(py) - 1, shine);
        }
    }
}

void reeds(Canvas& canvas, double x, int h, double shade, SeededRNG& rng, const PaintContext& paint)
{
    const auto ramp = scaledAll(Greenery::leafRamp(paint), shade);
    const RGBA head = RGBA { 74, 48, 32, 255 }.scaled(shade);
    for (int o = 0; o < 9; ++o) {
        const double rx = x - 11 + 2.5 * o;
        const double length = rng.realThrough(16, 34);
        const int top = cell(h - length);
        for (int y = top; y < h; ++y) {
            const double offset = (h - y) * 0.1 * (o % 2 == 1 ? -1 : 1);
            put(canvas, cell(rx + offset), y, y < top + 2 ? ramp[4] : ramp[1]);
        }
        if (o % 3 == 0) {
            for (int k = 0; k < 4; ++k)
                put(canvas, cell(rx), top - k, head);
        }
    }
}

void candy(Canvas& canvas, double x, int h, double shade, SeededRNG& rng)
{
    constexpr std::array<RGBA, 4> colours { { { 255, 106, 154, 255 }, { 106, 216, 168, 255 }, { 255, 184, 74, 255 }, { 154, 122, 240, 255 } } };
    const RGBA colour = colours[rng.below(4)];
    const double r = rng.realThrough(12, 20);
    // Colour, radius and shape are drawn before the branch, so both sweets use up the same draws
    // and later elements do not depend on the shape.
    const bool gumdrop = rng.boolean(); // bit 17 clear
    const int cx = cell(x);
    if (gumdrop) {
        const auto ramp = scaledRamp(colour, shade + 0.1);
        const RGBA sugar = RGBA { 255, 246, 232, 255 }.scaled(shade + 0.2);
        for (int y = cell(h - 1.2 * r); y < h; ++y) {
            for (int dx = cell(-r); dx <= cell(r); ++dx) {
                const double v = (y - h) / (1.2 * r), u = dx / r;
                if (u * u + v * v > 1)
                    continue;
                const int level = std::clamp(cell(3 - 1.6 * u - 0.8 * v), 0, 5);
                put(canvas, cx + dx, y, Noise::hash(dx, y, 5) < 0.05 ? sugar : ramp[std::size_t(level)]);
            }
        }
        return;
    }
    const double cy = h - 0.6 * r;
    for (int y = cell(cy - r); y < h; ++y) {
        for (int dx = cell(-r); dx <= cell(r); ++dx) {
            const double u = dx / r, v = (y - cy) / r;
            const double d = std::sqrt(u * u + v * v);
            if (d > 1)
                continue;
            // Distance added to angle winds the stripes into a spiral. A full turn spans eight
            // bands, an even number, so the colours still match where atan2 jumps from pi to -pi.
            const int band = cell((6 * d + std::atan2(v, u) + pi) / (pi / 4));
            const RGBA base = band % 2 == 1 ? RGBA { 255, 246, 246, 255 } : colour;
            put(canvas, cx + dx, y, base.scaled(shade + 0.15 - 0.1 * v));
        }
    }
}

namespace {

struct Limb {
    Canvas& canvas;
    RGBA light, dark;
    SeededRNG& rng;

    // Walks one limb a pixel at a time, then forks from the point and angle it reached. Depth 2
    // gives seven limbs in total, and the first fork is finished, draws included, before the
    // second starts.
    void operator()(int depth, double x, double y, double angle, double length, double thickness)
    {
        for (int n = 0; n < cell(length); ++n) {
            // Tapers the limb: with thickness 4 and length 20 it is 4 wide at n = 0, 2 at n = 10
            // and 1 at the end.
            const int width = int(std::ceil(std::max((1 - n / length) * thickness, 1.0)));
            const int row = cell(y);
            if (row >= 0 && row < canvas.height()) {
                put(canvas, cell(x), row, light);
                for (int i = 1; i < width; ++i)
                    put(canvas, cell(x) + i, row, dark);
            }
            // Drawn even when the row is off the canvas, so clipping does not change the random
            // sequence.
            const double wobble = rng.realThrough(-0.18, 0.18);
            x += std::cos(angle);
            y -= std::sin(angle);
            angle += wobble;
        }
        if (depth > 0) {
            (*this)(depth - 1, x, y, angle + 0.6, length * 0.6, thickness * 0.6);
            (*this)(depth - 1, x, y, angle - 0.5, length * 0.55, thickness * 0.55);
        }
    }
};

}

void deadBranch(Canvas& canvas, double x, int h, double shade, SeededRNG& rng)
{
    Limb limb { canvas, RGBA { 106, 90, 72, 255 }.scaled(shade + 0.1), RGBA { 58, 48, 40, 255 }.scaled(shade + 0.1), rng };
    // The range surrounds pi / 2, which is straight up, so the trunk leans only slightly.
    const double angle = rng.realThrough(1.2, 1.9);
    limb(2, x, double(h), angle, 0.7 * h, 4);
}

}
