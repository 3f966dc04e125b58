// The liquid pass of generated maps: the wet mask, its two distance fields, the liquid, the banks
// by kind, the lava glow and the pond and swamp dressing.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dioravel {

namespace {

// Start value for pixels not yet reached, in the units of the 3 and 4 steps, before the division
// by 3.
constexpr float far = 1000000.0f;
// Separate offsets keep the bank's speckle independent of the liquid's noise.
constexpr std::int64_t liquidSeedOffset = 1300;
constexpr std::int64_t bankSeedOffset = 1320;
// Dry land this far from the liquid and farther gets no bank.
constexpr float bankReach = 4;
constexpr double glowReach = 26;

bool isWet(Tile tile)
{
    // Bridges count as wet so that the water runs on beneath them and no bank forms along the
    // deck.
    return tile == Tile::water || tile == Tile::bridge;
}

// Brightens a dry pixel near lava toward a warm orange, written straight into the pixel.
void glow(RGBA& pixel, double d)
{
    // The strength falls with the square of the distance: 0.55 at d = 0, about 0.14 at d = 13 and
    // 0 at 26, so the glow fades out without a visible rim.
    double g = (1 - d / glowReach) * (1 - d / glowReach) * 0.55;
    pixel = { RGBA::channel(pixel.r + (255 - pixel.r) * g), RGBA::channel(pixel.g + (122 - pixel.g) * g),
        RGBA::channel(pixel.b + (46 - pixel.b) * g), 255 };
}

}

std::vector<bool> GroundRenderer::wetMask() const
{
    const int width = map.cols * map.tile;
    const int height = map.rows * map.tile;
    std::vector<bool> wet(std::size_t(width) * std::size_t(height));
    // A map without pixels ends here, before the grid is built and sampled.
    if (wet.empty())
        return wet;
    // Each tile enters as 1 or 0; the averaging turns the hard tile steps into slopes, and the 0.5
    // level of those slopes becomes the shoreline.
    const auto grid = GroundPaint::weightedMean(map.cols, map.rows, [&](int c, int r) { return isWet(at(c, r)); });
    const std::int64_t s0 = GroundPaint::foldedSeed(map.theme.spec.seed, liquidSeedOffset);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double n = GroundPaint::sampleAt(grid, map.tile, x, y);
            // With noise between 0 and 1 the shift is at most 0.11 + 0.03 = 0.14, so only values
            // between 0.36 and 0.64 can change sides. The test spares plainly wet or dry pixels
            // the noise calls.
            if (n > 0.001 && n < 0.999)
                n += (Noise::value(x / 7.0, y / 6.0, s0) - 0.5) * 0.22 + (Noise::value(x / 2.5, y / 2.5, s0 + 1) - 0.5) * 0.06;
            wet[std::size_t(y) * std::size_t(width) + std::size_t(x)] = n > 0.5;
        }
    }
    return wet;
}

std::vector<float> GroundRenderer::distance(const std::vector<bool>& wet, int width, int height)
{
    // Both fields in one buffer: a pixel's neighbour of the other kind counts as 0, exactly as in
    // a field of its own kind alone.
    std::vector<float> d(wet.size(), far);
    const std::vector<std::uint8_t> kind(wet.begin(), wet.end()); // bytes read faster than bits
    auto index = [&](int x, int y) { return std::size_t(y) * std::size_t(width) + std::size_t(x); };
    // Lowers pixel i to the way through one neighbour. A neighbour of the other kind counts as 0,
    // so a pixel directly at the shore gets 3, which ends as distance 1; no pixel ends at 0.
    auto reach = [&](std::size_t i, int x, int y, float step) {
        std::size_t n = index(x, y);
        d[i] = std::min(d[i], (kind[n] == kind[i] ? d[n] : 0) + step);
    };
    // The first sweep carries distances right and down, the second left and up. Each reads only
    // neighbours its own sweep has already settled, so the loop directions must stay opposite.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::size_t i = index(x, y);
            if (x > 0)
                reach(i, x - 1, y, 3);
            if (y > 0) {
                reach(i, x, y - 1, 3);
                if (x > 0)
                    reach(i, x - 1, y - 1, 4);
                if (x + 1 < width)
                    reach(i, x + 1, y - 1, 4);
            }
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = width - 1; x >= 0; --x) {
            std::size_t i = index(x, y);
            if (x + 1 < width)
                reach(i, x + 1, y, 3);
            if (y + 1 < height) {
                reach(i, x, y + 1, 3);
                if (x + 1 < width)
                    reach(i, x + 1, y + 1, 4);
                if (x > 0)
                    reach(i, x - 1, y + 1, 4);
            }
        }
    }
    // Straight steps cost 3 and diagonal ones 4, so dividing by 3 gives pixels: one diagonal is
    // about 1.33, and two across and one down is 7 / 3, or about 2.33.
    for (float& v : d)
        v /= 3;
    return d;
}

RGBA GroundRenderer::landFill(int x, int y) const
{
    RGBA colour = GroundPaint::GrassBands(paint.palette).at(x, y);
    int phase = int(GroundPaint::hash(x, 0, 13) * 3); // truncated: 0, 1 or 2
    // Three rows share one hash value, which makes blades three pixels high. The phase shifts each
    // column: with phase 1, rows 2, 3 and 4 all divide to 1.
    double h = GroundPaint::hash(x, (y + phase) / 3, 14);
    if (h < 0.1)
        return colour.scaled(0.9);
    return h > 0.93 ? colour.scaled(1.07) : colour;
}

