/*
 * Makes small light textures, finds where art glows, and reworks finished pixels for water,
 * sunlight and softness. The functions keep no state between calls and need no set order. The
 * wading and relighting passes judge pixels by the canvas passed in and write to another, so a
 * changed pixel never sways the test of its neighbours. The blur instead works in place on a plane
 * of floats.
 */
#include "core/HalfWorld/Light/Lighting.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace dioravel::Lighting {

namespace {

RGBA colourBytes(Colour colour, std::uint8_t alpha)
{
    // The clamp comes before the cast because converting an out-of-range float to a byte is
    // undefined. The cast truncates: 0.5 gives 127.
    auto byte = [](float channel) { return std::uint8_t(std::clamp(channel * 255.0f, 0.0f, 255.0f)); };
    return { byte(colour[0]), byte(colour[1]), byte(colour[2]), alpha };
}

// One pass of the running-sum box blur over `count` samples `step` apart.
void blurLine(float* line, int count, std::ptrdiff_t step, int radius, std::vector<float>& scratch)
{
    scratch.resize(std::size_t(count));
    auto at = [&](int i) { return line[std::ptrdiff_t(std::clamp(i, 0, count - 1)) * step]; };
    float window = float(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        // Results wait in scratch because the sum must still subtract original samples that lie
        // behind i.
        scratch[std::size_t(i)] = sum / window;
        sum += at(i + radius + 1) - at(i - radius);
    }
    for (int i = 0; i < count; ++i)
        line[std::ptrdiff_t(i) * step] = scratch[std::size_t(i)];
}

}

Canvas glowTexture(int radius, Colour colour, double squash, double power)
{
    if (radius < 1)
        return Canvas(1, 1);
    int width = 2 * radius + 1;
    // Squash flattens the circle into an ellipse: radius 10 and squash 0.5 give 21 x 11 pixels. A
    // negative squash counts as 0 and leaves one row.
    int height = int(2 * radius * std::max(squash, 0.0)) + 1;
    double middle = (height - 1) / 2.0;
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = double(x - radius) / radius;
            // The small addend avoids dividing zero by zero when the texture is one row high.
            double dy = (y - middle) / (middle + 0.001);
            double d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1)
                continue;
            // Strength is rounded to tenths, so the glow fades in visible bands. At d 0.5 with
            // power 2, 0.25 becomes 0.3 and alpha 76; anything under 0.05 vanishes.
            double w = std::round(std::pow(1 - d, power) * 10) / 10;
            if (w > 0)
                canvas.px[std::size_t(y) * std::size_t(width) + std::size_t(x)] = colourBytes(colour, std::uint8_t(w * 255));
        }
    }
    return canvas;
}

Canvas sparkleTexture(Colour colour)
{
    Canvas canvas(5, 5);
    auto put = [&](int x, int y, std::uint8_t alpha) { canvas.px[std::size_t(y * 5 + x)] = colourBytes(colour, alpha); };
    put(2, 2, 255);
    for (auto [x, y] : { std::pair { 1, 2 }, { 3, 2 }, { 2, 1 }, { 2, 3 } })
        put(x, y, 150);
    put(0, 2, 60);
    put(4, 2, 60);
    return canvas;
}

std::vector<PropArt::Point> lightPoints(const PropArt& art)
{
    // Points given with the art win; pixels are searched only when there are none.
    if (!art.glow.empty())
        return art.glow;
    struct Cell {
        int x = 0, y = 0, count = 0;
    };
    std::map<int, Cell> cells;
    const Canvas& canvas = *art.canvas;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            RGBA p = canvas.get(x, y);
            // Accepts bright, nearly opaque, warm pixels: 255, 200, 100 passes, while white fails
            // because its blue is as strong as its red.
            if (p.a > 200 && p.r > 205 && p.g > 150 && p.r - p.b > 70 && p.g - p.b > 30) {
                // Pixels are pooled in 8 x 8 blocks, with the block row in the thousands: (20, 9)
                // gets key 1002. Keys stay distinct on canvases up to 8000 pixels wide.
                Cell& cell = cells[(y / 8) * 1000 + x / 8];
                cell.x += x;
                cell.y += y;
                ++cell.count;
            }
        }
    }
    // A block needs two matching pixels, so a lone bright one gives no light. The point is their
    // average position in whole pixels.
    std::vector<PropArt::Point> points;
    for (const auto& [key, cell] : cells)
        if (cell.count >= 2)
            points.push_back({ cell.x / cell.count, cell.y / cell.count });
    return points;
}

namespace {

constexpr std::uint8_t opaqueAlpha = 100; // above this a pixel counts as opaque

bool opaque(const Canvas& canvas, int x, int y)
{
    return canvas.get(x, y).a > opaqueAlpha;
}

// The index is not checked, so callers must keep x and y inside the canvas.
RGBA& pixelAt(Canvas& canvas, int x, int y)
{
    return canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)];
}

std::uint8_t scaled(std::uint8_t channel, double factor)
{
    return RGBA::channel(channel * factor);
}

}

