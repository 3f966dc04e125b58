/*
 * Makes the textures, relit sprites and shadow layer of a scene, and finds the spots on a map for
 * lava glow and open water. litProp passes a sprite through wade and then relight, so the lighting
 * sees the outline left by the cut. shadowLayer gathers silhouettes and cliff shade in one float
 * plane, softens it with blur, keeps contact ellipses in another, and turns both into ink with
 * varying alpha. No state is kept between calls, and blur is the one public function that changes
 * its argument; the others return new values.
 */
#include "core/HalfWorld/Lighting/Lighting.h"

#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace dioravel::Lighting {

namespace {

// Channels are clamped to the byte range and truncated, so 0.5 becomes 127.
RGBA colourBytes(Colour colour, std::uint8_t alpha)
{
    auto byte = [](float channel) { return std::uint8_t(std::clamp(channel * 255.0f, 0.0f, 255.0f)); };
    return { byte(colour[0]), byte(colour[1]), byte(colour[2]), alpha };
}

// One pass of the running-sum box blur over `count` samples `step` apart.
void blurLine(float* line, int count, std::ptrdiff_t step, int radius, std::vector<float>& scratch)
{
    // Averages go to scratch first because the sliding window still needs the original samples;
    // writing them straight back would blur values already blurred.
    scratch.resize(std::size_t(count));
    auto at = [&](int i) { return line[std::ptrdiff_t(std::clamp(i, 0, count - 1)) * step]; };
    float window = float(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        scratch[std::size_t(i)] = sum / window;
        // Sliding by one sample adds the one that enters and drops the one that leaves, so the
        // cost does not depend on the radius. Samples 0 0 9 with radius 1 become 0 3 6, the edge
        // sample being counted again past the end.
        sum += at(i + radius + 1);
        sum -= at(i - radius);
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
    // Radius 10 with squash 0.5 gives 21 x 11. A squash of zero or less gives a single row, for
    // which the small term added to the divisor of dy prevents dividing by zero.
    int height = int(2 * radius * std::max(squash, 0.0)) + 1;
    double middle = (height - 1) / 2.0;
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = double(x - radius) / radius;
            double dy = (y - middle) / (middle + 0.001);
            double d = std::sqrt(dx * dx + dy * dy);
            if (d >= 1)
                continue;
            // Rounding to tenths makes the rings: a falloff of 0.34 becomes 0.3 and alpha 76, and
            // anything under 0.05 stays clear.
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
            // Bright red and green with clearly less blue: 255, 200, 120 passes, while pure white
            // fails because its red does not exceed its blue.
            if (p.a > 200 && p.r >= 240 && p.g >= 170 && p.r - p.b > 70 && p.g - p.b > 30) {
                // The key is unique while there are fewer than 1000 cells across. As the map is
                // ordered, points come out by cell row from the top, then from left to right.
                Cell& cell = cells[(y / 8) * 1000 + x / 8];
                cell.x += x;
                cell.y += y;
                ++cell.count;
            }
        }
    }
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

// Has no bounds check, so callers must stay inside the canvas or ask contains first.
RGBA& pixelAt(Canvas& canvas, int x, int y)
{
    return canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)];
}

std::uint8_t scaled(std::uint8_t channel, double factor)
{
    return RGBA::channel(channel * factor);
}

}

