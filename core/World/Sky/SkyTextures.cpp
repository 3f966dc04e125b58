/*
 * Paints the sky's pictures pixel by pixel into small canvases, with row 0 at the top. Shapes come
 * from distance tests and ellipses, and their irregularity from generators and noise with fixed
 * seeds, so a picture depends only on its arguments. The cloud, fog and shadow helpers each paint
 * one variant, and the public functions collect these into sets. Inside a painter the order of
 * random draws is part of the picture: adding or moving one changes all that follows.
 */
#include "core/World/Sky/SkyTextures.h"

#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dioravel::SkyTextures {

namespace {

// Replaces the pixel without blending and drops points outside the canvas, so callers need not
// clip.
void write(Canvas& canvas, int x, int y, RGBA colour)
{
    if (canvas.contains(x, y))
        canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)] = colour;
}

Canvas cloud(int k)
{
    SeededRNG rng(std::uint64_t(900 + k));
    const int width = 28 + 6 * k + int(rng.below(9));
    const int height = 14 + 3 * (k % 3);
    const int puffs = 3 + k % 3;
    Canvas canvas(width, height);
    for (int j = 0; j < puffs; ++j) {
        double jitter = rng.realThrough(-2, 2);
        double fy = rng.realThrough(0.3, 0.48);
        double fx = rng.realThrough(0.6, 0.85);
        double ry = fy * height;
        // Puts the lowest point of each puff at height - 1 whatever its ry, so that all puffs
        // stand on one base line.
        double cy = height - ry - 1;
        double cx = (j + 0.5) * width / puffs + jitter;
        double rx = fx * width / puffs;
        canvas.ellipse(cx, cy, rx, ry, opaqueWhite);
    }
    // Three filled rows close the gaps between the puffs near the base; the two columns at either
    // side stay free to keep the ends rounded.
    for (int y = height - 4; y <= height - 2; ++y)
        for (int x = 2; x <= width - 3; ++x)
            write(canvas, x, y, opaqueWhite);
    // Shades the underside column by column: the lowest filled pixel gets the darker grey and up
    // to two filled ones above it the lighter grey, so the shade follows the outline.
    for (int x = 0; x < width; ++x) {
        int bottom = height - 1;
        while (bottom >= 0 && canvas.get(x, bottom).a == 0)
            --bottom;
        if (bottom < 0)
            continue;
        write(canvas, x, bottom, { 198, 206, 220, 255 });
        for (int y : { bottom - 1, bottom - 2 })
            if (y >= 0 && canvas.get(x, y).a != 0)
                write(canvas, x, y, { 220, 226, 236, 255 });
    }
    return canvas;
}

constexpr std::array<int, 16> bayer { 0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5 };

Canvas fogBank(int width, int height, std::int64_t seed)
{
    Canvas canvas(width, height);
    const double halfW = width / 2.0, halfH = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = (x + 0.5 - halfW) / (halfW - 1);
            double dy = (y + 0.5 - halfH) / (halfH - 1);
            double r = std::sqrt(dx * dx + dy * dy);
            double m1 = Noise::value(x / 18.0, y / 9.0, seed);
            // Roughly the depth inside the noisy outline in units of 16 rows, so the fog thickens
            // over the outer 16 rows and is full further in.
            double e = (1 - (r + 0.22 * (m1 - 0.5))) * (halfH - 1) / 16;
            if (!(e > 0))
                continue;
            double a = std::min(e, 1.0);
            double m2 = Noise::value(x / 10.0, y / 6.0, seed + 1);
            double threshold = (bayer[std::size_t(x % 4 + 4 * (y % 4))] + 0.5) / 16;
            // Dithers the density into five levels by a threshold that repeats every 4 x 4 pixels.
            // A density of 2.2 gives level 2 at the lowest threshold and 3 at the highest, so
            // alpha 60 or 90.
            double level = std::min(std::ceil((0.85 + 0.15 * m2) * a * a * (3 - 2 * a) * 5 + threshold - 0.5), 5.0);
            if (level <= 0)
                continue;
            canvas.set(x, y, { 230, 236, 242, std::uint8_t(level / 5 * 150) });
        }
    }
    return canvas;
}

Canvas cloudShadow(int width, int height, std::int64_t seed)
{
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = (x - width / 2.0) / (width / 2.0 - 2);
            double dy = (y - height / 2.0) / (height / 2.0 - 2);
            // Noise added to the squared distance makes the outline ragged, and the cuts below
            // turn it into three flat alpha steps instead of a smooth fade.
            double d = dx * dx + dy * dy + 0.5 * Noise::value(x / 14.0, y / 14.0, seed);
            std::uint8_t alpha = d < 0.6 ? 255 : d < 0.82 ? 160
                : d < 1                                   ? 80
                                                          : 0;
            if (alpha)
                write(canvas, x, y, { 255, 255, 255, alpha });
        }
    }
    return canvas;
}

}

