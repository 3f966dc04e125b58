/*
 * Builds a flat-roofed desert house of one or two storeys for a seed. The constructor draws
 * colours and size and makes the canvas; painted() then adds the blocks, door, windows and
 * optional extras, collecting light points on the way, and hands over the result. All choices come
 * from one generator in a fixed order, so inserting a draw changes the rest of the house. How many
 * draws are taken never depends on the light, so the same seed keeps its shape by day and night.
 */
#include "core/HalfWorld/Buildings/FacadeParts.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace dioravel::Houses {

namespace {

constexpr std::array<RGBA, 4> wallSands { { { 216, 180, 134, 255 }, { 226, 196, 154, 255 }, { 207, 166, 120, 255 }, { 234, 216, 184, 255 } } };
constexpr std::array<RGBA, 4> trims { { { 60, 122, 168, 255 }, { 46, 138, 138, 255 }, { 138, 74, 58, 255 }, { 106, 74, 46, 255 } } };
constexpr std::array<RGBA, 3> doorWoods { { { 60, 122, 168, 255 }, { 122, 74, 42, 255 }, { 46, 138, 138, 255 } } };
constexpr std::array<RGBA, 2> domeFinishes { { { 242, 238, 228, 255 }, { 60, 122, 168, 255 } } };
constexpr RGBA darkGlass { 42, 30, 28, 255 };
constexpr RGBA awningCream { 242, 234, 216, 255 };
constexpr RGBA desertOutline { 42, 28, 24, 255 };
// Rows of flat roof shown above the front of each block.
constexpr int roofBand = 9;
constexpr int maxWindowGlow = 3;

// Good for one picture: painted() works on the canvas made by the constructor and moves the
// collected light points out.
class DesertPainter {
public:
    DesertPainter(std::int64_t seed, bool townhouse, const WorldPaintContext& paint)
        : m_paint(paint)
        , m_seed(seed)
        , m_rng(std::uint64_t(seed) * 2654435769u + 73)
        , m_lit(litChance(m_paint.judgement.light))
    {
        const RGBA sand = wallSands[std::size_t(m_rng.below(wallSands.size()))];
        m_wall = ramp(sand.mix(m_paint.palette.grassLight, 0.15), 6);
        m_wood = ramp(m_paint.palette.wood, 6);
        m_trim = ramp(trims[std::size_t(m_rng.below(trims.size()))], 5);
        if (townhouse) {
            // Even widths only: 50 to 60 for a townhouse, 60 to 74 otherwise. The offsets below
            // divide the width by two.
            m_width = 50 + 2 * int(m_rng.below(6));
            m_storeys = 2;
        } else {
            m_width = 60 + 2 * int(m_rng.below(8));
            m_storeys = m_rng.realUpTo(0, 1) < 0.4 ? 2 : 1;
        }
        // Vertical offset for everything on the ground floor: 20 or 40. A second storey moves the
        // ground floor down and leaves room above it.
        m_g = 20 * m_storeys;
        m_canvas = std::make_shared<Canvas>(m_width + 24, m_g + 37);
    }

    PropArt painted()
    {
        Canvas& c = *m_canvas;
        const int W = m_width;
        const int g = m_g;
        // Drawn for every house, as it places the upper storey or, on a single storey, the outside
        // steps.
        const double side = m_rng.realUpTo(0, 1);
        int upperCentre = 0;
        if (m_storeys == 2) {
            const int upper = 3 * W / 5;
            // Keeps the upper block two columns in from the left or right end of the lower one. At
            // W = 60 it is 36 wide and covers 14 to 49 or 34 to 69.
            const int x0 = side < 0.5 ? 14 : W + 10 - upper;
            adobe(x0, x0 + upper, g + 5, 18, 2);
            upperCentre = x0 + 3 * W / 10;
            // The draw is made even when the chance is zero, which keeps the generator in step
            // whatever the light.
            const bool lit = m_lit > m_rng.realUpTo(0, 1);
            latticeWindow(upperCentre - 2, g - 8, lit);
            if (lit)
                m_glow.push_back({ upperCentre, g - 4 });
        }
        // Painted after the upper storey because its roof band starts at row g + 2 and has to
        // cover the last three rows of the upper wall.
        adobe(12, W + 12, g + 33, 22, 1);

        // Within 6 columns of the middle of the house, W / 2 + 12.
        const int doorX = W / 2 + 6 + int(m_rng.below(13));
        const Ramp doorRamp = ramp(doorWoods[std::size_t(m_rng.below(doorWoods.size()))], 6);
        door(c, doorX, g + 33, 9, 15, doorRamp, std::nullopt, true, m_lit > 0, m_paint);

        for (int v : { 18, W }) {
            // Leaves out a window too close to the door. At W = 50 with the door at 43, the right
            // window's centre at 52 is only 9 columns away and is dropped.
            if (std::abs(v + 2 - doorX) < 10)
                continue;
            const bool lit = m_lit > m_rng.realUpTo(0, 1);
            latticeWindow(v, g + 16, lit);
            if (lit && m_glow.size() < maxWindowGlow)
                m_glow.push_back({ v + 2, g + 20 });
        }

        if (m_rng.realUpTo(0, 1) < 0.65)
            awning(doorX);
        if (m_rng.realUpTo(0, 1) < 0.3) {
            // The dome's base row lies inside the roof band of the topmost block, so the dome
            // appears to stand on the roof.
            dome(m_storeys == 2 ? upperCentre : W / 2 + 12, m_storeys == 2 ? g - 17 : g + 7);
        } else if (m_storeys == 1 && m_rng.realUpTo(0, 1) < 0.5) {
            // Seven steps climb from the ground at one end of the house, 2 columns inward and 3
            // rows up each time, from row g + 30 to g + 12 just under the roof band.
            for (int i = 0; i < 7; ++i) {
                const int x = side < 0.5 ? 10 + 2 * i : W + 10 - 2 * i;
                const int y = g + 30 - 3 * i;
                c.rect(x, y, 4, 3, i % 2 == 0 ? m_wall[4] : m_wall[3]);
                c.hline(x, y, 4, m_wall[5]);
            }
        }
        if (m_rng.realUpTo(0, 1) < 0.5)
            rug();

        c.outline(desertOutline);
        // The standing row g + 32 is the last row of the lower wall.
        PropArt art(m_canvas, (W + 24) / 2, g + 32, { 0.2 * W, -3, 0.62 * W, 8 }, { double(W - 4), 22 });
        art.glow = std::move(m_glow);
        return art;
    }

private:
    // Both ends are included; hi must not be less than lo, or the unsigned count wraps.
    int roll(int lo, int hi) { return lo + int(m_rng.below(std::uint64_t(hi - lo + 1))); }