// Only a prop in water that does not float is cut at a waterline; others just lose their
// water-coloured pixels. The ripple ring has alpha 120, which relight copies unchanged.
Canvas litProp(const PropArt& art, bool inWater)
{
    const bool wades = inWater && !art.floats;
    return relight(wade(*art.canvas, art.footY, !wades), art.footY);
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
                // Blue must lead red by more than 25 and green may pass blue by 10 at most: 60,
                // 120, 150 is cleared, while 120, 120, 130 stays.
                if (p.a > 0 && p.b > p.r + 25 && p.g <= p.b + 10)
                    p = {};
            }
        return copy;
    }
    const int first = std::max(footY - 14, 0);
    const int last = std::min(footY + 3, height - 1);
    std::optional<int> waterline;
    // Zero means that no opaque row has been met yet. With a narrowest row of 4 the waterline
    // needs 7 opaque pixels, since 7 exceeds 4 * 1.7 = 6.8. Empty rows change nothing.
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
    // Columns that still belong to the part standing above water, taken from the row just above
    // the line.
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
    // Follows each marked column down to its first gap. From there the column is unmarked for good
    // and cleared down to the last row, which removes the wide base but keeps the post; bottom
    // ends as the lowest row kept.
    for (int y = line; y <= last; ++y) {
        for (int x = 0; x < width; ++x) {
            if (marked[std::size_t(x)] && opaque(canvas, x, y)) {
                bottom = y;
                continue;
            }
            marked[std::size_t(x)] = false;
            pixelAt(copy, x, y) = {};
        }
    }
    // The row just above the line can be without opaque pixels. No column is marked then, the rows
    // from the line down are cleared, and there is no post to draw a ripple around.
    if (left < 0)
        return copy;
    const RGBA ripple { 232, 244, 244, 120 };
    // Reaches 3 pixels past the post on each side. The ring is only about 3 pixels high and fills
    // clear pixels alone, so it never paints over the sprite.
    double radius = std::max((right - left) / 2.0 + 3, 4.0);
    for (int k = 0; k < 48; ++k) {
        double angle = k / 48.0 * 2 * std::numbers::pi;
        int x = int(std::round(std::cos(angle) * radius + (left + right) / 2.0));
        int y = bottom + int(std::round(1.6 * std::sin(angle)));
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
            // The weights add up to 10, so the limit is a brightness of about 41: a grey of 40 is
            // kept as outline, a grey of 41 is lit.
            if (p.a <= 200 || 3 * p.r + 6 * p.g + p.b < 410) {
                pixelAt(lit, x, y) = p;
                continue;
            }
            // A pixel faces the sun when it is within two pixels of the left or top edge, or when
            // a neighbour up or left is not solid. One that is both facing and backed gets the
            // rim, one that is neither is darkened, and the rest keep their colour.
            bool facesSun = !(x >= 2 && y >= 2 && solid(x - 2, y) && solid(x - 2, y - 1) && solid(x, y - 2));
            bool backed = x + 2 < width && y + 1 < height && solid(x + 2, y) && solid(x + 2, y + 1);
            if (facesSun && backed) {
                p = { toward(p.r, 255), toward(p.g, 230), toward(p.b, 168), toward(p.a, 255) };
                p = { scaled(p.r, 1.06), scaled(p.g, 1.06), scaled(p.b, 1.06), p.a };
            } else if (!facesSun && !backed) {
                p = { scaled(p.r, 0.84), scaled(p.g, 0.84), scaled(p.b, 0.84), p.a };
            }
            // Applied on top of the rim or far-side shading: 0.96 four rows above the foot, 0.8 at
            // the foot, and darker still on rows below it.
            if (footY - y <= 4) {
                double shade = (footY - y) * 0.04 + 0.8;
                p = { scaled(p.r, shade), scaled(p.g, shade), scaled(p.b, shade), p.a };
            }
            pixelAt(lit, x, y) = p;
        }
    }
    return lit;
}

namespace {

// A plane of the map's pixel size where every write keeps the larger value.
struct Plane {
    int width, height;
    std::vector<float> values;

    Plane(int w, int h)
        : width(w)
        , height(h)
        , values(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)), 0.0f)
    {
    }

    // Keeping the larger value stops overlapping shadows from adding up to black. Writes outside
    // the map are dropped, so shadows may run past its edges.
    void raise(int x, int y, float v)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        float& at = values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        at = std::max(at, v);
    }
};

constexpr int cliffShadeRows = 14;
constexpr double contactEllipseWeight = 0.3;
constexpr std::uint64_t lavaPickSeed = 91;

// An empty optional equals neither tile, so it counts as not ground.
bool isGround(std::optional<Tile> tile)
{
    return tile == Tile::lower || tile == Tile::upper;
}

}