Canvas twinkle()
{
    Canvas canvas(3, 3);
    for (auto [x, y] : { std::pair { 1, 0 }, { 1, 2 }, { 0, 1 }, { 2, 1 } })
        write(canvas, x, y, { 200, 212, 255, 150 });
    write(canvas, 1, 1, opaqueWhite);
    return canvas;
}

Canvas shootingStar()
{
    Canvas canvas(16, 8);
    canvas.set(0, 7, opaqueWhite);
    canvas.set(1, 7, { 255, 255, 255, 241 });
    // The tail climbs to the right from the head at the lower left, against the flight. Integer
    // division makes the stairs, row 7 at i = 2 and row 0 at i = 15, while alpha falls from 228 to
    // 53.
    for (int i = 2; i <= 15; ++i)
        canvas.set(i, 7 - 7 * i / 15, { 255, 233, 184, std::uint8_t((1 - i / 16.0) * 215 + 40) });
    return canvas;
}

Canvas sun()
{
    Canvas canvas(20, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The centre lies between the four middle pixels, hence the half-pixel offset. Beyond
            // radius 6 only every other pixel is set, which gives a checkered glow.
            double d = std::hypot(x + 0.5 - 10, y + 0.5 - 10);
            if (d < 3)
                write(canvas, x, y, { 255, 246, 210, 255 });
            else if (d < 5)
                write(canvas, x, y, { 255, 224, 138, 255 });
            else if (d < 6)
                write(canvas, x, y, { 255, 200, 90, 255 });
            else if (d < 9 && (x + y) % 2 == 0)
                write(canvas, x, y, { 255, 214, 122, std::uint8_t(d < 7.5 ? 110 : 55) });
        }
    }
    return canvas;
}

std::vector<Canvas> clouds()
{
    std::vector<Canvas> all;
    for (int k = 0; k < 6; ++k)
        all.push_back(cloud(k));
    return all;
}

std::vector<Canvas> fogBanks()
{
    struct Bank {
        int width, height;
        std::int64_t seed;
    };
    // fogBank also reads the noise of seed + 1, so two seeds here must not be neighbours or their
    // banks would share a noise field.
    constexpr Bank banks[] = { { 176, 44, 133 }, { 136, 52, 137 }, { 212, 40, 139 }, { 152, 60, 149 }, { 120, 46, 151 } };
    std::vector<Canvas> all;
    for (const Bank& bank : banks)
        all.push_back(fogBank(bank.width, bank.height, bank.seed));
    return all;
}

std::vector<Canvas> cloudShadows()
{
    return { cloudShadow(120, 64, 77), cloudShadow(96, 56, 91) };
}

Canvas stars(int cols, int rows, std::optional<StarHole> hole)
{
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    Canvas canvas(cols, rows);
    // Returns before the draws, as there is no column to pick from in an empty field.
    if (cols == 0 || rows == 0)
        return canvas;
    SeededRNG rng(4242);
    const int area = cols * rows;
    // One star for every 130 pixels, at least 12; both rules meet at 1560. A field of 200 x 100
    // gets 153.
    const int count = area < 1560 ? 12 : area / 130;
    for (int i = 0; i < count; ++i) {
        int x = int(rng.below(std::uint64_t(cols)));
        double u = rng.realUpTo(0, 1);
        // The power crowds the stars toward the top: u = 0.5 lands a third of the way down.
        int y = int(std::pow(u, 1.6) * rows);
        double v = rng.realUpTo(0, 1);
        // Tested only after all three draws of the star, so that leaving one out does not shift
        // the others when the hole moves.
        if (hole && std::hypot(x + 0.5 - hole->x, y + 0.5 - hole->y) <= hole->radius)
            continue;
        canvas.set(x, y, v < 0.2 ? RGBA { 255, 248, 224, 255 } : RGBA { 184, 196, 232, 170 });
    }
    return canvas;
}

Canvas moon(double phase)
{
    Canvas canvas(11, 11);
    const double c = std::cos(2 * std::numbers::pi * phase);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            int dx = x - 5, dy = y - 5;
            if (dx * dx + dy * dy > 25)
                continue;
            double g = std::sqrt(25.0 - dy * dy);
            // The edge of the light crosses each row at c times the disc's half width g. Phase 0
            // gives c = 1 and nothing lit, 0.25 gives c = 0 and the right half, 0.75 the left
            // half.
            bool lit = phase < 0.5 ? dx > c * g : dx < -c * g;
            bool crater = (x == 3 && y == 6) || (x == 6 && y == 7) || (x == 4 && y == 4);
            // The dark part is painted faintly rather than left empty, so the whole disc can be
            // made out at each phase.
            if (!lit)
                write(canvas, x, y, { 90, 100, 136, 70 });
            else
                write(canvas, x, y, crater ? RGBA { 216, 210, 188, 255 } : RGBA { 244, 238, 216, 255 });
        }
    }
    return canvas;
}

}
