// Lily pads on ponds and swamps and reed clumps along their waterline.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/Primitives/SeededRNG.h"

namespace dioravel {

// Draws the plants of still water: single floating leaves, and clumps of reeds placed over the
// whole map by a walk on a coarse grid. lilyPad paints one leaf at a spot the caller picks,
// whereas reeds finds its own spots from a value per pixel. Both take their variation from the
// caller's generator, so the order of calls and draws decides the picture.
void GroundRenderer::lilyPad(Canvas& canvas, int x, int y, SeededRNG& rng) const
{
    const Palette& p = paint.palette;
    const RGBA leaf = p.leaves[2];
    const double r = rng.realThrough(2.2, 3.6);
    const double ry = 0.6 * r;
    const RGBA light = leaf.mix({ 232, 240, 160, 255 }, 0.15);
    const RGBA dark = leaf.scaled(0.82);
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            bool inside = (dx / r) * (dx / r) + (dy / ry) * (dy / ry) <= 1;
            // Cuts a wedge out of the lower right. With r = 3 the pixel at (2, -1) is leaf, while
            // (2, 1) falls in the wedge.
            bool notch = dy >= 1 && dx >= dy;
            if (inside && !notch)
                canvas.set(x + dx, y + dy, dy < 0 ? light : dark);
        }
    }
    canvas.hline(x - int(r) + 1, y + 2, int(r * 1.6), { p.shadowInk.r, p.shadowInk.g, p.shadowInk.b, 70 });
    // Drawn for each pad, blossom or not, so a pad uses up two draws either way.
    if (rng.realUpTo(0, 1) < 0.25) {
        canvas.set(x - 1, y - 1, { 244, 232, 240, 255 });
        canvas.set(x, y - 1, { 240, 168, 200, 255 });
        canvas.set(x - 1, y - 2, { 244, 232, 240, 255 });
    }
}

// across must hold one value for each map pixel, row by row, and the canvas must be as wide as the
// map, because both are indexed with the map's width.
void GroundRenderer::reeds(Canvas& canvas, const std::vector<float>& across, SeededRNG& rng) const
{
    const Palette& p = paint.palette;
    const int width = map.cols * map.tile;
    const int height = map.rows * map.tile;
    if (height < 9)
        return;
    const RGBA stem = p.tuftLight.mix({ 106, 122, 58, 255 }, 0.4);
    const RGBA base = p.grassDark.scaled(0.8);
    const RGBA tip = p.tuftTip;
    const RGBA shadow { p.shadowInk.r, p.shadowInk.g, p.shadowInk.b, 60 };
    // Cattail heads replace what lies under them.
    auto head = [&](int x, int y, RGBA colour) {
        if (canvas.contains(x, y))
            canvas.px[std::size_t(y) * std::size_t(width) + std::size_t(x)] = colour;
    };
    for (int y = 8; y < height; y += 4) {
        for (int x = 4; x < width - 4; x += 4) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const double d = across[i];
            const int c = x / map.tile;
            const int r = y / map.tile;
            // These tests come before the first draw, so only spots that qualify use up random
            // numbers.
            if (d >= 3 || !map.contains(c, r) || !(isLand(at(c, r)) || at(c, r) == Tile::water))
                continue;
            if (rng.realUpTo(0, 1) >= 0.09)
                continue;
            const int stems = int(rng.below(4)) + 3;
            for (int j = 0; j < stems; ++j) {
                // Stems stand two pixels apart around x: four of them at x - 4, x - 2, x and x +
                // 2.
                const int sx = x + 2 * j - stems;
                const int tall = int(rng.below(6));
                const int lean = int(rng.below(3)) - 1;
                canvas.set(sx, y, base);
                canvas.set(sx, y - 1, base);
                // The stem bends by lean above its middle. With tall = 3 it runs to 7 above y,
                // leans from 5 on and ends in the tip; a cattail head then fills 8 to 10.
                for (int s = 2; s <= tall + 4; ++s)
                    canvas.set(sx + (s > (tall + 5) / 2 ? lean : 0), y - s, s == tall + 4 ? tip : stem);
                if (rng.realUpTo(0, 1) < 0.3) {
                    head(sx + lean, y - tall - 5, { 90, 58, 36, 255 });
                    head(sx + lean, y - tall - 6, { 90, 58, 36, 255 });
                    head(sx + lean, y - tall - 7, { 108, 70, 43, 255 });
                }
            }
            canvas.hline(x - stems, y + 1, 2 * stems + 1, shadow);
        }
    }
}

}
