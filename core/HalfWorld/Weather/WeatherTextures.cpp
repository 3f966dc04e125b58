/*
 * Each picture is made the same way: size a canvas, set the pixels that belong to the shape,
 * return it. The soft pictures work out a strength for each pixel, round it to a few levels with
 * dithered and turn the level into opacity with levelAlpha; the small shapes come from tables or
 * direct sets. No state outlives a call, and variation comes only from the noise functions and a
 * generator seeded inside bolt, so equal arguments repeat the same picture.
 */
#include "core/HalfWorld/Weather/WeatherTextures.h"

#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string_view>
#include <vector>

namespace dioravel::WeatherTextures {

namespace {

// The 2 x 2 ordered dither by row parity, then column parity.
constexpr double dither[2][2] = { { 0, 0.5 }, { 0.75, 0.25 } };

// A strength 0 ... 1 as one of `steps` levels at pixel (x, y); 0 paints nothing.
double dithered(int x, int y, double strength, int steps)
{
    // With 3 steps and strength 0.5 the sum is 1.5 plus at most 0.7425, so one pixel in four
    // reaches 2/3 and the rest 1/3. The factor 0.99 keeps the 0.5 threshold just short of lifting
    // that sum to 2.
    return std::floor(0.99 * dither[y & 1][x & 1] + steps * strength) / steps;
}

// The alpha of a dithered level, truncated.
std::uint8_t levelAlpha(double level, double scale) { return std::uint8_t(level * 255 * scale); }

RGBA rgb(std::uint32_t colour, std::uint8_t alpha = 255)
{
    return { std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour), alpha };
}

}

Canvas shaft(int width, int height)
{
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Half a pixel of shift per row makes the bands lean: two rows down, the same point
            // lies one pixel further left.
            double e = std::fmod(x + 0.5 * y, 96.0) / 96;
            // The wide band peaks at 0.3 of the period and fades out at 0.14 and 0.46; the thin
            // one spans 0.67 to 0.77 at 0.8 of the strength. They never overlap.
            double wide = std::max(0.0, 1 - std::fabs(e - 0.3) / 0.16);
            double thin = 1 - std::fabs(e - 0.72) / 0.05;
            double v = thin >= 0 ? std::max(wide, 0.8 * thin) : wide;
            if (v <= 0)
                continue;
            double q = dithered(x, y, v, 3);
            if (q > 0)
                canvas.set(x, y, { 255, 200, 112, levelAlpha(q, 0.55) });
        }
    }
    return canvas;
}

Canvas aurora(int width, int height, std::int64_t seed)
{
    Canvas canvas(width, height);
    for (int x = 0; x < width; ++x) {
        // One full turn per 192 pixels. The second wave makes two turns and the hash takes x %
        // 192, so the curtain joins up with itself at multiples of 192.
        double p = x / 192.0 * 2 * std::numbers::pi;
        double centre = 10 * std::sin(1.7 * seed + p) + 0.55 * height + 4 * std::sin(2 * p + 0.6);
        double brightness = 0.55 + 0.45 * Noise::hash(x % 192, 0, Noise::seedPlus(seed, 40));
        for (int y = 0; y < height; ++y) {
            double u = (y - centre) / 12;
            // u counts units of 12 pixels from the edge, negative above it. Upward the light fades
            // over 2.6 units, about 31 pixels; downward it is gone within 6. Only the upper part
            // takes the column's brightness.
            double v = u < 0 ? std::max(0.0, u / 2.6 + 1) * brightness : 1 - 2 * u;
            if (v <= 0.08)
                continue;
            double q = dithered(x, y, v, 3);
            if (q <= 0)
                continue;
            std::uint8_t alpha = levelAlpha(q, 0.45);
            if (u < -1.6)
                canvas.set(x, y, { 154, 108, 255, alpha });
            else if (u < -0.8)
                canvas.set(x, y, { 60, 232, 200, alpha });
            else
                canvas.set(x, y, { 80, 255, 152, alpha });
        }
    }
    return canvas;
}

Canvas sunset(int height)
{
    Canvas canvas(8, height);
    // Never 0, so a canvas of a single row does not divide by zero.
    double last = height >= 3 ? height - 1 : 1;
    for (int y = 0; y < height; ++y) {
        double t = y / last;
        double k = 1 - t / 0.62;
        if (k <= 0)
            continue;
        std::uint32_t colour = t < 0.14 ? 0xff9a4a : t < 0.3 ? 0xff7e6a
                                                             : 0xf77aae;
        for (int x = 0; x < 8; ++x) {
            double q = dithered(x, y, k, 4);
            if (q > 0)
                canvas.set(x, y, rgb(colour, levelAlpha(q, 0.42)));
        }
    }
    return canvas;
}

Canvas heart(bool big, std::uint32_t main, std::uint32_t shade)
{
    static constexpr std::string_view bigRows[] = { ".##.##.", "#######", "#######", ".#####.", "..###..", "...#..." };
    static constexpr std::string_view smallRows[] = { ".#.#.", "#####", ".###.", "..#.." };
    // The two tables have different lengths, so one arm is spelled out as a span to give the
    // conditional a common type.
    std::span<const std::string_view> rows = big ? std::span<const std::string_view>(bigRows) : smallRows;
    int width = int(rows[0].size());
    int height = int(rows.size());
    Canvas canvas(width, height);
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            if (rows[std::size_t(r)][std::size_t(x)] != '#')
                continue;
            // In the big heart this is row 2 downward and columns 4 to 6; in the small one, row 1
            // downward and columns 3 and 4.
            bool shaded = r >= height / 2 - 1 && x > width / 2;
            canvas.set(x, r, rgb(shaded ? shade : main));
        }
    }
    // The highlight comes last because it replaces a pixel already filled in both shapes.
    canvas.set(1, 1, { 255, 255, 255, 230 });
    return canvas;
}