Canvas shadowLayer(const WorldMap& map, const std::vector<PlacedItem>& items, double strength, double length, double side, const PaintContext& paint)
{
    const int width = map.tile * map.cols;
    const int height = map.tile * map.rows;
    Plane cast(width, height);
    Plane ellipses(width, height);
    const double stretch = 0.3 * length + 0.7;
    for (const PlacedItem& item : items) {
        const PropArt& art = item.art;
        const Canvas& canvas = *art.canvas;
        const int footRow = int(std::round(item.y));
        const int left = int(std::round(item.x)) - art.footX;
        const int top = footRow - art.footY;
        const double span = std::max(art.footY, 1);
        // Shears each row of the silhouette down and sideways by its height above the foot. With
        // length 1 and side 1, a pixel 20 rows up lands about 5 rows below the foot and 12 columns
        // across. Darkness falls from 1 at the foot to 0.55 at the top row.
        for (int r = 0; r < std::min(art.footY + 1, canvas.height()); ++r) {
            const int above = art.footY - r;
            const float darkness = float(1 - 0.45 * above / span);
            const int row = int(std::round(footRow + above * 0.26 * stretch));
            const double shift = above * 0.62 * length * side;
            for (int c = 0; c < canvas.width(); ++c) {
                if (!opaque(canvas, c, r))
                    continue;
                int column = int(std::round(c + left + shift));
                cast.raise(column, row, darkness);
                cast.raise(column, row + 1, darkness);
            }
        }
        // The lowest rows of the sprite are also stamped at full darkness one pixel right and
        // down, which anchors the prop whatever the shadow length.
        for (int r = std::max(art.footY - 3, 0); r < std::min(art.footY + 1, canvas.height()); ++r)
            for (int c = 0; c < canvas.width(); ++c)
                if (opaque(canvas, c, r))
                    cast.raise(left + c + 1, top + r + 1, 1);
    }
    // Shades ground directly below a cliff face, starting at row 1 because the row above is read.
    // Strength begins at 0.55 and falls to about 0.18 halfway down.
    for (int r = 1; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isGround(map.tileAt(c, r)) || map.tileAt(c, r - 1) != Tile::face)
                continue;
            for (int l = 0; l < cliffShadeRows; ++l) {
                float v = float(std::pow(1 - double(l) / cliffShadeRows, 1.6) * 0.55);
                for (int x = 0; x < map.tile; ++x)
                    cast.raise(c * map.tile + x, r * map.tile + l, v);
            }
        }
    }
    // Must come after all casting, so that props and cliffs soften together. The ellipses fade out
    // by themselves and go to their own plane, unblurred.
    blur(cast.values, width, height, 2);
    blur(cast.values, width, height, 1);
    for (const PlacedItem& item : items) {
        const PropArt::Shadow& shadow = item.art.shadow;
        const double cx = item.x + shadow.dx, cy = item.y + shadow.dy;
        // The minimum radii keep a contact shadow under tiny props and keep the divisions below
        // away from zero.
        const double rx = std::max(0.9 * shadow.rx, 3.0), ry = std::max(0.8 * shadow.ry, 2.0);
        for (int py = int(cy - ry - 1); py <= int(cy + ry + 1); ++py)
            for (int px = int(cx - rx - 1); px <= int(cx + rx + 1); ++px) {
                double u = std::pow((px + 0.5 - cx) / rx, 2) + std::pow((py + 0.5 - cy) / ry, 2);
                if (u < 1)
                    ellipses.raise(px, py, float(1 - u));
            }
    }
    RGBA ink = paint.palette.shadowInk;
    if (paint.snow) {
        RGBA cold = paint.palette.coldShadow;
        ink = { scaled(cold.r, 0.75), scaled(cold.g, 0.75), scaled(cold.b, 0.75), cold.a };
    }
    Canvas layer(width, height);
    for (std::size_t i = 0; i < layer.px.size(); ++i) {
        // A full ellipse gives 0.3; cast darkness 0.5 at strength 0.4 adds 0.2, for an alpha of
        // 127. Sums of 0.02 or less are left clear.
        double a = std::min(ellipses.values[i] * contactEllipseWeight + cast.values[i] * strength, 1.0);
        if (a > 0.02)
            layer.px[i] = { ink.r, ink.g, ink.b, std::uint8_t(a * 255) };
    }
    return layer;
}

std::vector<PropArt::Point> lavaGlowTiles(const WorldMap& map)
{
    std::vector<PropArt::Point> tiles;
    for (int r = 0; r < map.rows; r += 2) {
        // Visits a staggered grid: columns 0, 2, 4 on row 0, then 1, 3, 5 on row 2. The points
        // returned are tile coordinates, unlike the pixel positions from openWaterSpots.
        for (int c = (r / 2) % 2; c < map.cols; c += 2) {
            if (map.tileAt(c, r) != Tile::water)
                continue;
            bool nearGround = false;
            for (int dr = -2; dr <= 2 && !nearGround; ++dr)
                for (int dc = -2; dc <= 2 && !nearGround; ++dc)
                    nearGround = isGround(map.tileAt(c + dc, r + dr));
            // Tiles within two of ground are always taken, others only when their hash is under
            // 0.2. The hash depends on position and a fixed seed, so a map gives the same tiles
            // each time; once the cap is reached, the rows further down get none.
            if (!nearGround && Noise::hash(c, r, lavaPickSeed) >= 0.2)
                continue;
            tiles.push_back({ c, r });
            if (tiles.size() >= lavaGlowCap)
                return tiles;
        }
    }
    return tiles;
}

std::vector<PropArt::Point> openWaterSpots(const WorldMap& map)
{
    std::vector<PropArt::Point> spots;
    // The border is skipped so that all nine tiles tested lie on the map. A spot is the middle of
    // its tile in pixels: column 3 with 16-pixel tiles gives x = 56.
    for (int r = 1; r + 1 < map.rows; ++r) {
        for (int c = 1; c + 1 < map.cols; ++c) {
            bool open = true;
            for (int dr = -1; dr <= 1 && open; ++dr)
                for (int dc = -1; dc <= 1 && open; ++dc)
                    open = map.tileAt(c + dc, r + dr) == Tile::water;
            if (open)
                spots.push_back({ c * map.tile + map.tile / 2, r * map.tile + map.tile / 2 });
        }
    }
    return spots;
}

// Averaging rows and then columns equals a square box average at far lower cost. A radius of zero,
// an empty size or a plane whose length does not match leaves the values untouched.
void blur(std::vector<float>& plane, int width, int height, int radius)
{
    if (width <= 0 || height <= 0 || radius <= 0 || plane.size() != std::size_t(width) * std::size_t(height))
        return;
    std::vector<float> scratch;
    for (int y = 0; y < height; ++y)
        blurLine(plane.data() + std::size_t(y) * std::size_t(width), width, 1, radius, scratch);
    for (int x = 0; x < width; ++x)
        blurLine(plane.data() + x, height, width, radius, scratch);
}

}