    // One adobe block: its front face over rows bottom - height ..< bottom, its roof band above.
    void adobe(int x0, int x1, int bottom, int height, std::int64_t s)
    {
        Canvas& c = *m_canvas;
        const int w = x1 - x0;
        const int top = bottom - height;
        const std::int64_t t = m_seed + s;
        for (int y = top; y < bottom; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Skips the corner pixels of two rows. The line along row top later fills the
                // first pair, leaving a one-pixel notch at each side.
                if (y < top + 2 && (x == x0 || x == x1 - 1))
                    continue;
                const double n = Noise::value(0.25 * x, y / 3.0, t);
                int shade = n > 0.7 ? 2 : n < 0.25 ? 4
                                                   : 3;
                if (x < x0 + 2)
                    ++shade;
                if (x > x1 - 4)
                    --shade;
                if (y > bottom - 3)
                    --shade;
                if (Noise::hash(x, y, t) < 0.04)
                    --shade;
                // Shade cannot exceed 4 + 1 = 5, but a dark patch at the lower right with a speck
                // gives 2 - 3 = -1, hence the lower limit.
                c.set(x, y, m_wall[std::size_t(std::max(shade, 0))]);
            }
        }
        int crackX = x0 + roll(4, w - 4);
        const int length = 3 + int(m_rng.below(5));
        for (int i = 0; i < length; ++i) {
            c.set(crackX, top + 3 + i, m_wall[1]);
            // Moves by -1, 0 or 1 column per row, so the crack wanders but stays connected.
            crackX += int(m_rng.below(3)) - 1;
        }
        // The roof as seen from above: a light rim without its two far corners, a darker line
        // inside the top and left rim, then the lighter floor with specks.
        for (int y = top - roofBand; y < top; ++y) {
            for (int x = x0; x < x1; ++x) {
                const bool rim = x == x0 || x == x1 - 1;
                if (y == top - roofBand) {
                    if (!rim)
                        c.set(x, y, m_wall[5]);
                    continue;
                }
                if (rim) {
                    c.set(x, y, m_wall[5]);
                    continue;
                }
                RGBA colour = y == top - roofBand + 1 || x == x0 + 1 ? m_wall[2] : m_wall[4];
                if (Noise::hash(x, y, m_seed + 9) < 0.06)
                    colour = m_wall[3];
                c.set(x, y, colour);
            }
        }
        c.hline(x0, top, w, m_wall[2]);
        // Beam ends every 6 columns, with a lit corner and a shadow pixel below.
        for (int x = x0 + 3; x < x1 - 3; x += 6) {
            c.rect(x, top + 2, 2, 2, m_wood[2]);
            c.set(x, top + 2, m_wood[4]);
            c.set(x + 1, top + 4, m_wall[1]);
        }
    }

