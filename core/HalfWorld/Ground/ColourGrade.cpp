// The finishing grade of generated ground: a theme tint, broad light patches and a fine texture
// by grass mode; and the shading of wall faces with moss at their feet and ivy from their tops.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Judgement/GroundTheme.h"
#include "core/Primitives/SeededRNG.h"

#include <cmath>

namespace dioravel {

namespace {

// Discards whatever alpha the grading left.
RGBA opaque(RGBA colour)
{
    return { colour.r, colour.g, colour.b, 255 };
}

// Pulls a ground colour towards its theme's own, from lightly for autumn to strongly for volcanic;
// the last five themes leave it alone. The noise seeds are constants, so the patches of candy and
// volcanic ground lie at the same coordinates in each world, whatever its seed.
RGBA tinted(RGBA c, GroundTheme theme, int x, int y)
{
    switch (theme) {
    case GroundTheme::candy: {
        double v = Noise::value(x / 30.0, y / 24.0, 501);
        RGBA target = v < 0.45 ? RGBA { 244, 166, 200, 255 } : v < 0.6 ? RGBA { 248, 210, 226, 255 }
                                                                       : RGBA { 168, 230, 204, 255 };
        return c.mix(target, 0.62);
    }
    case GroundTheme::volcanic:
        return c.mix(Noise::value(x / 26.0, y / 20.0, 502) < 0.5 ? RGBA { 90, 82, 80, 255 } : RGBA { 122, 112, 106, 255 }, 0.7);
    case GroundTheme::autumn:
        return c.mix({ 176, 122, 58, 255 }, 0.18);
    case GroundTheme::swamp:
        return c.mix({ 62, 70, 48, 255 }, 0.3);
    case GroundTheme::bamboo:
    case GroundTheme::rockyCoast:
    case GroundTheme::desert:
    case GroundTheme::snow:
    case GroundTheme::plain:
        return c;
    }
    return c;
}

}

// Regrades the land in place, leaving out iced tiles: first the tint, then light from a broad and
// a fine noise, then details by grass mode. It starts from the pixels already on the canvas, so
// the ground must be painted first, and a second run would grade it twice.
void GroundRenderer::hdTexture(Canvas& canvas) const
{
    const WorldSpec& spec = map.theme.spec;
    const GroundTheme theme = map.judged().ground;
    const std::int64_t s = GroundPaint::foldedSeed(spec.seed, 0);
    const GroundPaint::GrassMode mode = GroundPaint::grassMode(paint.palette, spec.snow);
    const RGBA coldShadow = paint.palette.coldShadow;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isLand(at(c, r)) || map.ice[std::size_t(r)][std::size_t(c)])
                continue;
            for (int y = r * map.tile; y < (r + 1) * map.tile; ++y) {
                for (int x = c * map.tile; x < (c + 1) * map.tile; ++x) {
                    // The pixel is reached through px directly, so its index must be checked here.
                    if (!canvas.contains(x, y))
                        continue;
                    RGBA& pixel = canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)];
                    RGBA colour = tinted(pixel, theme, x, y);
                    double broad = Noise::value(x / 40.0, y / 30.0, s + 11);
                    double fine = Noise::value(x / 10.0, y / 8.0, s + 12);
                    if (mode == GroundPaint::GrassMode::snowy) {
                        // With broad = 0.3 and fine = 0.5 the snow is scaled by 0.98 and then
                        // mixed 0.025 towards the cold shadow. That mix starts from nothing at
                        // 0.35, so patches have no hard rim.
                        colour = colour.scaled(1 + (broad - 0.5) * 0.1 + (fine - 0.5) * 0.05);
                        if (broad < 0.35)
                            colour = colour.mix(coldShadow, (0.35 - broad) * 0.5);
                        if (GroundPaint::hash(x, y, s + 17) > 0.993)
                            colour = { 255, 255, 255, 255 };
                        pixel = opaque(colour);
                        continue;
                    }
                    double light = 1 + (broad - 0.5) * 0.24 + (fine - 0.5) * 0.12;
                    if (mode == GroundPaint::GrassMode::dry) {
                        // The x and y terms lay slanting ripples and the noise bends them. Only
                        // crests and troughs change the light, which leaves narrow streaks.
                        double wind = std::sin(9 * Noise::value(x / 18.0, y / 18.0, s + 15) + 0.32 * x + 0.9 * y);
                        if (wind > 0.86)
                            light *= 1.045;
                        else if (wind < -0.8)
                            light *= 0.955;
                        double speckle = GroundPaint::hash(x, y, s + 16);
                        if (speckle < 0.035)
                            light *= 0.86;
                        else if (speckle > 0.975)
                            light *= 1.1;
                        pixel = opaque(colour.scaled(light));
                        continue;
                    }
                    int phase = int(3 * GroundPaint::hash(x, 0, s + 13)); // truncated: one phase per column
                    // Dividing by 3 makes blades three pixels tall, and the phase staggers them
                    // between columns: with phase 2, rows 1 to 3 share one value.
                    double blade = GroundPaint::hash(x, (y + phase) / 3, s + 14);
                    if (blade < 0.1)
                        light *= 0.9;
                    else if (blade > 0.93)
                        light *= 1.07;
                    if (fine < 0.22)
                        light *= 0.92;
                    colour = colour.scaled(light);
                    // Sunlit patches also fade in from nothing: broad = 0.72 mixes in 0.05 of the
                    // yellow.
                    if (broad > 0.62)
                        colour = colour.mix({ 244, 224, 138, 255 }, (broad - 0.62) * 0.5);
                    pixel = opaque(colour);
                }
            }
        }
    }
}