Canvas streak(bool steep)
{
    struct Dot {
        int x, y;
    };
    static constexpr Dot steepDots[] = { { 0, 0 }, { 0, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 5 }, { 2, 6 } };
    static constexpr Dot slantedDots[] = { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 3, 5 } };
    std::span<const Dot> dots = steep ? std::span<const Dot>(steepDots) : slantedDots;
    Canvas canvas(steep ? 3 : 4, steep ? 7 : 6);
    double n = double(dots.size());
    // The dots are listed from top to bottom and k counts from 1, so the seven steep dots run from
    // alpha 92 to 230. The canvas size above must cover the largest coordinates in the tables.
    for (std::size_t k = 1; k <= dots.size(); ++k)
        canvas.set(dots[k - 1].x, dots[k - 1].y, { 216, 228, 244, std::uint8_t(k / n * 160 + 70) });
    return canvas;
}

Canvas glint(bool big)
{
    int size = big ? 7 : 3;
    int c = size / 2;
    Canvas canvas(size, size);
    for (int i = 0; i < size; ++i) {
        int d = std::abs(i - c);
        if (d == 0)
            continue;
        RGBA colour { 255, 246, 216, std::uint8_t(d == 1 ? 230 : 120) };
        canvas.set(i, c, colour);
        canvas.set(c, i, colour);
    }
    canvas.set(c, c, { 255, 255, 255, 255 });
    return canvas;
}

Canvas bolt(int height, std::int64_t seed)
{
    constexpr int width = 64;
    Canvas canvas(width, height);
    SeededRNG rng(std::uint64_t(seed) + 1234);
    auto draw = [&rng](int n) { return int(rng.below(std::uint64_t(n))); };
    // The white core is set after its bluish sides. Callers clamp x to 1 ... 62 so that both sides
    // stay on the 64-pixel canvas.
    auto paint = [&canvas](int x, int y) {
        canvas.set(x - 1, y, { 159, 184, 255, 150 });
        canvas.set(x + 1, y, { 159, 184, 255, 150 });
        canvas.set(x, y, { 255, 255, 255, 255 });
    };

    std::vector<int> path;
    int x0 = 32;
    for (int u = 0; u < height;) {
        // The order of the draws is part of the picture: swapping these two lines changes the bolt
        // of a given seed. The added 2 keeps the length from being 0, which would stall the loop
        // and break the division below.
        int length = draw(5) + 2;
        int dx = draw(5) - 2;
        for (int i = 0; i < length; ++i) {
            int y = u + i;
            if (y >= height)
                continue;
            // Integer steps along the segment: from 32 with dx 2 and length 4 the rows get 32, 32,
            // 33, 33, and the next segment starts at 34.
            int x = std::clamp(x0 + i * dx / length, 1, 62);
            paint(x, y);
            // Overwrites the right side of the halo, making the main stroke two bright pixels wide
            // where a branch has one.
            canvas.set(x + 1, y, { 232, 240, 255, 255 });
            // One entry per painted row, in order, so path[y] is the stroke's x at row y; the
            // branches rely on this to start on the stroke.
            path.push_back(x);
        }
        u += length;
        x0 = std::clamp(x0 + dx, 2, 61);
    }

    // For a height of 100 the branches leave at rows 20, 45 and 70.
    int t = height / 5;
    for (int branch = 0; branch < 3 && t < int(path.size()); ++branch, t += height / 4) {
        int u = path[std::size_t(t)];
        int end = std::min(t + 14 + draw(21), height);
        // Drawn once per branch, so its segments share one lean instead of zigzagging like the
        // main stroke.
        int drift = rng.boolean() ? 0 : -4;
        for (int row = t; row < end;) {
            int g = draw(5) + 2;
            int e = draw(5) + drift;
            for (int c = 0; c < g; ++c) {
                // The end is tested only between segments, so the last one may run past it; this
                // test stops it at the bottom of the canvas.
                if (row + c < height)
                    paint(std::clamp(u + e * c / g, 1, 62), row + c);
            }
            u = std::clamp(u + e, 2, 61);
            row += g;
        }
    }
    return canvas;
}

Canvas fog()
{
    Canvas canvas(240, 90);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 240; ++x) {
            double rx = (x - 120) / 118.0;
            double ry = (y - 45) / 43.0;
            // Without the noise, f is 0 at the centre and 1 on an ellipse 118 pixels wide and 43
            // high to each side; the noise shifts that rim in and out.
            double f = (Noise::value(x / 18.0, y / 9.0, 91) - 0.5) * 0.7 + rx * rx + ry * ry;
            // The outermost ring, 0.82 to 1, paints every other pixel like a chessboard to soften
            // the border.
            std::uint8_t alpha = f < 0.35 ? 170 : f < 0.6 ? 125
                : f < 0.82                                ? 80
                : f < 1 && (x + y) % 2 == 0               ? 80
                                                          : 0;
            if (alpha)
                canvas.set(x, y, { 238, 242, 248, alpha });
        }
    }
    return canvas;
}

Canvas splash()
{
    Canvas canvas(5, 2);
    canvas.set(0, 0, { 220, 230, 244, 200 });
    canvas.set(4, 0, { 220, 230, 244, 200 });
    for (int x = 1; x <= 3; ++x)
        canvas.set(x, 1, { 196, 210, 230, 180 });
    return canvas;
}

}