Canvas wade(const Canvas& canvas, int footY, bool onlyWatery)
{
    Canvas copy = canvas;
    const int width = canvas.width();
    const int height = canvas.height();
    if (onlyWatery) {
        for (int y = std::max(footY - 6, 0); y <= std::min(footY + 4, height - 1); ++y)
            for (int x = 0; x < width; ++x) {
                RGBA& p = pixelAt(copy, x, y);
                // Clears clearly blue pixels: 60, 120, 150 goes, while a grey of equal channels
                // stays.
                if (p.a > 0 && p.b > p.r + 25 && p.g <= p.b + 10)
                    p = {};
            }
        return copy;
    }
    const int first = std::max(footY - 14, 0);
    const int last = std::min(footY + 3, height - 1);
    // Looks downward for the first sudden widening, such as a base under thin legs. If the
    // narrowest row so far has 4 opaque pixels, a row of 7 qualifies, since 7 exceeds 6.8.
    std::optional<int> waterline;
    int narrowest = 0;
    for (int y = first; y <= last && !waterline; ++y) {
        int count = 0;
        for (int x = 0; x < width; ++x)
            count += opaque(canvas, x, y);
        // Only a row below an opaque row can be the waterline: the cut reads the row above it.
        if (narrowest > 0 && count >= 6 && count > std::max(narrowest, 2) * 1.7)
            waterline = y;
        else if (count > 0)
            narrowest = narrowest == 0 ? count : std::min(narrowest, count);
    }
    if (!waterline)
        return copy;
    const int line = *waterline;
    // Marks the columns that are opaque just above the waterline; only these may continue below
    // it.
    std::vector<bool> marked(static_cast<std::size_t>(width));
    int left = -1, right = -1;
    for (int x = 0; x < width; ++x) {
        marked[std::size_t(x)] = opaque(canvas, x, line - 1);
        if (marked[std::size_t(x)]) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    int bottom = line;
    for (int y = line; y <= last; ++y) {
        for (int x = 0; x < width; ++x) {
            if (marked[std::size_t(x)] && opaque(canvas, x, y)) {
                bottom = y;
                continue;
            }
            // Once a column breaks it stays unmarked, so anything lower in it is cleared down to
            // the last searched row.
            marked[std::size_t(x)] = false;
            pixelAt(copy, x, y) = {};
        }
    }
    // With an empty row above the waterline no column was marked, and a ripple would have no
    // centre.
    if (left < 0)
        return copy;
    const RGBA ripple { 232, 244, 244, 120 };
    // The ripple reaches 3 pixels past the kept columns: left 10 and right 15 give radius 5.5
    // around 12.5.
    double radius = std::max((right - left) / 2.0 + 3, 4.0);
    for (int k = 0; k < 48; ++k) {
        double angle = k / 48.0 * 2 * std::numbers::pi;
        int x = int(std::round(std::cos(angle) * radius + (left + right) / 2.0));
        int y = bottom + int(std::round(1.6 * std::sin(angle)));
        // Drawing only on transparent pixels makes the ripple pass behind the art; the bounds test
        // drops points off the canvas.
        if (copy.contains(x, y) && copy.get(x, y).a == 0)
            pixelAt(copy, x, y) = ripple;
    }
    return copy;
}

Canvas relight(const Canvas& canvas, int footY)
{
    const int width = canvas.width();
    const int height = canvas.height();
    Canvas lit(width, height);
    auto solid = [&](int x, int y) { return canvas.get(x, y).a >= 100; };
    auto toward = [](std::uint8_t from, int to) { return RGBA::channel(from + (to - from) * 0.22); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            RGBA p = canvas.get(x, y);
            if (p.a == 0)
                continue;
            // Translucent and dark pixels, outlines for instance, keep their colour: a grey of 40
            // scores 400 and stays, one of 41 scores 410 and is lit.
            if (p.a <= 200 || 3 * p.r + 6 * p.g + p.b < 410) {
                pixelAt(lit, x, y) = p;
                continue;
            }
            // Light comes from the upper left: a pixel faces it when something two pixels that way
            // is open or off the canvas. Facing pixels with solid art to their right are warmed,
            // those with neither are darkened, and the rest keep their colour.
            bool facesSun = !(x >= 2 && y >= 2 && solid(x - 2, y) && solid(x - 2, y - 1) && solid(x, y - 2));
            bool backed = x + 2 < width && y + 1 < height && solid(x + 2, y) && solid(x + 2, y + 1);
            if (facesSun && backed) {
                p = { toward(p.r, 255), toward(p.g, 230), toward(p.b, 168), toward(p.a, 255) };
                p = { scaled(p.r, 1.06), scaled(p.g, 1.06), scaled(p.b, 1.06), p.a };
            } else if (!facesSun && !backed) {
                p = { scaled(p.r, 0.84), scaled(p.g, 0.84), scaled(p.b, 0.84), p.a };
            }
            // Darkens toward the ground on top of the sun shading: factor 0.96 four rows above the
            // foot, 0.8 at the foot, and less below it.
            if (footY - y <= 4) {
                double shade = (footY - y) * 0.04 + 0.8;
                p = { scaled(p.r, shade), scaled(p.g, shade), scaled(p.b, shade), p.a };
            }
            pixelAt(lit, x, y) = p;
        }
    }
    return lit;
}

void blur(std::vector<float>& plane, int width, int height, int radius)
{
    // A plane whose size does not match is left untouched, as the passes below index it unchecked.
    if (width <= 0 || height <= 0 || radius <= 0 || plane.size() != std::size_t(width) * std::size_t(height))
        return;
    std::vector<float> scratch;
    for (int y = 0; y < height; ++y)
        blurLine(plane.data() + std::size_t(y) * std::size_t(width), width, 1, radius, scratch);
    // Columns run over the already blurred rows, stepping a full width between samples; together
    // the passes make a square box blur.
    for (int x = 0; x < width; ++x)
        blurLine(plane.data() + x, height, width, radius, scratch);
}

}