// Shades each wall by its depth in the whole vertical run of face tiles, adds moss near the foot,
// and hangs ivy from the top. Like hdTexture it works on pixels already painted.
void GroundRenderer::hdWalls(Canvas& canvas) const
{
    const WorldSpec& spec = map.theme.spec;
    const std::int64_t s = GroundPaint::foldedSeed(spec.seed, 0);
    const Palette& p = paint.palette;
    // One generator serves the whole map in tile order, so an added draw or a changed loop order
    // moves the strands that follow.
    SeededRNG rng(spec.seed + 41);
    // A spec that names no walls counts as not cliff and may have ivy.
    const bool ivy = !spec.snow && spec.walls != WorldSpec::Walls::cliff;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (at(c, r) != Tile::face)
                continue;
            // Each tile looks up both ends of its run, so that the shading continues across tile
            // borders instead of starting again.
            int top = r;
            while (isAt(c, top - 1, Tile::face))
                --top;
            int bottom = r;
            while (isAt(c, bottom + 1, Tile::face))
                ++bottom;
            int runHeight = (bottom - top + 1) * map.tile;
            if (runHeight < 2)
                runHeight = 1;
            for (int y = r * map.tile; y < (r + 1) * map.tile; ++y) {
                // In a run 48 pixels high, row 24 gives 0.5 and a scale of 0.96.
                double down = double(y - top * map.tile) / runHeight;
                for (int x = c * map.tile; x < (c + 1) * map.tile; ++x) {
                    if (!canvas.contains(x, y))
                        continue;
                    RGBA& pixel = canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)];
                    RGBA colour = pixel.scaled(1.1 - 0.28 * down);
                    // The noise needed for moss falls from 0.55 at 0.72 of the depth to about 0.21
                    // at the foot, so it thickens downwards.
                    if (down > 0.72 && !spec.snow && Noise::value(x / 6.0, y * 0.25, s + 500) > 0.55 - 1.2 * (down - 0.72))
                        colour = colour.mix(p.moss, 0.55);
                    pixel = opaque(colour);
                }
            }
            // A strand needs 11 pixels of wall; a lower run gets none.
            if (!ivy || r != top || runHeight - 6 < 5)
                continue;
            // Only the top tile of a run gets here, so a tall wall has no more strands than a low
            // one: two at most per column of tiles.
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (rng.realUpTo(0, 1) >= 0.3)
                    continue;
                int x0 = c * map.tile + 1 + int(rng.intThrough(0, 13));
                // The strand starts 6 pixels down, so this upper bound ends it within the run: a
                // height of 16 allows 5 to 10 pixels.
                int length = int(rng.intThrough(5, runHeight - 6));
                // Lower tiles of the run come later in the outer loop, so the part of a strand
                // that hangs over them is shaded along with their rock.
                for (int m = 0; m < length; ++m) {
                    // Rounding turns the sway into -1, 0 or 1 pixels; x0 in the sine gives strands
                    // at different columns different curves.
                    int px = x0 + int(std::round(1.2 * std::sin(0.7 * m + x0)));
                    int py = top * map.tile + 6 + m;
                    canvas.set(px, py, m % 4 == 0 ? p.leaves[3] : p.leaves[1]);
                    if (m % 3 == 1)
                        canvas.set(px + 1, py, p.leaves[2]);
                }
            }
        }
    }
}

}
