/*
 * Turns letter maps, ellipses and tapering columns into shaded pixels on a Canvas, as building
 * blocks for the asset drawings. A leaf crown is many shaded blobs over a dark base, and a blob
 * uses the ordered dither to soften the step between two tones. Inking belongs after a shape is
 * finished, since it works from the pixels already there. Roughness comes from a hash of position
 * and seed, so a drawing repeats exactly while its numbers stay the same.
 */
#include "tools/library-painter/Kit.h"

#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>

namespace dioravel::LibraryPainter {

Canvas grid(const std::vector<std::string>& rows, const std::map<char, RGBA>& colours)
{
    // The first row alone sets the width; no rows at all gives a 0 by 0 canvas.
    Canvas c(rows.empty() ? 0 : int(rows.front().size()), int(rows.size()));
    for (int y = 0; y < int(rows.size()); ++y) {
        for (int x = 0; x < int(rows[std::size_t(y)].size()); ++x) {
            // Transparency is just a missing key: a character without an entry leaves its pixel
            // untouched, a mistyped one included.
            auto found = colours.find(rows[std::size_t(y)][std::size_t(x)]);
            if (found != colours.end())
                c.set(x, y, found->second);
        }
    }
    return c;
}

bool dither(int x, int y, double amount)
{
    static const int matrix[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    // The added half keeps the thresholds between 0.03125 and 0.96875, so an amount of 0 is never
    // true and 1 always is. At 0.5 the eight cells holding 0 to 7 pass.
    return (matrix[y & 3][x & 3] + 0.5) / 16 < amount;
}

void shadedBlob(Canvas& c, double cx, double cy, double rx, double ry, const Ramp& ramp, int seed)
{
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y) {
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            double nx = (x + 0.5 - cx) / rx;
            double ny = (y + 0.5 - cy) / ry;
            double r2 = nx * nx + ny * ny;
            if (r2 > 1)
                continue;
            // Facing the light (upper left) raises the tone; the rim falls off.
            double lit = -0.55 * nx - 0.75 * ny + 0.35 * (1 - r2) + 0.25 * (Noise::hash(x, y, seed) - 0.5);
            double band = std::clamp(1.6 + 1.7 * lit, 0.0, 3.0);
            int tone = int(band);
            // Only the upper part of a band is dithered: band 1.9 gives an amount of 0.2, which
            // lifts 3 pixels in 16 to tone 2, while band 1.5 gives 0 and lifts none.
            if (tone < 3 && dither(x, y, (band - tone) * 0.5 - 0.25))
                ++tone;
            const RGBA tones[] = { ramp.dark, ramp.mid, ramp.light, ramp.shine };
            c.set(x, y, tones[std::min(tone, 3)]);
        }
    }
}

void crown(Canvas& c, double cx, double cy, double rx, double ry, const Ramp& ramp, int seed, double clump)
{
    // Under-layer in the dark tone so gaps between clumps read as depth, not holes.
    c.ellipse(cx + 0.5, cy + 1, rx * 0.92, ry * 0.9, ramp.dark);
    struct Spot {
        double x, y, r;
    };
    std::vector<Spot> spots;
    // At least two rings; a radius of 20 with clump 5 gives four, holding 16, 13, 10 and 7 clumps
    // around a single one in the centre.
    const int rings = std::max(2, int(std::max(rx, ry) / clump));
    for (int ring = rings; ring >= 0; --ring) {
        double f = double(ring) / rings;
        int count = ring == 0 ? 1 : 4 + 3 * ring;
        for (int k = 0; k < count; ++k) {
            double a = 6.2831853 * (k + 0.37 * ring + Noise::hash(ring, k, seed) * 0.4) / count;
            double jitter = 0.85 + 0.2 * Noise::hash(k, ring, seed + 7);
            spots.push_back({ cx + std::cos(a) * rx * f * 0.78 * jitter, cy + std::sin(a) * ry * f * 0.76 * jitter,
                clump * (0.85 + 0.35 * Noise::hash(k, ring, seed + 3)) });
        }
    }
    // Lower, right-hand clumps first, so the lit ones overlap them.
    std::ranges::stable_sort(spots, [](const Spot& a, const Spot& b) { return a.y - 0.5 * a.x > b.y - 0.5 * b.x; });
    for (const Spot& s : spots) {
        // A clump's place in the crown shifts its whole ramp by one tone. At nx and ny of -0.5 the
        // shade is 0.525, above 0.3, so it starts from mid instead of dark.
        double nx = (s.x - cx) / rx, ny = (s.y - cy) / ry;
        double shade = -0.45 * nx - 0.6 * ny;
        Ramp r = ramp;
        if (shade < -0.35)
            r = { ramp.dark, ramp.dark, ramp.mid, ramp.light };
        else if (shade > 0.3)
            r = { ramp.mid, ramp.light, ramp.shine, ramp.shine };
        shadedBlob(c, s.x, s.y, s.r, s.r * 0.9, r, seed + int(s.x * 7 + s.y));
    }
}

void trunk(Canvas& c, int x, int top, int ground, int w, const Ramp& bark)
{
    for (int y = top; y <= ground; ++y) {
        double f = double(y - top) / std::max(1, ground - top);
        // Squaring f keeps the flare near the foot, and the last two rows gain 2 pixels for the
        // roots: w 6 is 4 wide at the top and 8 at the ground.
        int width = std::max(2, int(std::lround(w * (0.7 + 0.3 * f * f))) + (y >= ground - 1 ? 2 : 0));
        int left = x - width / 2;
        for (int i = 0; i < width; ++i) {
            RGBA tone = i == 0 ? bark.light : i >= width - 2 ? bark.dark
                                                             : bark.mid;
            if (i > 0 && i < width - 2 && (y * 3 + i * 5) % 7 == 0)
                tone = bark.dark;
            c.set(left + i, y, tone);
        }
    }
}

void ink(Canvas& c, RGBA line)
{
    // The copy keeps the shape as it was before the ring; in the outlined canvas the empty pixel
    // below an edge may already be filled, and the test for air would miss it.
    Canvas before = c;
    c.outline(line);
    // A shape's lowest row against the air takes the outline's weight: it sits on what is below.
    for (int y = 0; y + 1 < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            RGBA p = before.get(x, y);
            if (p.a > 128 && before.get(x, y + 1).a == 0)
                c.px[std::size_t(y) * std::size_t(c.width()) + std::size_t(x)] = p.mix(line, 0.35);
        }
    }
}

Canvas flipped(const Canvas& c)
{
    Canvas out(c.width(), c.height());
    out.draw(c, 0, 0, true);
    return out;
}

}