void GroundRenderer::hdLiquids(Canvas& canvas) const
{
    const std::vector<bool> wet = wetMask();
    // Leaves the canvas untouched when no pixel is wet, before the distance field is worked out.
    if (std::ranges::find(wet, true) == wet.end())
        return;
    const int width = map.cols * map.tile;
    const int height = map.rows * map.tile;
    const std::vector<float> across = distance(wet, width, height);
    const WorldSpec& spec = map.theme.spec;
    const Liquids::Kind kind = map.judged().liquid;
    // One generator serves the pads, bubbles and reeds in turn, so an added or dropped draw
    // changes all that follow.
    SeededRNG rng(spec.seed + 77);
    const std::int64_t seed = GroundPaint::foldedSeed(spec.seed, liquidSeedOffset);
    const std::int64_t bankSeed = GroundPaint::foldedSeed(spec.seed, bankSeedOffset);

    const Palette& p = paint.palette;
    // On reddish ground without snow the bank takes only a quarter of the sand colour, so it stays
    // close to the soil.
    const bool reddish = int(p.grass.g) + 4 < int(p.grass.r);
    const RGBA sand = p.grass.mix({ 232, 211, 160, 255 }, spec.snow || !reddish ? 0.65 : 0.25);
    const RGBA pondBank = p.grass.scaled(0.62).mix(p.wood, 0.3);
    const RGBA mud = p.grass.scaled(0.5).mix({ 58, 46, 34, 255 }, 0.5);
    constexpr RGBA basalt { 38, 32, 30, 255 };

    // The bank of a dry pixel d from the liquid, or none where the pixel is left as it is.
    auto bank = [&](int x, int y, double d, bool onWaterTile, RGBA cur) -> std::optional<RGBA> {
        double h = GroundPaint::hash(x, y, bankSeed);
        // Past the bank a land pixel keeps its paint, but a dry pixel of a water tile still shows
        // the flat sea fill of the base pass and must be turned into land.
        auto beyond = [&]() -> std::optional<RGBA> {
            if (onWaterTile)
                return landFill(x, y);
            return std::nullopt;
        };
        switch (kind) {
        case Liquids::Kind::sea:
            // The strip touching the water is darker, like wet sand. Sand has no outer limit here,
            // so dry pixels of a water tile become sand at any distance.
            if (d < 2)
                return sand.scaled(0.78);
            return h < 0.06 ? sand.scaled(0.86) : sand;
        case Liquids::Kind::pond:
            if (d < 1.6)
                return pondBank.scaled(0.8);
            if (d < 3)
                return h < 0.5 ? pondBank : cur.mix(pondBank, 0.5);
            return beyond();
        case Liquids::Kind::swamp:
            if (d < 2.2)
                return h < 0.1 ? mud.scaled(1.15) : mud;
            if (d < 4)
                return h < 0.55 ? mud.mix(cur, 0.4) : cur;
            return beyond();
        case Liquids::Kind::lava:
            // Of the pixels nearest the lava, 4% are embers, the next 16% grey stone and the rest
            // basalt.
            if (d < 3)
                return h < 0.04 ? RGBA { 226, 66, 26, 255 } : h < 0.2 ? RGBA { 58, 48, 44, 255 }
                                                                      : basalt;
            if (d < 4)
                return h < 0.5 ? basalt : cur;
            return beyond();
        case Liquids::Kind::ice:
            if (d < 2.5)
                return h < 0.3 ? p.grassTip : p.grassLight;
            return beyond();
        }
        return std::nullopt;
    };

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Tile tile = at(x / map.tile, y / map.tile);
            // Other tiles keep their earlier paint. That preserves the deck of a bridge, although
            // the mask calls its pixels wet.
            if (!isLand(tile) && tile != Tile::water)
                continue;
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (wet[i]) {
                canvas.set(x, y, liquidPixel(kind, x, y, across[i], seed, paint));
                continue;
            }
            const double d = across[i];
            // Land is repainted only within bankReach, but dry pixels of a water tile at any
            // distance, because of the sea colour beneath them.
            if (tile == Tile::water || d < bankReach) {
                if (auto colour = bank(x, y, d, tile == Tile::water, canvas.get(x, y)))
                    canvas.set(x, y, *colour);
            }
            // Runs after the bank so that the bank is lit too. The direct write relies on the
            // canvas being row-major with the same width as the mask.
            if (kind == Liquids::Kind::lava && d < glowReach && canvas.contains(x, y))
                glow(canvas.px[i], d);
        }
    }

    if (kind != Liquids::Kind::pond && kind != Liquids::Kind::swamp)
        return;
    const double chance = kind == Liquids::Kind::pond ? 0.0018 : 0.006;
    const RGBA bubble = p.sea.mix({ 216, 224, 176, 255 }, 0.6);
    const RGBA bubbleRim = p.sea.mix({ 216, 224, 176, 255 }, 0.4);
    // Tries one pixel in nine, on a grid three pixels apart.
    for (int y = 0; y < height; y += 3) {
        for (int x = 0; x < width; x += 3) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // Skipped pixels take no draw, so the random sequence depends on the shape of the
            // water.
            if (!wet[i] || at(x / map.tile, y / map.tile) == Tile::bridge)
                continue;
            // One roll decides both: its low end places a pad, its high end a bubble. On a pond
            // the pad limit is 1.6 * 0.0018 = 0.00288 within 18 pixels of the shore and 0.00108
            // farther out.
            double roll = rng.realUpTo(0, 1);
            double t = across[i];
            if (t > 3 && roll < (t < 18 ? 1.6 : 0.6) * chance) {
                lilyPad(canvas, x, y, rng);
            } else if (kind == Liquids::Kind::swamp && roll > 0.9985) {
                canvas.set(x, y, bubble);
                canvas.set(x + 1, y - 1, bubbleRim);
            }
        }
    }
    reeds(canvas, across, rng);
}

}