    // A latticed window whose recess starts at (c - 1, top): glass 5 x 6 from (c, top + 1).
    void latticeWindow(int c, int top, bool lit)
    {
        Canvas& canvas = *m_canvas;
        // The glow on the wall goes first so that the window itself covers its middle.
        if (lit)
            spill(canvas, c + 2.5, top + 4, 6, 0.35);
        canvas.rect(c - 1, top, 7, 8, m_wall[1]);
        for (int k = 0; k < 6; ++k) {
            for (int j = 0; j < 5; ++j) {
                RGBA colour = lit ? glassLit[k < 2 ? 1 : 2] : darkGlass;
                // Wood only where odd columns and odd rows cross, giving six separate dots.
                if (j % 2 == 1 && k % 2 == 1)
                    colour = lit ? m_wood[1] : m_wood[2];
                // Wall colour in the upper corners of the glass makes the opening look arched.
                if (k == 0 && (j == 0 || j == 4))
                    colour = m_wall[1];
                canvas.set(c + j, top + 1 + k, colour);
            }
        }
        canvas.hline(c - 1, top + 7, 7, m_wood[3]);
        // Shutters are drawn by lot for lit and dark windows alike, so light does not disturb
        // later draws.
        if (m_rng.realUpTo(0, 1) < 0.4) {
            canvas.rect(c - 4, top, 3, 8, m_trim[2]);
            canvas.vline(c - 4, top, 8, m_trim[3]);
            canvas.rect(c + 6, top, 3, 8, m_trim[1]);
        }
    }

    void awning(int doorX)
    {
        Canvas& c = *m_canvas;
        const std::array<RGBA, 4> cloths { m_paint.palette.banner, RGBA { 208, 138, 48, 255 }, RGBA { 60, 122, 168, 255 }, RGBA { 138, 58, 106, 255 } };
        const Ramp cloth = ramp(cloths[std::size_t(m_rng.below(cloths.size()))], 5);
        const int left = doorX - 11;
        for (int k = 0; k <= 4; ++k) {
            const int y = m_g + 13 + k;
            for (int x = left; x <= doorX + 10; ++x) {
                // Drops every third pixel of the last row for a scalloped edge.
                if (k == 4 && x % 3 == 1)
                    continue;
                if (((x - left) / 3) % 2 == 0) {
                    // Stripes are 3 columns wide. Going down, the coloured ones use shades 4, 3,
                    // 2, 2 and 1.
                    c.set(x, y, k == 0 ? cloth[4] : cloth[std::size_t(3 - k / 2)]);
                } else {
                    RGBA cream = awningCream.scaled(1 - 0.05 * k);
                    // Keeps the cream stripes opaque after scaling.
                    cream.a = 255;
                    c.set(x, y, cream);
                }
            }
        }
        // The poles start under the cloth and end at row g + 32, the foot of the wall.
        c.vline(left, m_g + 18, 15, m_wood[1]);
        c.vline(doorX + 10, m_g + 18, 15, m_wood[1]);
    }

    void dome(int cx, int base)
    {
        Canvas& c = *m_canvas;
        const Ramp finish = ramp(domeFinishes[m_rng.realUpTo(0, 1) < 0.5 ? 0 : 1], 6);
        for (int y = base - 11; y <= base; ++y) {
            for (int x = cx - 9; x <= cx + 9; ++x) {
                // Half a pixel more than the reach of 9 columns and 11 rows, so the outermost
                // pixels still fall inside the ellipse.
                const double u = (x - cx) / 9.5;
                const double v = (y - base) / 11.5;
                if (u * u + v * v > 1)
                    continue;
                // Light comes from the upper left: the left end of the base gets shade 5, the
                // crown 4 and the right end 1.
                const int shade = int(std::round((-0.7 * u - 0.5 * v) * 2.5 + 3));
                c.set(x, y, finish[std::size_t(std::clamp(shade, 1, 5))]);
            }
        }
        c.hline(cx - 9, base, 19, finish[1]);
        c.vline(cx, base - 14, 3, m_paint.palette.emblem);
    }

    void rug()
    {
        Canvas& c = *m_canvas;
        // Starts between columns 16 and W - 2, so its 9 columns stay within the house front.
        const int left = 12 + roll(4, m_width - 14);
        const std::array<RGBA, 3> cloths { m_paint.palette.banner, RGBA { 58, 90, 154, 255 }, RGBA { 176, 96, 42, 255 } };
        const Ramp cloth = ramp(cloths[std::size_t(m_rng.below(cloths.size()))], 5);
        for (int y = m_g + 9; y <= m_g + 18; ++y)
            for (int x = left; x <= left + 8; ++x)
                c.set(x, y, (x / 3 + y) % 4 == 0 ? cloth[4] : (x == left || x == left + 8) ? cloth[1]
                                                                                           : cloth[2]);
    }

    // Held by reference, so the context must outlive the painter. It is declared before m_lit,
    // whose initial value is read through it.
    const WorldPaintContext& m_paint;
    std::int64_t m_seed;
    SeededRNG m_rng;
    double m_lit;
    Ramp m_wall;
    Ramp m_wood;
    Ramp m_trim;
    int m_width = 0;
    int m_storeys = 1;
    int m_g = 20;
    std::shared_ptr<Canvas> m_canvas;
    std::vector<PropArt::Point> m_glow;
};

}

PropArt desert(std::int64_t seed, bool townhouse, const WorldPaintContext& paint)
{
    return DesertPainter(seed, townhouse, paint).painted();
}

}
